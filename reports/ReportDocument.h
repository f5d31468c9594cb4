#pragma once

#include <string>
#include <vector>

// One line of a report: a paragraph of the saved file.
struct ReportLine {
    std::string text; // UTF-8, may hold tabs
    bool bold = false;

    friend bool operator==(const ReportLine &, const ReportLine &) = default;
};

// The lines of a report in the order they were appended. Like the rich-text control the
// reports were first written into, it carries a current style that the next lines take.
class ReportDocument
{
public:
    void clear();
    void setBold(bool bold) { m_bold = bold; }
    void appendLine(std::string text);
    void appendEmptyLines(int count);

    const std::vector<ReportLine> &lines() const { return m_lines; }

private:
    std::vector<ReportLine> m_lines;
    bool m_bold = false;
};
