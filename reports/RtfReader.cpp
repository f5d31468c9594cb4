/*
 * Turns the RTF text of a saved report back into a ReportDocument by matching, in order, the
 * literal pieces RtfWriter::toRtf puts out. The reading cuts each piece off the front of one
 * string_view with take, and readText undoes the escapes in the key's note and in each paragraph.
 * The info and page pieces may be absent; another mismatch ends the reading with no document. The
 * constants must stay byte for byte those of toRtf.
 */
#include "RtfReader.h"

#include "AppendUtf8.h"
#include "Cp1251.h"

#include <charconv>
#include <optional>
#include <string>

namespace ostrevik
{

namespace
{

constexpr std::string_view kHead =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\\deftab720"
    "{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset204 Courier New;}}\r\n";
constexpr std::string_view kInfo = "{\\info{\\doccomm ";
// A4 in twips, 1440 to the inch: 11906 by 16838 is 210 by 297 mm, and 1134 is 20 mm.
constexpr std::string_view kPage =
    "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\r\n";
constexpr std::string_view kBody = "\\viewkind4\\uc1\\pard\\f0\\fs20";
constexpr std::string_view kParagraph = "\\par\r\n";
constexpr std::string_view kEnd = "\r\n}\r\n";

// Cuts the prefix off the front; without a match rtf stays as it was, so the caller can try the
// next alternative.
bool take(std::string_view &rtf, std::string_view prefix)
{
    if (!rtf.starts_with(prefix))
        return false;
    rtf.remove_prefix(prefix.size());
    return true;
}

// Lower case only, as RtfWriter writes its hex bytes; -1 for other characters.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The paragraph's text up to its mark, the escapes RtfWriter::escapeText makes undone.
std::optional<std::string> readText(std::string_view text)
{
    std::string out;
    char16_t high = 0;
    while (!text.empty()) {
        if (text.front() != '\\') {
            out += text.front();
            text.remove_prefix(1);
        } else if (take(text, "\\tab ")) {
            out += '\t';
        } else if (take(text, "\\'")) {
            if (text.size() < 2 || hexDigit(text[0]) < 0 || hexDigit(text[1]) < 0)
                return std::nullopt;
            AppendUtf8(out, Cp1251CodePoint(static_cast<std::uint8_t>(hexDigit(text[0]) * 16 +
                                                                      hexDigit(text[1]))));
            text.remove_prefix(2);
        } else if (take(text, "\\u")) {
            // The writer puts out signed 16-bit numbers: U+1F600 comes as -10179 and -8704, which
            // the cast below turns into 0xD83D and 0xDE00.
            int value = 0;
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), value);
            if (error != std::errc() || end == text.data() + text.size() || *end != '?')
                return std::nullopt;
            text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
            const auto unit = static_cast<char16_t>(value);
            if (unit >= 0xD800 && unit < 0xDC00) {
                // Half a character, held for the low half in the next escape; continue skips the
                // reset of high at the loop's end.
                high = unit;
                continue;
            }
            if (unit >= 0xDC00 && unit < 0xE000 && high != 0)
                AppendUtf8(out, 0x10000 + ((char32_t(high) - 0xD800) << 10) + (unit - 0xDC00));
            else
                AppendUtf8(out, unit);
        } else if (text.size() >= 2 && (text[1] == '\\' || text[1] == '{' || text[1] == '}')) {
            out += text[1];
            text.remove_prefix(2);
        } else {
            return std::nullopt;
        }
        high = 0;
    }
    return out;
}

} // namespace

std::optional<ReportDocument> RtfReader::read(std::string_view rtf)
{
    ReportDocument document;
    if (!take(rtf, kHead))
        return std::nullopt;
    ReportKey key;
    if (take(rtf, kInfo)) {
        // The note cannot hold this mark itself: the writer escapes its braces and turns its line
        // breaks into spaces.
        const std::size_t end = rtf.find("}}\r\n");
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::optional<std::string> note = readText(rtf.substr(0, end));
        const std::optional<ReportKey> named = note ? ReportKey::parse(*note) : std::nullopt;
        if (!named)
            return std::nullopt;
        key = *named;
        rtf.remove_prefix(end + 4);
    }
    const bool page = take(rtf, kPage);
    if (!take(rtf, kBody) || !rtf.ends_with(kEnd))
        return std::nullopt;
    rtf.remove_suffix(kEnd.size());
    // Carried from paragraph to paragraph, since the writer marks keep-with-next only where it
    // changes; bold is marked on each line.
    bool keep = false;
    while (true) {
        const std::size_t mark = rtf.find(kParagraph);
        // The last line has no mark after it: substr then takes the whole rest, and the loop ends
        // below.
        std::string_view paragraph = rtf.substr(0, mark);
        if (take(paragraph, "\\keepn "))
            keep = true;
        else if (take(paragraph, "\\pard "))
            keep = false;
        bool bold = false;
        if (take(paragraph, "\\b "))
            bold = true;
        else if (!take(paragraph, "\\b0 "))
            return std::nullopt;
        std::optional<std::string> text = readText(paragraph);
        if (!text)
            return std::nullopt;
        document.setBold(bold);
        document.setKeepWithNext(keep);
        document.appendLine(std::move(*text));
        if (mark == std::string_view::npos)
            break;
        rtf.remove_prefix(mark + kParagraph.size());
    }
    document.setBold(false);
    document.setKeepWithNext(false);
    if (page)
        document.setPage(ReportPage::A4Margins20);
    document.setKey(std::move(key));
    return document;
}

} // namespace ostrevik
