#pragma once

// A PDF file read back by poppler's command-line tools (Debian poppler-utils), as a reader
// of the file would see it: its text page by page, the place of every word, its fonts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

class PopplerPdf
{
public:
    struct Word {
        int page = 0; // from 1
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        std::string text;
    };
    struct Font {
        std::string name; // as embedded, e.g. "LiberationMono-Bold"
        std::string type;
        bool embedded = false;
        bool unicode = false; // has a map back to Unicode
    };

    explicit PopplerPdf(std::filesystem::path path) : m_path(std::move(path)) {}

    // pdftotext -layout: one text for each page.
    std::vector<std::string> pageTexts() const
    {
        std::vector<std::string> pages;
        std::istringstream text(run("pdftotext -layout -enc UTF-8", " -"));
        for (std::string page; std::getline(text, page, '\f');)
            pages.push_back(page);
        // The form feed ends every page, so the piece after the last one is no page.
        if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos)
            pages.pop_back();
        return pages;
    }

    // pdfinfo: the information dictionary, one "Name: value" a line.
    std::string info() const { return run("pdfinfo", ""); }

    // pdftotext -bbox: every word with its box in points from the page's top left.
    std::vector<Word> words() const
    {
        std::vector<Word> words;
        const std::string html = run("pdftotext -bbox -enc UTF-8", " -");
        static const std::regex item(
            R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
        int page = 0;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), item);
             it != std::sregex_iterator(); ++it) {
            const std::smatch &m = *it;
            if (!m[1].matched) {
                ++page;
                continue;
            }
            words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                             std::stod(m[4]), unescape(m[5])});
        }
        return words;
    }

    // The words in rows, page by page from the top, each row from the left: the reader may
    // list a column of values after the column of labels.
    std::vector<std::vector<Word>> rows() const
    {
        std::map<std::tuple<int, long>, std::vector<Word>> byPlace;
        for (Word &word : words())
            byPlace[{word.page, std::lround(word.yMin * 10)}].push_back(std::move(word));
        std::vector<std::vector<Word>> out;
        for (auto &[place, row] : byPlace) {
            std::sort(row.begin(), row.end(),
                      [](const Word &a, const Word &b) { return a.xMin < b.xMin; });
            out.push_back(std::move(row));
        }
        return out;
    }

    std::vector<Font> fonts() const
    {
        std::vector<Font> fonts;
        std::istringstream table(run("pdffonts", ""));
        std::string line;
        // A heading line and a rule.
        std::getline(table, line);
        std::getline(table, line);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::vector<std::string> f;
            for (std::string field; fields >> field;)
                f.push_back(field);
            // name, type (maybe several words), encoding, emb, sub, uni, object, generation
            if (f.size() < 8)
                continue;
            Font font;
            font.name = f.front();
            for (std::size_t i = 1; i + 6 < f.size(); ++i)
                font.type += (font.type.empty() ? "" : " ") + f[i];
            font.embedded = f[f.size() - 5] == "yes";
            font.unicode = f[f.size() - 3] == "yes";
            fonts.push_back(font);
        }
        return fonts;
    }

    // The words of a text, split at spaces and tabs: what survives of a line in any PDF
    // reader however it spaces the columns.
    static std::vector<std::string> wordsOf(const std::string &text)
    {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string word; in >> word;)
            out.push_back(word);
        return out;
    }

private:
    std::string run(const std::string &command, const std::string &output) const
    {
        std::string quoted = "'";
        for (const char c : m_path.string())
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        quoted += "'";
        std::string out;
        if (FILE *pipe = ::popen((command + " " + quoted + output + " 2>/dev/null").c_str(), "r")) {
            char buffer[65536];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                out.append(buffer, n);
            ::pclose(pipe);
        }
        return out;
    }

    static std::string unescape(const std::string &text)
    {
        const std::pair<const char *, const char *> entities[] = {
            {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
        std::string out;
        for (std::size_t at = 0; at < text.size();) {
            bool replaced = false;
            for (const auto &[entity, character] : entities) {
                if (text.compare(at, std::string(entity).size(), entity) == 0) {
                    out += character;
                    at += std::string(entity).size();
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                out += text[at++];
        }
        return out;
    }

    std::filesystem::path m_path;
};
