/*
 * Answers a reader's requests on a file descriptor out of a key image, at the pace of a serial
 * line. The read loop gathers bytes into a request and notes when the last one came; the reply is
 * then altered by a planned fault, if there is one, cut into pieces and written at times counted
 * from that moment. The page counter lives on between requests: a first-page request resets it and
 * a next-page request moves it on.
 */
#include "ReaderDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace ostrevik
{

namespace
{
constexpr std::size_t kPageSize = 128;
constexpr int kPages = 512;
} // namespace

// A byte is counted as 10 bits on the line, so at 9600 baud it takes about 1.04 ms; a baud of 0 or
// less turns this pacing off. The chunk must be at least 1, since replies are cut in steps of it.
ReaderDevice::ReaderDevice(int fd, const ostrevik::KeyImage &image, int baud, int chunk,
                           FaultPlan faults, bool verbose)
    : m_fd(fd), m_image(image), m_byteSeconds(baud > 0 ? 10.0 / baud : 0.0),
      m_chunk(static_cast<std::size_t>(chunk)), m_faults(std::move(faults)), m_verbose(verbose)
{
}

void ReaderDevice::serve()
{
    std::vector<std::uint8_t> pending;
    while (!m_hungUp) {
        std::uint8_t byte = 0;
        const ssize_t n = ::read(m_fd, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        clock_gettime(CLOCK_MONOTONIC, &m_received);
        pending.push_back(byte);
        if (pending[0] == 0x00) {
            answer("probe", {0x01}, 1);
        } else if (pending[0] == 0x01) {
            // 01, the start address (2 bytes) and the length (2 bytes): always page 0 here.
            if (pending.size() < 5)
                continue;
            m_nextPage = 1;
            answer("first", page(0), 5);
        } else if (pending[0] == 0x02) {
            const int index = m_nextPage;
            // Moves on whatever the answer does, so a page lost to a fault is not sent again at
            // the next request. After page 511 comes page 0, which no parsed fault can name.
            m_nextPage = (m_nextPage + 1) % kPages;
            answer("page" + std::to_string(index), page(index), 1);
        } else if (m_verbose) {
            std::fprintf(stderr, "usi-sim: ignored byte %02X\n", pending[0]);
        }
        pending.clear();
    }
}

std::vector<std::uint8_t> ReaderDevice::page(int index) const
{
    const auto begin = m_image.bytes().begin() + static_cast<std::ptrdiff_t>(index) * kPageSize;
    return {begin, begin + kPageSize};
}

void ReaderDevice::answer(const std::string &request, std::vector<std::uint8_t> reply,
                          int requestBytes)
{
    const auto fault = m_faults.take(request);
    if (m_verbose)
        std::fprintf(stderr, "usi-sim: %s%s\n", request.c_str(), fault ? " (fault)" : "");
    std::vector<std::size_t> pieces;
    int gapMs = 0;
    int delayMs = 0;
    if (fault) {
        switch (fault->kind) {
        case Fault::Kind::Silent:
            return;
        case Fault::Kind::HangUp:
            m_hungUp = true;
            return;
        case Fault::Kind::Status:
            reply = {static_cast<std::uint8_t>(fault->value)};
            break;
        case Fault::Kind::NoSignature:
            std::fill_n(reply.begin(), std::min<std::size_t>(2, reply.size()), std::uint8_t{0});
            break;
        case Fault::Kind::Short:
            reply.resize(std::min(reply.size(), static_cast<std::size_t>(fault->value)));
            break;
        case Fault::Kind::Long:
            reply.insert(reply.end(), static_cast<std::size_t>(fault->value), std::uint8_t{0xEE});
            // A single piece keeps the extra bytes in the same write as the reply, whatever the
            // chunk size.
            pieces = {reply.size()};
            break;
        case Fault::Kind::Delay:
            delayMs = fault->value;
            break;
        case Fault::Kind::Pieces: {
            const std::size_t count = static_cast<std::size_t>(fault->value);
            // Differences of rounded-down shares add up to the whole reply: 128 bytes in 3 pieces
            // give 42, 43 and 43. With more pieces than bytes some are empty, yet their gaps are
            // still waited out.
            for (std::size_t i = 0; i < count; ++i)
                pieces.push_back(reply.size() * (i + 1) / count - reply.size() * i / count);
            gapMs = fault->gapMs;
            break;
        }
        }
    }
    if (pieces.empty())
        for (std::size_t done = 0; done < reply.size(); done += m_chunk)
            pieces.push_back(std::min(m_chunk, reply.size() - done));
    send(reply, pieces, gapMs, delayMs, requestBytes);
}

void ReaderDevice::advance(timespec &at, double seconds) const
{
    const long long ns = at.tv_nsec + static_cast<long long>(seconds * 1e9);
    at.tv_sec += static_cast<time_t>(ns / 1000000000);
    at.tv_nsec = static_cast<long>(ns % 1000000000);
}

void ReaderDevice::send(const std::vector<std::uint8_t> &reply,
                        const std::vector<std::size_t> &pieces, int gapMs, int delayMs,
                        int requestBytes)
{
    // The request reached the pseudo-terminal at once; on a line it would still be arriving.
    timespec at = m_received;
    advance(at, requestBytes * m_byteSeconds + delayMs / 1000.0);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Each deadline is counted from the one before, not from the present time, so late
        // wake-ups do not add up. A piece is written when its last byte would have arrived.
        advance(at, static_cast<double>(pieces[i]) * m_byteSeconds + (i > 0 ? gapMs / 1000.0 : 0));
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
        std::size_t written = 0;
        while (written < pieces[i]) {
            const ssize_t n = ::write(m_fd, reply.data() + offset + written, pieces[i] - written);
            if (n < 0 && errno == EINTR)
                continue;
            // A failed write drops the rest of the reply, and the read loop carries on.
            if (n <= 0)
                return;
            written += static_cast<std::size_t>(n);
        }
        offset += pieces[i];
    }
}

} // namespace ostrevik
