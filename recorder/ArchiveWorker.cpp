#include "ArchiveWorker.h"

#include "ArchiveSettings.h"

#include <exception>

KeyArchive &ArchiveWorker::archive()
{
    if (!m_archive)
        m_archive = std::make_unique<KeyArchive>(ArchiveSettings::addressInUse());
    return *m_archive;
}

void ArchiveWorker::use(std::unique_ptr<KeyArchive> archive)
{
    m_archive = std::move(archive);
}

void ArchiveWorker::perform(const Job &job, const Failure &failed)
{
    if (*m_abandoned)
        return;
    Delivery delivery;
    try {
        delivery = job(*this);
    } catch (const std::exception &e) {
        // An ArchiveError's text is its what(); any other failure is told the same way, since
        // nothing may unwind through the thread's event loop.
        m_archive.reset();
        delivery = failed(QString::fromUtf8(e.what()));
    }
    emit answered(delivery);
}

void ArchiveWorker::close()
{
    m_archive.reset();
}
