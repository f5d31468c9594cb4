#pragma once

#include "PopplerPdf.h"
#include "ReportDocument.h"

#include <sstream>
#include <string>
#include <vector>

// Empty when the pages, as pdftotext -layout gives them, hold the report's lines in order,
// each whole on one page, and every page ends in its number "Страница k из n"; else what
// differs first. Empty lines are left out: a reader shows them only as space.
inline std::string PdfReportMismatch(const std::vector<std::string> &pageTexts,
                                     const std::vector<std::string> &lines)
{
    using Words = std::vector<std::string>;
    const auto join = [](const Words &words) {
        std::string out;
        for (const std::string &w : words)
            out += (out.empty() ? "" : " ") + w;
        return out;
    };
    std::vector<Words> expected;
    for (const std::string &line : lines) {
        if (Words words = PopplerPdf::wordsOf(line); !words.empty())
            expected.push_back(std::move(words));
    }
    std::vector<Words> shown;
    const int pages = static_cast<int>(pageTexts.size());
    for (int page = 1; page <= pages; ++page) {
        std::vector<Words> pageLines;
        std::istringstream text(pageTexts[static_cast<std::size_t>(page - 1)]);
        for (std::string line; std::getline(text, line);) {
            if (Words words = PopplerPdf::wordsOf(line); !words.empty())
                pageLines.push_back(std::move(words));
        }
        const std::string footer =
            "Страница " + std::to_string(page) + " из " + std::to_string(pages);
        if (pageLines.empty() || join(pageLines.back()) != footer)
            return "page " + std::to_string(page) + " does not end in \"" + footer + "\"";
        shown.insert(shown.end(), pageLines.begin(), pageLines.end() - 1);
    }
    for (std::size_t i = 0; i < expected.size() || i < shown.size(); ++i) {
        const std::string want = i < expected.size() ? join(expected[i]) : "(nothing)";
        const std::string got = i < shown.size() ? join(shown[i]) : "(nothing)";
        if (want != got)
            return "line " + std::to_string(i) + ": expected \"" + want + "\", shown \"" + got +
                   "\"";
    }
    return {};
}

inline std::string PdfReportMismatch(const std::vector<std::string> &pageTexts,
                                     const ostrevik::ReportDocument &document)
{
    std::vector<std::string> lines;
    for (const ostrevik::ReportLine &line : document.lines())
        lines.push_back(line.text);
    return PdfReportMismatch(pageTexts, lines);
}
