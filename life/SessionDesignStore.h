#pragma once

#include "DesignStore.h"

#include <map>

// Keeps the designs for the run of the program only.
class SessionDesignStore : public DesignStore
{
public:
    std::optional<std::string> load(const CraneIdentity &crane) override;
    void save(const CraneIdentity &crane, const std::string &design) override;
    std::string placeName() const override;

private:
    std::map<CraneIdentity, std::string> m_designs;
};
