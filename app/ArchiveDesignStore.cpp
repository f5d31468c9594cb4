/*
 * Answers a load at once from the session copy and asks the archive in the background; an answer
 * that changes the design or its place is announced through arrived(). m_asked holds the pending
 * question of a crane, and m_answered lets the load after an announcement pass without asking
 * again.
 */
#include "ArchiveDesignStore.h"

#include "ArchiveRecorder.h"

std::optional<std::string> ArchiveDesignStore::load(const CraneIdentity &crane)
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
                // m_inArchive is already true here, so placeName() may differ from before.place
                // while the design is the same. With no design before and none found, that
                // difference alone is not announced.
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

void ArchiveDesignStore::save(const CraneIdentity &crane, const std::string &design)
{
    m_session.save(crane, design);
    // An answer still under way then finds no entry and returns before it could overwrite this
    // newer design.
    m_asked.erase(crane);
    m_recorder.run(
        &m_context,
        [crane, text = QString::fromStdString(design)](KeyArchive &archive) {
            archive.setCraneDesign(crane.limiterId, crane.installDate, text);
        },
        [this] { m_inArchive = true; }, [this](const QString &) { m_inArchive = false; });
}

std::string ArchiveDesignStore::placeName() const
{
    return m_inArchive ? "в архиве ключей вместе с краном" : m_session.placeName();
}
