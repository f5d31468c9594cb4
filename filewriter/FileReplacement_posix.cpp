/*
 * Implements the file calls on POSIX descriptors, with close-on-exec set on each open so that a
 * child program started meanwhile does not inherit the file.
 */
#include "FileSystemCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrevik::filesystemcalls
{

namespace fs = std::filesystem;

int openFile(const fs::path &path, int flags, int mode)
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
bool keepOwner(int fd, const fs::path &replaced)
{
    struct stat old {
    };
    struct stat made {
    };
    // If either file cannot be examined the answer is false, and the caller then writes in place.
    if (::stat(replaced.c_str(), &old) != 0 || ::fstat(fd, &made) != 0)
        return false;
    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid)
        return true;
    return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}
void syncFolder(const fs::path &folder)
{
    // Failure is ignored, since the rename has already happened and only its durability is at
    // stake.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace ostrevik::filesystemcalls
