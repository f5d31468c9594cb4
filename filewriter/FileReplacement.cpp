#include "FileReplacement.h"

#include "FileSystemCalls.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace ostrevik
{

namespace
{

namespace fs = std::filesystem;
using namespace ostrevik::filesystemcalls;

std::string utf8Path(const fs::path &path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

[[noreturn]] void throwCannotCreate(const fs::path &target)
{
    throw std::runtime_error("Cannot create file " + utf8Path(target));
}

// Writes all of `content` to `fd`, flushes it to the disk and closes it.
bool writeAllAndClose(int fd, std::string_view content)
{
    bool ok = true;
    while (ok && !content.empty()) {
        const int written = writeSome(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        if (ok)
            content.remove_prefix(static_cast<std::size_t>(written));
    }
    ok = ok && syncFile(fd);
    return closeFile(fd) == 0 && ok;
}

// A short name in the target's folder that nothing uses, so that the rename stays within one
// file system and the name fits wherever the target's own name fits.
std::optional<std::pair<fs::path, int>> createTemporaryBeside(const fs::path &target, int mode)
{
    std::random_device seed;
    std::mt19937 random(seed());
    constexpr char hex[] = "0123456789abcdef";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".~";
        for (int i = 0; i < 8; ++i)
            name += hex[random() % 16];
        const fs::path candidate = target.parent_path() / name;
        const int fd = openFile(candidate, O_WRONLY | O_CREAT | O_EXCL, mode);
        if (fd >= 0)
            return std::pair{candidate, fd};
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

// In place: what a plain save does. Used where a rename would split a file with several
// names, change its owner or cannot be made in its folder.
void writeInPlace(const fs::path &resolved, const fs::path &named, std::string_view content)
{
    const int fd = openFile(resolved, O_WRONLY | O_TRUNC);
    if (fd < 0 || !writeAllAndClose(fd, content))
        throwCannotCreate(named);
}

} // namespace

void WriteFileReplacing(const fs::path &target, std::string_view content)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(target, error);
    if (error)
        throwCannotCreate(target);
    // A link is saved through, to the file it names, as other programs do; a device or a
    // named pipe of that name would be replaced by a regular file, so it is refused.
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    if (error)
        throwCannotCreate(absolute);
    const fs::file_status status = fs::status(resolved, error);
    const bool exists = fs::exists(status);
    if (exists && !fs::is_regular_file(status))
        throwCannotCreate(absolute);

    if (exists) {
        // A file the user may not write is not replaced behind its permissions.
        const int probe = openFile(resolved, O_WRONLY);
        if (probe < 0)
            throwCannotCreate(absolute);
        closeFile(probe);
        if (fs::hard_link_count(resolved, error) != 1 || error) {
            writeInPlace(resolved, absolute, content);
            return;
        }
    }

    // A new file gets what a plain save gives it (0666 less the umask); a replacement the
    // mode of the file it replaces, set once the temporary is complete and never wider.
    const auto temporary = createTemporaryBeside(resolved, exists ? 0600 : 0666);
    if (!temporary) {
        // A folder the user may not write can still hold a file the user may.
        if (exists)
            writeInPlace(resolved, absolute, content);
        else
            throwCannotCreate(absolute);
        return;
    }
    const fs::path path = temporary->first;
    const int fd = temporary->second;
    const auto discard = [&path] {
        std::error_code ignored;
        fs::remove(path, ignored);
    };
    if (exists && !keepOwner(fd, resolved)) {
        closeFile(fd);
        discard();
        writeInPlace(resolved, absolute, content);
        return;
    }
    if (!writeAllAndClose(fd, content)) {
        discard();
        throwCannotCreate(absolute);
    }
    std::error_code failed;
    if (exists)
        fs::permissions(path, status.permissions(), failed);
    if (!failed)
        fs::rename(path, resolved, failed);
    if (failed) {
        discard();
        throwCannotCreate(absolute);
    }
    syncFolder(resolved.parent_path());
}

} // namespace ostrevik
