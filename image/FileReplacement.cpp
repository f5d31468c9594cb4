#include "FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace
{

namespace fs = std::filesystem;

std::string utf8Path(const fs::path &path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

[[noreturn]] void throwCannotCreate(const fs::path &target)
{
    throw std::runtime_error("Cannot create file " + utf8Path(target));
}

// The few calls of the operating system's file interface that the standard library lacks:
// opening without truncation, creating exclusively, flushing to the disk, keeping the owner.
#ifdef _WIN32
int openFile(const fs::path &path, int flags, int mode = 0)
{
    return ::_wopen(path.c_str(), flags | _O_BINARY, mode);
}
int writeSome(int fd, const char *data, std::size_t size)
{
    return ::_write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
bool syncFile(int fd)
{
    return ::_commit(fd) == 0;
}
int closeFile(int fd)
{
    return ::_close(fd);
}
// The owner of a new file is the user who saves it; Windows keeps no owner to carry over.
bool keepOwner(int, const fs::path &)
{
    return true;
}
void syncFolder(const fs::path &) {}
#else
int openFile(const fs::path &path, int flags, int mode = 0)
{
    return ::open(path.c_str(), flags | O_CLOEXEC, mode);
}
int writeSome(int fd, const char *data, std::size_t size)
{
    return static_cast<int>(::write(fd, data, size));
}
bool syncFile(int fd)
{
    return ::fsync(fd) == 0;
}
int closeFile(int fd)
{
    return ::close(fd);
}
// Gives the new file the owner and group of the one it replaces; false when the user may
// not, since a replacement owned by someone else would shut the owner out.
bool keepOwner(int fd, const fs::path &replaced)
{
    struct stat old {
    };
    struct stat made {
    };
    if (::stat(replaced.c_str(), &old) != 0 || ::fstat(fd, &made) != 0)
        return false;
    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid)
        return true;
    return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}
// The rename is kept when the power fails right after it.
void syncFolder(const fs::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
#endif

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
