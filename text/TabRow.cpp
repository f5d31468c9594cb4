/*
 * Writes tab-separated rows in which a field's content cannot add a column or a line. The
 * overloads for strings and braced lists only make views and pass them to the span-of-views
 * overload, which escapes each field and writes the raw tabs and line end itself. Escaping walks
 * the text one UTF-8 sequence at a time.
 */
#include "TabRow.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace ostrevik
{

namespace
{

// Emits the highest nibble first, zero-padded: 0x85 with 4 digits gives 0085. Bits above the given
// digits are dropped.
void AppendHex(std::string &out, const char *prefix, std::uint32_t value, int digits)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    out += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xf];
}

// The length of the well-formed UTF-8 sequence at the start of text and its code point,
// or 0 for a byte that begins none.
std::size_t Utf8Sequence(std::string_view text, std::uint32_t &codePoint)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // Needs a non-empty text, which the loop in EscapeText ensures.
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    // 0xc0 and 0xc1 could only begin overlong forms, and 0x80 to 0xbf are continuation bytes.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, codePoint = lead & 0x1f, minimum = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, codePoint = lead & 0x0f, minimum = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3f);
    }
    const bool surrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
    // Rejects overlong forms: e0 80 af decodes to 0x2f, below the minimum of 0x800.
    if (codePoint < minimum || codePoint > 0x10ffff || surrogate)
        return 0;
    return length;
}

} // namespace

std::string EscapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto c = static_cast<std::uint8_t>(text.front());
        if (c < 0x80) {
            if (c == '\t')
                out += "\\t";
            else if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\\')
                out += "\\\\";
            else if (c < 0x20 || c == 0x7f)
                AppendHex(out, "\\x", c, 2);
            else
                out += static_cast<char>(c);
            text.remove_prefix(1);
            continue;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = Utf8Sequence(text, codePoint);
        if (length == 0) {
            AppendHex(out, "\\x", c, 2);
            // Skips just one byte, so a valid character after a broken sequence survives: byte e2
            // followed by A gives \xe2A.
            text.remove_prefix(1);
            continue;
        }
        // C1 controls reach a terminal as commands; the line separators end a line for some
        // readers.
        if (codePoint <= 0x9f || codePoint == 0x2028 || codePoint == 0x2029) {
            // Four digits suffice, as the largest value reaching this is 0x2029.
            AppendHex(out, "\\u{", codePoint, 4);
            out += '}';
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

void WriteTabRow(std::ostream &out, std::span<const std::string> fields)
{
    // The views borrow the caller's strings, which outlive this call.
    std::vector<std::string_view> views(fields.begin(), fields.end());
    WriteTabRow(out, std::span<const std::string_view>(views));
}

void WriteTabRow(std::ostream &out, std::initializer_list<std::string_view> fields)
{
    WriteTabRow(out, std::span<const std::string_view>(fields.begin(), fields.size()));
}

void WriteTabRow(std::ostream &out, std::span<const std::string_view> fields)
{
    // A flag, not a test for output so far, keeps the tab after an empty first field.
    bool first = true;
    for (std::string_view field : fields) {
        if (!first)
            out << '\t';
        out << EscapeText(field);
        first = false;
    }
    out << '\n';
}

} // namespace ostrevik
