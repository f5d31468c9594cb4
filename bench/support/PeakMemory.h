#pragma once

#include <malloc.h>

#include <fstream>
#include <string>

// The peak resident size of the process so far, where the system tells it.
inline double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

// Starts the peak over at the present size, the heap's free pages given back to the system
// first: a benchmark then tells what its own run needs, not what an earlier one left behind in
// the heaps of threads that are gone.
inline void RestartPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}
