/*
 * Opens the key archive for a command and finds a single readout by the beginning of its hash,
 * reporting problems as file failures.
 */
#include "ArchiveAccess.h"

#include "ArchiveSettings.h"

namespace ostrevik::dump
{

std::unique_ptr<KeyArchive> OpenArchive(const std::optional<std::string> &address)
{
    try {
        // The address is worked out inside the try, so an ArchiveError from parsing it is
        // converted as well.
        return std::make_unique<KeyArchive>(
            address ? ArchiveAddress::parse(QString::fromStdString(*address))
                    : ArchiveSettings::addressInUse());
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
                           "no readout " + hashPrefix + " in the archive");
    // An ambiguous prefix is refused rather than resolved to the first match: "3a" with two
    // matches gives "3a names 2 readouts".
    if (found.size() > 1)
        throw CommandError(CommandError::kFileFailure, hashPrefix + " names " +
                                                           std::to_string(found.size()) +
                                                           " readouts; give more of the hash");
    return found.front();
}

} // namespace ostrevik::dump
