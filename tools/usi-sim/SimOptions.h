#pragma once

#include "FaultPlan.h"

#include <optional>
#include <string>

namespace ostrevik
{

struct SimOptions {
    std::string imagePath;
    std::string devicePath; // empty: a new pseudo-terminal
    std::string linkPath;   // a symlink to the pseudo-terminal, removed at the end
    int baud = 9600;        // 0: no pacing
    int chunk = 16;         // bytes a paced reply is written in, like a UART's FIFO
    bool verbose = false;
    bool help = false;
    FaultPlan faults;

    // An error text when the command line is not usable.
    std::optional<std::string> parse(int argc, char **argv);
    static const char *helpText();
};

} // namespace ostrevik
