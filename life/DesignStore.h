#pragma once

#include "KeyImage.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// A crane as its key names it: the limiter's number and its installation date. A limiter
// moved to another crane is installed anew, so the pair stays with one crane.
struct CraneIdentity {
    std::uint16_t limiterId = 0;
    std::uint16_t installDate = 0;

    friend auto operator<=>(const CraneIdentity &, const CraneIdentity &) = default;
};

// A readout of the crane kept from before: its bytes and the day it came in.
struct KeptReadout {
    ostrevik::KeyImage image;
    std::chrono::year_month_day day;
};

// Where the design of each crane is kept between readouts, as the text of
// FormatDesignClassification, which the store need not understand, and what it knows of
// the crane's readouts. Plain values in and out: a store may answer from another thread.
class DesignStore
{
public:
    virtual ~DesignStore() = default;

    // The day these bytes first came in; none when never kept.
    virtual std::optional<std::chrono::year_month_day>
    firstKept(const ostrevik::KeyImage &image) = 0;
    // The latest readout of the crane with fewer motor minutes than given; none without.
    virtual std::optional<KeptReadout> earlierReadout(const CraneIdentity &crane,
                                                      std::uint32_t motorMinutes) = 0;

    virtual std::optional<std::string> load(const CraneIdentity &crane) = 0;
    virtual void save(const CraneIdentity &crane, const std::string &design) = 0;
    // Where the designs are kept, for the report: "в этом сеансе", ...
    virtual std::string placeName() const = 0;

    // A store that answers from elsewhere may give nothing at first: it tells this listener
    // when the crane's design has come, and the next load gives it.
    void onArrived(std::function<void(const CraneIdentity &)> listener)
    {
        m_arrived = std::move(listener);
    }

protected:
    void arrived(const CraneIdentity &crane) const
    {
        if (m_arrived)
            m_arrived(crane);
    }

private:
    std::function<void(const CraneIdentity &)> m_arrived;
};
