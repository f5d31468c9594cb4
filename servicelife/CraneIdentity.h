#pragma once

#include <cstdint>
// <compare> by way of <utility>: moc cannot read <compare> itself.
#include <utility>

namespace ostrevik
{

// A crane as its key names it: the limiter's number and its installation date. A limiter
// moved to another crane is installed anew, so the pair stays with one crane.
struct CraneIdentity {
    std::uint16_t limiterId = 0;
    std::uint16_t installDate = 0;

    friend auto operator<=>(const CraneIdentity &, const CraneIdentity &) = default;
};

} // namespace ostrevik
