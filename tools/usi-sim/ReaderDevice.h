#pragma once

#include "FaultPlan.h"
#include "KeyImage.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace ostrevik
{

// The reading device's side of the line: reads requests from a file descriptor and writes
// the replies at the pace of the line.
class ReaderDevice
{
public:
    ReaderDevice(int fd, const ostrevik::KeyImage &image, int baud, int chunk, FaultPlan faults,
                 bool verbose);

    // Serves until the line fails or a hang-up fault ends it.
    void serve();

private:
    void answer(const std::string &request, std::vector<std::uint8_t> reply, int requestBytes);
    std::vector<std::uint8_t> page(int index) const;
    // Writes `reply` in pieces of the given sizes, each when its last byte would have come
    // off the wire; `gapMs` more between pieces, `delayMs` more before the first.
    void send(const std::vector<std::uint8_t> &reply, const std::vector<std::size_t> &pieces,
              int gapMs, int delayMs, int requestBytes);
    void advance(timespec &at, double seconds) const;

    int m_fd;
    ostrevik::KeyImage m_image;
    double m_byteSeconds;
    std::size_t m_chunk;
    FaultPlan m_faults;
    bool m_verbose;
    timespec m_received{};
    int m_nextPage = 1;
    bool m_hungUp = false;
};

} // namespace ostrevik
