/*
 * Turns the simulator's command line into the settings that main() uses to open the line and build
 * the device. Arguments are read once from left to right into the fields of SimOptions, whose
 * initial values stand for whatever is not given. The first error ends the reading and comes back
 * as text; an empty result means either a usable command line or a request for help, so the caller
 * checks help before it uses the image path.
 */
#include "SimOptions.h"

#include <cstdlib>

namespace ostrevik
{

namespace
{

// Leaves `value` untouched on failure, so a default survives a refused number.
bool toInt(const char *text, int minimum, int &value)
{
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // The empty text needs its own test: strtol stops at once on the terminator and would pass it
    // as 0. "12x" stops at the x and is refused. The upper bound also catches overflow, which
    // strtol reports as the largest long, and keeps the cast to int lossless.
    if (*text == '\0' || *end != '\0' || v < minimum || v > 10000000)
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

const char *SimOptions::helpText()
{
    // The defaults quoted here, 9600 and 16, repeat the initialisers in SimOptions and must change
    // with them.
    return R"(usage: usi-sim --image FILE.512 [options]

Plays the key reading device (USI) for Ostrevik: answers the probe (00) with 01, the
first-page request (01 00 00 80 00) with bytes 0-127 of the image and each next-page
request (02) with the following 128 bytes, at the pace of a real line.

  --image FILE     the key to serve, a .512 image (a shorter file is padded with FF)
  --device PATH    serve on this serial device; without it a pseudo-terminal is created
                   and its path printed as the first line on standard output
  --link PATH      also make PATH a symbolic link to the pseudo-terminal (removed at exit)
  --baud N         pace of the line, 10 bits a byte, both ways (default 9600; 0: no pacing)
  --chunk N        a paced reply reaches the line in writes of N bytes (default 16)
  --fault REQ:KIND[=ARG]
                   misbehave once, at the first request REQ:
                     probe, first, or pageK (the K-th next page after a first page, K >= 1)
                   KIND:
                     silent         no reply
                     status=HH      one status byte HH (hex) instead, e.g. probe:status=00
                     nosig          the page with bytes 0 and 1 cleared (no AA 55)
                     short=N        stop after N bytes of the reply
                     pieces=N/MS    the reply in N pieces, MS milliseconds apart
                     long=N         N extra bytes, sent in one write with the reply
                     delay=MS       the reply MS milliseconds late (1100 and more: timed out)
                     hangup         close the line and exit (a device pulled out)
                   may be given several times
  --verbose        log every request on standard error
  --help           this text

Example: usi-sim --image key.512 --link /tmp/usi --fault page7:short=50
then point Ostrevik's port at the printed path (or the link).
)";
}

std::optional<std::string> SimOptions::parse(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Steps `i` onto the value, so the loop goes on after it; a value that begins with dashes
        // is taken as it stands.
        const auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        if (option == "--help" || option == "-h") {
            help = true;
            // Returns before the check for an image, so --help works alone.
            return std::nullopt;
        }
        if (option == "--verbose") {
            verbose = true;
            continue;
        }
        const char *arg = value();
        if (arg == nullptr)
            return option + " needs a value";
        if (option == "--image") {
            imagePath = arg;
        } else if (option == "--device") {
            devicePath = arg;
        } else if (option == "--link") {
            linkPath = arg;
        } else if (option == "--baud") {
            // 0 is let through because it turns the pacing off.
            if (!toInt(arg, 0, baud))
                return std::string("bad baud rate: ") + arg;
        } else if (option == "--chunk") {
            if (!toInt(arg, 1, chunk))
                return std::string("bad chunk size: ") + arg;
        } else if (option == "--fault") {
            Fault fault;
            if (auto error = FaultPlan::parse(arg, fault))
                return error;
            // Faults add up over repeated options, where a repeated path or number replaces the
            // earlier one.
            faults.add(fault);
        } else {
            return "unknown option: " + option;
        }
    }
    // Checked after the loop, since the options may come in any order.
    if (imagePath.empty())
        return "--image is required";
    return std::nullopt;
}

} // namespace ostrevik
