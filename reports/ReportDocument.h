#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrevik
{

// One line of a report: a paragraph of the saved file.
struct ReportLine {
    std::string text; // UTF-8, may hold tabs
    bool bold = false;
    // The line stays on the page of the next one: a block of such lines and the line after
    // it go to the next page together rather than be split.
    bool keepWithNext = false;

    friend bool operator==(const ReportLine &, const ReportLine &) = default;
};

// The page a report's lines were laid out for: none stated (the word processor's own), or
// A4 with 20 mm margins all round, 80 characters of the report font to the line.
enum class ReportPage { Unstated, A4Margins20 };

// The key a report was made of, kept in the file's metadata and never in its lines: the
// SHA-256 of its bytes, when it is archived the position of its "add" in the archive's
// audit log (0 when not known), and what else the report's figures were made of, so that a
// check can make the same report again. Empty texts are not written.
struct ReportKey {
    std::string sha256;
    long long addEntry = 0;
    // 1, 2 or 3; 0 for a report that names its key only.
    int report = 0;
    // Report 2: the first and the last block, "100-400".
    std::string blocks;
    // Report 3: the readout date (YYYY-MM-DD) and where it came from, the design as
    // FormatDesignClassification writes it and where it came from, the earlier readout
    // ("SHA-256@YYYY-MM-DD"); of every report the decimal separator of its figures.
    std::string readout;
    std::string readoutOrigin;
    std::string design;
    std::string designOrigin;
    std::string earlier;
    std::string decimal;

    // "ostrevik-key sha256=HEX add=N report=3 readout=2026-05-04 ...": one word a field, a
    // value with a space, a quote or a backslash in quotes with a backslash before those two.
    std::string text() const;
    // The key of such a text; none for a text that is not one.
    static std::optional<ReportKey> parse(std::string_view text);

    friend bool operator==(const ReportKey &, const ReportKey &) = default;
};

// The lines of a report in the order they were appended. Like the rich-text control the
// reports were first written into, it carries a current style that the next lines take.
class ReportDocument
{
public:
    void clear();
    void setBold(bool bold) { m_bold = bold; }
    void setKeepWithNext(bool keep) { m_keepWithNext = keep; }
    void appendLine(std::string text);
    void appendEmptyLines(int count);
    void setPage(ReportPage page) { m_page = page; }
    ReportPage page() const { return m_page; }
    void setKey(ReportKey key) { m_key = std::move(key); }
    const ReportKey &key() const { return m_key; }

    const std::vector<ReportLine> &lines() const { return m_lines; }

private:
    std::vector<ReportLine> m_lines;
    bool m_bold = false;
    bool m_keepWithNext = false;
    ReportPage m_page = ReportPage::Unstated;
    ReportKey m_key;
};

} // namespace ostrevik
