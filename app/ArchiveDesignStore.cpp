#include "ArchiveDesignStore.h"

#include "ArchiveError.h"
#include "ArchiveRecorder.h"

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

std::string ArchiveDesignStore::placeName() const
{
    return m_inArchive ? "в архиве ключей вместе с краном" : m_session.placeName();
}
