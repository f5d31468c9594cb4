#include "ReportDocument.h"

#include <utility>

namespace ostrevik
{

void ReportDocument::clear()
{
    m_lines.clear();
    m_bold = false;
    m_keepWithNext = false;
    m_page = ReportPage::Unstated;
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
