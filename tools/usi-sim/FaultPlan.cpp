/*
 * Reads fault descriptions typed as text and hands each planned fault out once. The parser cuts
 * the text at its first colon and the rest at its first equals sign, then checks the argument by
 * the rules of its kind. Requests are stored in one normal spelling, because a planned fault is
 * found by plain string comparison with the name the device gives a request.
 */
#include "FaultPlan.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace ostrevik
{

namespace
{

// The cap of 1000000 keeps the cast to int within range and also refuses what strtol clamps on
// overflow; value is left alone on failure.
bool parseNumber(const std::string &text, int base, int &value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    const long v = std::strtol(text.c_str(), &end, base);
    if (*end != '\0' || v < 0 || v > 1000000)
        return false;
    value = static_cast<int>(v);
    return true;
}

// The request as the device names it when it answers: "page01" is page 1 and must fire
// there, so a page request is named by its number, not by the text typed.
std::optional<std::string> canonicalRequest(const std::string &request)
{
    if (request == "probe" || request == "first")
        return request;
    if (request.rfind("page", 0) != 0)
        return std::nullopt;
    const std::string_view digits = std::string_view(request).substr(4);
    int page = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), page);
    // from_chars takes a minus sign and stops at the first character that is no digit, so the
    // lower bound refuses "page-1" as well as "page0", and the end check refuses "page2x".
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || page < 1)
        return std::nullopt;
    return "page" + std::to_string(page);
}

} // namespace

std::optional<std::string> FaultPlan::parse(const std::string &text, Fault &fault)
{
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        return "a fault is REQUEST:KIND[=ARG]: " + text;
    const std::string request = text.substr(0, colon);
    const std::optional<std::string> canonical = canonicalRequest(request);
    if (!canonical)
        return "unknown request (probe, first, pageK): " + request;
    // Written before the kind is checked, so after an error text the fault may be half filled and
    // must not be used.
    fault.request = *canonical;
    const std::string kindAndArg = text.substr(colon + 1);
    const auto equals = kindAndArg.find('=');
    const std::string kind = kindAndArg.substr(0, equals);
    const std::string arg =
        equals == std::string::npos ? std::string() : kindAndArg.substr(equals + 1);
    const auto needs = [&](bool ok) -> std::optional<std::string> {
        if (ok)
            return std::nullopt;
        return "bad argument for " + kind + ": '" + arg + "'";
    };
    if (kind == "silent") {
        fault.kind = Fault::Kind::Silent;
        return needs(arg.empty());
    }
    if (kind == "status") {
        fault.kind = Fault::Kind::Status;
        return needs(parseNumber(arg, 16, fault.value) && fault.value <= 0xFF);
    }
    if (kind == "nosig") {
        fault.kind = Fault::Kind::NoSignature;
        return needs(arg.empty());
    }
    if (kind == "short") {
        fault.kind = Fault::Kind::Short;
        return needs(parseNumber(arg, 10, fault.value));
    }
    if (kind == "long") {
        fault.kind = Fault::Kind::Long;
        return needs(parseNumber(arg, 10, fault.value) && fault.value >= 1);
    }
    if (kind == "delay") {
        fault.kind = Fault::Kind::Delay;
        return needs(parseNumber(arg, 10, fault.value));
    }
    if (kind == "pieces") {
        fault.kind = Fault::Kind::Pieces;
        const auto slash = arg.find('/');
        // "pieces=4/20" gives 4 pieces 20 ms apart; zero pieces are refused because the device
        // divides by the count.
        return needs(slash != std::string::npos &&
                     parseNumber(arg.substr(0, slash), 10, fault.value) && fault.value >= 1 &&
                     parseNumber(arg.substr(slash + 1), 10, fault.gapMs));
    }
    if (kind == "hangup") {
        fault.kind = Fault::Kind::HangUp;
        return needs(arg.empty());
    }
    return "unknown fault: " + kind;
}

std::optional<Fault> FaultPlan::take(const std::string &request)
{
    const auto it = std::find_if(m_faults.begin(), m_faults.end(),
                                 [&](const Fault &f) { return f.request == request; });
    if (it == m_faults.end())
        return std::nullopt;
    // Copied before the erase, which invalidates the iterator. Of two faults for one request, the
    // one added first acts first and the other waits for the next such request.
    Fault fault = *it;
    m_faults.erase(it);
    return fault;
}

} // namespace ostrevik
