#include "FileSystemCalls.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>

namespace ostrevik::filesystemcalls
{

namespace fs = std::filesystem;

int openFile(const fs::path &path, int flags, int mode)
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

} // namespace ostrevik::filesystemcalls
