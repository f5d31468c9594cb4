#include "RtfWriter.h"

#include "Cp1251.h"
#include "FileReplacement.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ostrevik
{

namespace
{

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes one code point at `pos` and advances past it; a malformed sequence (stray
// continuation byte, overlong form, surrogate, beyond U+10FFFF, cut short) takes one byte.
char32_t nextCodePoint(std::string_view s, std::size_t &pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = byte(pos);
    int length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kReplacementCharacter;
    }
    if (pos + length > s.size()) {
        ++pos;
        return kReplacementCharacter;
    }
    for (int i = 1; i < length; ++i) {
        const std::uint8_t b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kReplacementCharacter;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return kReplacementCharacter;
    }
    pos += length;
    return c;
}

void appendHexByte(std::string &out, std::uint8_t b)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\'";
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
}

// \uN takes a signed 16-bit number; the reader shows '?' where it cannot.
void appendUnicodeUnit(std::string &out, char16_t unit)
{
    out += "\\u";
    out += std::to_string(static_cast<std::int16_t>(unit));
    out += '?';
}

void appendCharacter(std::string &out, char32_t c)
{
    if (c == '\t') {
        out += "\\tab ";
    } else if (c == '\\' || c == '{' || c == '}') {
        out += '\\';
        out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
        // A line is one paragraph: line breaks and other control characters typed
        // into a report text become spaces.
        out += ' ';
    } else if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (const std::optional<std::uint8_t> b = Cp1251Byte(c)) {
        appendHexByte(out, *b);
    } else if (c < 0x10000) {
        appendUnicodeUnit(out, static_cast<char16_t>(c));
    } else {
        const char32_t v = c - 0x10000;
        appendUnicodeUnit(out, static_cast<char16_t>(0xD800 + (v >> 10)));
        appendUnicodeUnit(out, static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
}

} // namespace

std::string RtfWriter::escapeText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() * 2);
    std::size_t pos = 0;
    while (pos < utf8.size())
        appendCharacter(out, nextCodePoint(utf8, pos));
    return out;
}

std::string RtfWriter::toRtf(const ReportDocument &document)
{
    std::string out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\\deftab720"
                      "{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset204 Courier New;}}\r\n";
    // In the document's information, which word processors keep and never show as text.
    if (!document.key().sha256.empty())
        out += "{\\info{\\doccomm " + escapeText(document.key().text()) + "}}\r\n";
    // A word processor left to itself lays out on its own paper (Letter, 1-inch margins
    // in LibreOffice: 78 characters), which would break the lines laid out for A4.
    if (document.page() == ReportPage::A4Margins20)
        out += "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\r\n";
    out += "\\viewkind4\\uc1\\pard\\f0\\fs20";
    // Paragraph marks between the lines only: a mark after the last line would give
    // word processors an empty paragraph more than the report has.
    bool first = true;
    bool keep = false;
    for (const ReportLine &line : document.lines()) {
        if (!first)
            out += "\\par\r\n";
        first = false;
        // A paragraph property: \\pard ends it, and no other is set.
        if (line.keepWithNext != keep)
            out += line.keepWithNext ? "\\keepn " : "\\pard ";
        keep = line.keepWithNext;
        out += line.bold ? "\\b " : "\\b0 ";
        out += escapeText(line.text);
    }
    out += "\r\n}\r\n";
    return out;
}

void RtfWriter::save(const ReportDocument &document, const std::filesystem::path &path)
{
    WriteFileReplacing(path, toRtf(document));
}

} // namespace ostrevik
