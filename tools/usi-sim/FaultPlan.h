#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrevik
{

// What the simulated device does wrong, and at which request. Each fault acts once, at the
// first request it names: "probe", "first" (the first-page request) or "pageK" (the K-th
// next-page request after a first page, K from 1).
struct Fault {
    enum class Kind {
        Silent,      // no reply at all
        Status,      // one status byte `value` instead of the reply
        NoSignature, // the page with bytes 0 and 1 cleared
        Short,       // only the first `value` bytes of the reply
        Pieces,      // the reply in `value` pieces, `gapMs` apart
        Long,        // `value` extra bytes, all in one write with the reply
        Delay,       // the reply `value` ms late
        HangUp,      // the line closes and the simulator ends
    };
    std::string request;
    Kind kind = Kind::Silent;
    int value = 0;
    int gapMs = 0;
};

class FaultPlan
{
public:
    // Parses "REQUEST:KIND[=ARG]"; an error text when it is not one.
    static std::optional<std::string> parse(const std::string &text, Fault &fault);

    void add(const Fault &fault) { m_faults.push_back(fault); }
    // The fault planned for this request, taken out of the plan.
    std::optional<Fault> take(const std::string &request);

private:
    std::vector<Fault> m_faults;
};

} // namespace ostrevik
