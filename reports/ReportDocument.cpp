#include "ReportDocument.h"

#include <utility>

namespace ostrevik
{

std::string ReportKey::text() const
{
    std::string out = "ostrevik-key sha256=" + sha256;
    if (addEntry > 0)
        out += " add=" + std::to_string(addEntry);
    return out;
}

void ReportDocument::clear()
{
    m_lines.clear();
    m_bold = false;
    m_keepWithNext = false;
    m_page = ReportPage::Unstated;
    m_key = {};
}

void ReportDocument::appendLine(std::string text)
{
    m_lines.push_back({std::move(text), m_bold, m_keepWithNext});
}

void ReportDocument::appendEmptyLines(int count)
{
    for (int i = 0; i < count; ++i)
        appendLine({});
}

} // namespace ostrevik
