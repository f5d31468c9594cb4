// usi-sim: the key reading device on a pseudo-terminal or a serial line, for trying
// Ostrevik without the hardware and for the tests of the key read.
#include "ReaderDevice.h"
#include "SimOptions.h"

#include "KeyImage.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <termios.h>
#include <unistd.h>

namespace
{

// The link to remove when the simulator is stopped by a signal.
const char *g_link = nullptr;

void stop(int)
{
    if (g_link != nullptr)
        ::unlink(g_link);
    ::_exit(0);
}

speed_t lineSpeed(int baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B9600;
    }
}

bool makeRaw(int fd, int baud)
{
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        return false;
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    cfsetspeed(&settings, lineSpeed(baud));
    return tcsetattr(fd, TCSANOW, &settings) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    ostrevik::SimOptions options;
    if (const auto error = options.parse(argc, argv)) {
        std::fprintf(stderr, "usi-sim: %s (see --help)\n", error->c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(ostrevik::SimOptions::helpText(), stdout);
        return 0;
    }
    const auto image = ostrevik::ReadImageFile(options.imagePath);
    if (!image) {
        std::fprintf(stderr, "usi-sim: cannot read %s\n", options.imagePath.c_str());
        return 1;
    }

    int line = -1;
    // Held open so that the pseudo-terminal outlives the program's own openings of it.
    int slave = -1;
    std::string path = options.devicePath;
    if (path.empty()) {
        line = posix_openpt(O_RDWR | O_NOCTTY);
        if (line < 0 || grantpt(line) != 0 || unlockpt(line) != 0 || ptsname(line) == nullptr) {
            std::perror("usi-sim: pseudo-terminal");
            return 1;
        }
        path = ptsname(line);
        slave = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (slave < 0 || !makeRaw(slave, options.baud)) {
            std::perror("usi-sim: pseudo-terminal");
            return 1;
        }
    } else {
        line = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (line < 0 || !makeRaw(line, options.baud)) {
            std::perror(("usi-sim: " + path).c_str());
            return 1;
        }
    }
    if (!options.linkPath.empty()) {
        ::unlink(options.linkPath.c_str());
        if (::symlink(path.c_str(), options.linkPath.c_str()) != 0) {
            std::perror(("usi-sim: " + options.linkPath).c_str());
            return 1;
        }
        g_link = options.linkPath.c_str();
    }
#ifdef __linux__
    // The pacing sleeps are short; the default 50 us of slack would show in the timing.
    prctl(PR_SET_TIMERSLACK, 1UL);
#endif
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);
    std::signal(SIGHUP, stop);
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);

    ostrevik::ReaderDevice device(line, *image, options.baud, options.chunk, options.faults,
                                  options.verbose);
    device.serve();

    ::close(line);
    if (slave >= 0)
        ::close(slave);
    if (g_link != nullptr)
        ::unlink(g_link);
    return 0;
}
