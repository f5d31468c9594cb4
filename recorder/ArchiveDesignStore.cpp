#include "ArchiveDesignStore.h"

#include "ArchiveKeptReadouts.h"
#include "ArchiveRecorder.h"
#include "KeyArchive.h"

ArchiveDesignStore::ArchiveDesignStore(ArchiveRecorder &recorder) : m_recorder(recorder)
{
    QObject::connect(&m_recorder, &ArchiveRecorder::kept, &m_context, [this] {
        m_keptDays.clear();
        m_earlier.clear();
    });
}

std::optional<std::string> ArchiveDesignStore::load(const ostrevik::CraneIdentity &crane)
{
    const std::optional<std::string> known = m_session.load(crane);
    if (m_answered.erase(crane) == 0) {
        m_asked[crane] = {known, placeName()};
        m_recorder.run(
            &m_context,
            [crane](KeyArchive &archive) {
                return archive.craneDesign(crane.limiterId, crane.installDate);
            },
            [this, crane](const std::optional<QString> &design) {
                m_inArchive = true;
                const auto asked = m_asked.find(crane);
                if (asked == m_asked.end())
                    return;
                const Asked before = asked->second;
                m_asked.erase(asked);
                if (design)
                    m_session.save(crane, design->toStdString());
                if (m_session.load(crane) == before.given &&
                    (!before.given || placeName() == before.place))
                    return;
                m_answered.insert(crane);
                arrived(crane);
            },
            [this, crane](const QString &) {
                m_asked.erase(crane);
                m_inArchive = false;
            });
    }
    return known;
}

void ArchiveDesignStore::save(const ostrevik::CraneIdentity &crane, const std::string &design)
{
    m_session.save(crane, design);
    m_asked.erase(crane);
    m_recorder.run(
        &m_context,
        [crane, text = QString::fromStdString(design)](KeyArchive &archive) {
            archive.setCraneDesign(crane.limiterId, crane.installDate, text);
        },
        [this] {
            m_inArchive = true;
            emit m_recorder.edited();
        },
        [this](const QString &message) {
            m_inArchive = false;
            m_recorder.report(
                QStringLiteral("Конструкция крана не сохранена в архиве ключей: %1").arg(message));
        });
}

std::optional<std::chrono::year_month_day>
ArchiveDesignStore::firstKept(const ostrevik::KeyImage &image)
{
    const QString hash = KeyArchive::hashOf(image);
    if (const auto known = m_keptDays.find(hash); known != m_keptDays.end())
        return known->second;
    if (m_askedDays.insert(hash).second) {
        const ostrevik::CraneIdentity crane{image.LimiterId(), image.InstallDate()};
        m_recorder.run(
            &m_context, [image](KeyArchive &archive) { return FirstKeptDay(archive, image); },
            [this, hash, crane](const std::optional<std::chrono::year_month_day> &day) {
                m_askedDays.erase(hash);
                if (!day)
                    return;
                m_keptDays[hash] = *day;
                arrived(crane);
            },
            [this, hash](const QString &) { m_askedDays.erase(hash); });
    }
    return std::nullopt;
}

std::optional<ostrevik::KeptReadout>
ArchiveDesignStore::earlierReadout(const ostrevik::CraneIdentity &crane, std::uint32_t motorMinutes)
{
    const std::pair<ostrevik::CraneIdentity, std::uint32_t> asked{crane, motorMinutes};
    if (const auto known = m_earlier.find(asked); known != m_earlier.end())
        return known->second;
    if (m_askedEarlier.insert(asked).second) {
        m_recorder.run(
            &m_context,
            [crane, motorMinutes](KeyArchive &archive) {
                return EarlierKeptReadout(archive, crane, motorMinutes);
            },
            [this, asked](const std::optional<ostrevik::KeptReadout> &kept) {
                m_askedEarlier.erase(asked);
                if (!kept)
                    return;
                m_earlier.insert_or_assign(asked, *kept);
                arrived(asked.first);
            },
            [this, asked](const QString &) { m_askedEarlier.erase(asked); });
    }
    return std::nullopt;
}

void ArchiveDesignStore::craneChanged(const ostrevik::CraneIdentity &crane, bool readouts)
{
    m_answered.erase(crane);
    if (readouts) {
        m_keptDays.clear();
        std::erase_if(m_earlier, [&crane](const auto &kept) { return kept.first.first == crane; });
        arrived(crane);
        return;
    }
    // Asked again, and told only when the archive's design is not the one this run knows: an
    // edit made here comes back as it was typed, and the window is left as the user has it.
    load(crane);
}

std::string ArchiveDesignStore::placeName() const
{
    return m_inArchive ? "в архиве ключей вместе с краном" : m_session.placeName();
}
