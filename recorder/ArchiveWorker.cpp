#include "ArchiveWorker.h"

#include "ArchiveSettings.h"

#include <exception>

namespace
{

// The worker whose job runs on this thread (a plain pointer: see ArchiveHeartbeat.cpp).
thread_local ArchiveWorker *t_performing = nullptr;

} // namespace

KeyArchive &ArchiveWorker::archive()
{
    if (!m_archive)
        m_archive =
            std::make_unique<KeyArchive>(m_address ? m_address() : ArchiveSettings::localAddress());
    return *m_archive;
}

KeyArchive &ArchiveWorker::local()
{
    if (!m_address)
        return archive();
    const ArchiveAddress address = ArchiveSettings::localAddress();
    if (!m_local || m_local->address().text() != address.text())
        m_local = std::make_unique<KeyArchive>(address);
    return *m_local;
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
    {
        const ArchiveHeartbeat::Scope watched(m_watch);
        t_performing = this;
        try {
            delivery = job(*this);
        } catch (const std::exception &e) {
            // An ArchiveError's text is its what(); any other failure is told the same way,
            // since nothing may unwind through the thread's event loop.
            m_archive.reset();
            m_local.reset();
            delivery = failed(QString::fromUtf8(e.what()));
        }
        t_performing = nullptr;
    }
    emit answered(delivery);
}

void ArchiveWorker::tell(const Delivery &delivery)
{
    if (t_performing != nullptr)
        emit t_performing->answered(delivery);
}

void ArchiveWorker::close()
{
    m_archive.reset();
    m_local.reset();
}
