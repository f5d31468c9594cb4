#pragma once

#include "DesignStore.h"

#include <map>

namespace ostrevik
{

// Keeps the designs for the run of the program only; it keeps no readouts.
class SessionDesignStore : public DesignStore
{
public:
    std::optional<std::string> load(const CraneIdentity &crane) override;
    void save(const CraneIdentity &crane, const std::string &design) override;
    std::string placeName() const override;
    std::optional<std::chrono::year_month_day> firstKept(const KeyImage &) override
    {
        return std::nullopt;
    }
    std::optional<KeptReadout> earlierReadout(const CraneIdentity &, std::uint32_t) override
    {
        return std::nullopt;
    }

private:
    std::map<CraneIdentity, std::string> m_designs;
};

} // namespace ostrevik
