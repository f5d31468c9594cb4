#pragma once

#include "CraneIdentity.h"
#include "KeptReadout.h"
#include "KeyImage.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace ostrevik
{

// Where the design of each crane is kept between readouts, as the text of
// FormatDesignClassification, which the store need not understand, and what it knows of
// the crane's readouts. Plain values in and out: a store may answer from another thread.
class DesignStore
{
public:
    virtual ~DesignStore() = default;

    // The day these bytes first came in; none when never kept.
    virtual std::optional<std::chrono::year_month_day> firstKept(const KeyImage &image) = 0;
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

} // namespace ostrevik
