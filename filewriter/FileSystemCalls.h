#pragma once

#include <cstddef>
#include <filesystem>

// The few calls of the operating system's file interface that the standard library lacks:
// opening without truncation, creating exclusively, flushing to the disk, keeping the owner.
// FileReplacement_posix.cpp and FileReplacement_win.cpp hold them; the build takes one.
namespace ostrevik::filesystemcalls
{

// open(2) flags from <fcntl.h>; the file is never inherited and, on Windows, binary.
int openFile(const std::filesystem::path &path, int flags, int mode = 0);
int writeSome(int fd, const char *data, std::size_t size);
bool syncFile(int fd);
int closeFile(int fd);
// Gives the new file the owner and group of the one it replaces; false when the user may
// not, since a replacement owned by someone else would shut the owner out.
bool keepOwner(int fd, const std::filesystem::path &replaced);
// The rename is kept when the power fails right after it.
void syncFolder(const std::filesystem::path &folder);

} // namespace ostrevik::filesystemcalls
