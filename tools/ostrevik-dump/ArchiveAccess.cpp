#include "ArchiveAccess.h"

#include "ArchiveSettings.h"

namespace ostrevik::dump
{

std::unique_ptr<KeyArchive> OpenArchive(const std::optional<std::string> &address,
                                        ArchiveConnection::Opening opening)
{
    if (address && QString::fromStdString(*address).trimmed().isEmpty())
        throw CommandError::usage("--archive needs an address");
    try {
        return std::make_unique<KeyArchive>(
            address ? ArchiveAddress::parse(QString::fromStdString(*address))
                    : ArchiveSettings::localAddress(),
            opening);
    } catch (const ArchiveError &error) {
        throw CommandError(CommandError::kFileFailure, error.what());
    }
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
