#include "ArchiveDesignStore.h"

#include "ArchiveRecorder.h"

std::optional<std::string> ArchiveDesignStore::load(const CraneIdentity &crane)
{
    if (m_answered.erase(crane) == 0) {
        m_asked.insert(crane);
        m_recorder.run(
            &m_context,
            [crane](KeyArchive &archive) {
                return archive.craneDesign(crane.limiterId, crane.installDate);
            },
            [this, crane](const std::optional<QString> &design) {
                m_inArchive = true;
                if (m_asked.erase(crane) == 0)
                    return;
                if (design)
                    m_session.save(crane, design->toStdString());
                m_answered.insert(crane);
                arrived(crane);
            },
            [this, crane](const QString &) {
                m_asked.erase(crane);
                m_inArchive = false;
            });
    }
    return m_session.load(crane);
}

void ArchiveDesignStore::save(const CraneIdentity &crane, const std::string &design)
{
    m_session.save(crane, design);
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
