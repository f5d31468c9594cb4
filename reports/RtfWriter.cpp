#include "RtfWriter.h"

#include "FileReplacement.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ostrevik
{

namespace
{

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Code points of Windows-1251 bytes 0x80 to 0xBF; 0x98 is unassigned. 0xC0 to 0xFF are
// А to я in order.
constexpr std::array<char16_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

std::optional<std::uint8_t> cp1251Byte(char32_t c)
{
    if (c >= 0x0410 && c <= 0x044F) // А to я
        return static_cast<std::uint8_t>(c - 0x0410 + 0xC0);
    for (std::size_t i = 0; i < kCp1251High.size(); ++i) {
        if (kCp1251High[i] == c)
            return static_cast<std::uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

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
    } else if (const std::optional<std::uint8_t> b = cp1251Byte(c)) {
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
        out += "{\\info{\\doccomm " + document.key().text() + "}}\r\n";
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
