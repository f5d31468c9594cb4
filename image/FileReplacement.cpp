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
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = target;
        candidate += ".";
        candidate += std::to_string(random() % 1000000000u);
        candidate += ".tmp";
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
    // A link is saved through, to the file it names, as other programs do; a device or a
    // named pipe of that name would be replaced by a regular file, so it is refused.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    if (error)
        throwCannotCreate(absolute);
    const std::filesystem::file_status status = std::filesystem::status(resolved, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throwCannotCreate(absolute);
    const std::filesystem::path temporary = temporaryPathBeside(resolved);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (out)
            out.close();
        if (!out) {
            std::filesystem::remove(temporary, error);
            throwCannotCreate(absolute);
        }
    }
    std::filesystem::rename(temporary, resolved, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throwCannotCreate(absolute);
    }
}
