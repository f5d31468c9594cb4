// Preloaded into a test: makes one driver call on one device never return, as a serial
// driver that has wedged does. OSTREVIK_HANG_DEVICE names the device and OSTREVIK_HANG_CALL
// the call: open, write, tcflush or close. Both are read at every call, so a test chooses
// them per case; without them every call goes through untouched. OSTREVIK_SLOW_WRITE_MS
// instead makes every write on the device take that long, as a busy machine or a sluggish
// adapter may.
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace
{

// The descriptors opened on the named device; a descriptor is a small number.
constexpr int kDescriptors = 4096;
std::atomic<bool> g_onDevice[kDescriptors];

template <typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool isDevice(const char *path)
{
    const char *device = std::getenv("OSTREVIK_HANG_DEVICE");
    return device != nullptr && path != nullptr && std::strcmp(device, path) == 0;
}

bool hangs(const char *call)
{
    const char *chosen = std::getenv("OSTREVIK_HANG_CALL");
    return chosen != nullptr && std::strcmp(chosen, call) == 0;
}

bool onDevice(int fd)
{
    return fd >= 0 && fd < kDescriptors && g_onDevice[fd];
}

[[noreturn]] void hang()
{
    for (;;)
        pause();
}

int openOn(int (*real)(const char *, int, ...), const char *path, int flags, mode_t mode)
{
    if (isDevice(path) && hangs("open"))
        hang();
    const int fd = real(path, flags, mode);
    if (fd >= 0 && fd < kDescriptors)
        g_onDevice[fd] = isDevice(path);
    return fd;
}

mode_t modeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" {

// Tells a test that the shim is in.
int ostrevik_port_hang_shim()
{
    return 1;
}

int open(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static const auto real = next<int (*)(const char *, int, ...)>("open");
    return openOn(real, path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static const auto real = next<int (*)(const char *, int, ...)>("open64");
    return openOn(real, path, flags, mode);
}

ssize_t write(int fd, const void *bytes, size_t count)
{
    if (onDevice(fd) && hangs("write"))
        hang();
    if (onDevice(fd)) {
        if (const char *slow = std::getenv("OSTREVIK_SLOW_WRITE_MS"))
            usleep(static_cast<useconds_t>(std::atoi(slow)) * 1000);
    }
    static const auto real = next<ssize_t (*)(int, const void *, size_t)>("write");
    return real(fd, bytes, count);
}

int tcflush(int fd, int queue)
{
    if (onDevice(fd) && hangs("tcflush"))
        hang();
    static const auto real = next<int (*)(int, int)>("tcflush");
    return real(fd, queue);
}

int close(int fd)
{
    if (onDevice(fd) && hangs("close"))
        hang();
    if (fd >= 0 && fd < kDescriptors)
        g_onDevice[fd] = false;
    static const auto real = next<int (*)(int)>("close");
    return real(fd);
}
}
