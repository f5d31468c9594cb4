/*
 * Writes content to a temporary file beside the target and renames it over the target only once
 * the write and the close have succeeded, so a failed write leaves an existing target as it was.
 * Failures to resolve, write or rename reach the caller as one std::runtime_error naming the path.
 */
#include "FileReplacement.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace
{

std::string utf8Path(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

[[noreturn]] void throwCannotCreate(const std::filesystem::path &target)
{
    throw std::runtime_error("Cannot create file " + utf8Path(target));
}

// A name in the target's folder that nothing else uses, so that the rename stays within
// one file system.
std::filesystem::path temporaryPathBeside(const std::filesystem::path &target)
{
    std::random_device seed;
    std::mt19937 random(seed());
    // An error from exists() counts like a taken name, since the name is then not known to be
    // free; after 100 such attempts the save fails.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = target;
        candidate += "." + std::to_string(random() % 1000000000u) + ".tmp";
        std::error_code error;
        if (!std::filesystem::exists(candidate, error) && !error)
            return candidate;
    }
    throwCannotCreate(target);
}

} // namespace

void WriteFileReplacing(const std::filesystem::path &target, std::string_view content)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(target, error);
    if (error)
        throwCannotCreate(target);
    const std::filesystem::path temporary = temporaryPathBeside(absolute);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Closing flushes what is still buffered, so a late write error shows in the stream state
        // here, before the rename can replace the target.
        if (out)
            out.close();
        if (!out) {
            std::filesystem::remove(temporary, error);
            throwCannotCreate(absolute);
        }
    }
    std::filesystem::rename(temporary, absolute, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throwCannotCreate(absolute);
    }
}
