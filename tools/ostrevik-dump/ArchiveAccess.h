#pragma once

#include "CommandError.h"

#include "ArchiveError.h"
#include "KeyArchive.h"

#include "KeyImage.h"

#include <memory>
#include <optional>
#include <string>

namespace ostrevik::dump
{

// The archive of a command: given with --archive, else the one the program uses. Archive
// failures become CommandError (file). Only an opening that may create makes a missing
// archive file (and its folder).
std::unique_ptr<KeyArchive>
OpenArchive(const std::optional<std::string> &address,
            ArchiveConnection::Opening opening = ArchiveConnection::Opening::ExistingOnly);

// The one readout whose hash begins with the prefix; CommandError (file) for none or
// several.
ArchivedReadout FindReadout(const KeyArchive &archive, const std::string &hashPrefix);

// Runs an archive operation, turning its failure into CommandError (file).
template <typename Operation> auto ArchiveStep(Operation &&operation)
{
    try {
        return operation();
    } catch (const ArchiveError &error) {
        throw CommandError(CommandError::kFileFailure, error.what());
    }
}

} // namespace ostrevik::dump
