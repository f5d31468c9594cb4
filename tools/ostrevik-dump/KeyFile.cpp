/*
 * Turns a LoadFailure from the shared loader into a CommandError with the file exit code, so that
 * commands get a LoadedKey or an exception and need not inspect the variant.
 */
#include "KeyFile.h"

#include "CommandError.h"

#include <string>

namespace ostrevik::dump
{

LoadedKey OpenKeyFile(const std::filesystem::path &path, std::string_view decimalSeparator)
{
    std::variant<LoadedKey, LoadFailure> loaded = LoadKeyFile(path, decimalSeparator);
    if (const LoadFailure *failure = std::get_if<LoadFailure>(&loaded))
        throw CommandError(CommandError::kFileFailure, std::string(LoadFailureText(*failure)));
    return std::get<LoadedKey>(std::move(loaded));
}

} // namespace ostrevik::dump
