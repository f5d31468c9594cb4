/*
 * Holds design texts in a map keyed by crane, so they live as long as the store object; saving
 * again for the same crane replaces the earlier text.
 */
#include "SessionDesignStore.h"

namespace ostrevik
{

std::optional<std::string> SessionDesignStore::load(const CraneIdentity &crane)
{
    // Uses find because operator[] would insert an empty design for a crane that has none, and
    // load could no longer tell the two apart.
    const auto it = m_designs.find(crane);
    if (it == m_designs.end())
        return std::nullopt;
    return it->second;
}

void SessionDesignStore::save(const CraneIdentity &crane, const std::string &design)
{
    m_designs[crane] = design;
}

std::string SessionDesignStore::placeName() const
{
    return "в этом сеансе программы";
}

} // namespace ostrevik
