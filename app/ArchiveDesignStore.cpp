#include "ArchiveDesignStore.h"

#include "ArchiveError.h"
#include "ArchiveRecorder.h"
#include "KeyArchive.h"

std::optional<std::string> ArchiveDesignStore::load(const CraneIdentity &crane)
{
    try {
        const std::optional<QString> design =
            m_recorder.archive().craneDesign(crane.limiterId, crane.installDate);
        m_inArchive = true;
        if (design)
            m_session.save(crane, design->toStdString());
        return design ? std::optional(design->toStdString()) : m_session.load(crane);
    } catch (const ArchiveError &) {
        m_recorder.reconnect();
        m_inArchive = false;
        return m_session.load(crane);
    }
}

void ArchiveDesignStore::save(const CraneIdentity &crane, const std::string &design)
{
    m_session.save(crane, design);
    try {
        m_recorder.archive().setCraneDesign(crane.limiterId, crane.installDate,
                                            QString::fromStdString(design));
        m_inArchive = true;
    } catch (const ArchiveError &) {
        m_recorder.reconnect();
        m_inArchive = false;
    }
}

namespace
{

// The archive keeps UTC; the day is the engineer's, local.
std::chrono::year_month_day LocalDay(const QDateTime &at)
{
    const QDate day = at.toLocalTime().date();
    return std::chrono::year{day.year()} / std::chrono::month{static_cast<unsigned>(day.month())} /
           std::chrono::day{static_cast<unsigned>(day.day())};
}

} // namespace

std::optional<std::chrono::year_month_day>
ArchiveDesignStore::firstKept(const ostrevik::KeyImage &image)
{
    try {
        const QString hash = KeyArchive::hashOf(image);
        for (const ArchivedReadout &r : m_recorder.archive().findReadouts(hash)) {
            if (r.hash == hash)
                return LocalDay(r.archivedAt);
        }
    } catch (const ArchiveError &) {
        m_recorder.reconnect();
    }
    return std::nullopt;
}

std::optional<KeptReadout> ArchiveDesignStore::earlierReadout(const CraneIdentity &crane,
                                                              std::uint32_t motorMinutes)
{
    try {
        // In time order: the last one below the motor minutes is the latest before.
        const std::vector<ArchivedReadout> readouts =
            m_recorder.archive().readouts(crane.limiterId, crane.installDate);
        for (auto r = readouts.rbegin(); r != readouts.rend(); ++r) {
            if (r->motorMinutes >= motorMinutes)
                continue;
            if (const std::optional<ostrevik::KeyImage> image = m_recorder.archive().image(r->hash))
                return KeptReadout{*image, LocalDay(r->archivedAt)};
            break;
        }
    } catch (const ArchiveError &) {
        m_recorder.reconnect();
    }
    return std::nullopt;
}

std::string ArchiveDesignStore::placeName() const
{
    return m_inArchive ? "в архиве ключей вместе с краном" : m_session.placeName();
}
