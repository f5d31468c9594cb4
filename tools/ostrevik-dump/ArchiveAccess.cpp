/*
 * Gives the archive commands their way to the archive: opening it, finding one readout by the
 * start of its hash, and ending the process when the archive stays silent. The opening and the
 * watchdog resolve the address alike, so the message names the archive the command works on. The
 * watchdog's thread and the command's thread share m_done, which is read and written under
 * m_mutex.
 */
#include "ArchiveAccess.h"

#include "ArchiveSettings.h"

#include "TabRow.h"

#include <cstdlib>
#include <iostream>

namespace ostrevik::dump
{

std::unique_ptr<KeyArchive> OpenArchive(const std::optional<std::string> &address,
                                        ArchiveConnection::Opening opening)
{
    // A blank address is a usage error and does not fall back to the local archive, which is used
    // only when the option is absent.
    if (address && QString::fromStdString(*address).trimmed().isEmpty())
        throw CommandError::usage("параметру --archive нужен адрес архива");
    try {
        return std::make_unique<KeyArchive>(
            address ? ArchiveAddress::parse(QString::fromStdString(*address))
                    : ArchiveSettings::localAddress(),
            opening);
    } catch (const ArchiveError &error) {
        throw CommandError(CommandError::kFileFailure, error.what());
    }
}

ArchiveWatchdog::ArchiveWatchdog(const std::optional<std::string> &address)
{
    try {
        m_address = (address ? ArchiveAddress::parse(QString::fromStdString(*address))
                             : ArchiveSettings::localAddress())
                        .text()
                        .toStdString();
    } catch (const ArchiveError &) {
        // Told by the opening, which fails at once.
        m_address = address.value_or(std::string());
    }
    // Started last, since the thread reads m_address without any further care for its changes.
    m_watcher = std::thread([this] {
        std::unique_lock lock(m_mutex);
        // The predicate is tested before the first wait too, so a command that ends at once is not
        // held up for 250 ms.
        while (!m_ended.wait_for(lock, std::chrono::milliseconds(250), [this] { return m_done; })) {
            if (m_watch->isOverdue()) {
                // std::_Exit flushes no streams, so rows already printed would be lost without
                // this.
                std::cout.flush();
                std::cerr << EscapeText("Ошибка архива " + m_address + ": " +
                                        ArchiveHeartbeat::silenceText().toStdString())
                          << std::endl;
                // The command's thread is still in the driver's call: nothing may wait for it.
                std::_Exit(CommandError::kFileFailure);
            }
        }
    });
}

ArchiveWatchdog::~ArchiveWatchdog()
{
    {
        // Setting the flag under the mutex keeps the notification from falling between the
        // thread's test and its wait.
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_ended.notify_one();
    // The thread uses the members, so it must be over before they are destroyed.
    m_watcher.join();
}

ArchivedReadout FindReadout(const KeyArchive &archive, const std::string &hashPrefix)
{
    const std::vector<ArchivedReadout> found =
        ArchiveStep([&] { return archive.findReadouts(QString::fromStdString(hashPrefix)); });
    if (found.empty())
        throw CommandError(CommandError::kFileFailure,
                           "Считывания " + hashPrefix + " нет в архиве");
    if (found.size() > 1)
        throw CommandError(CommandError::kFileFailure,
                           "Началу хеша " + hashPrefix + " отвечают считывания (" +
                               std::to_string(found.size()) + "): укажите больше знаков");
    return found.front();
}

} // namespace ostrevik::dump
