/*
 * Turns a report's key into a one-line note and back, and collects the report's lines.
 * ReportKey::text() and ReportKey::parse() both go through VisitFields(), so a field listed there
 * is written and read under the same name. The document stamps each line with the bold and
 * keep-with-next settings in force when it is appended.
 */
#include "ReportDocument.h"

#include <algorithm>
#include <charconv>
#include <type_traits>
#include <utility>

namespace ostrevik
{

namespace
{

constexpr std::string_view kNote = "ostrevik-key";

// The fields in the order they are written, each with its member.
template <typename Key, typename Visit> void VisitFields(Key &key, Visit visit)
{
    // These names are the stored format: under a changed name, a field in notes already written
    // would be passed over as unknown.
    visit("sha256", key.sha256);
    visit("add", key.addEntry);
    visit("report", key.report);
    visit("blocks", key.blocks);
    visit("readout", key.readout);
    visit("readout-origin", key.readoutOrigin);
    visit("design", key.design);
    visit("design-origin", key.designOrigin);
    visit("earlier", key.earlier);
    visit("decimal", key.decimal);
}

// A value with a space, quote or backslash is quoted, as a bare one ends at the first space: a "b"
// becomes "a \"b\"".
std::string Quoted(const std::string &value)
{
    if (!value.empty() && value.find_first_of(" \"\\") == std::string::npos)
        return value;
    std::string out = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// The next value at the front of `text`, taken off it; none for an unclosed quote.
std::optional<std::string> TakeValue(std::string_view &text)
{
    std::string value;
    if (!text.starts_with('"')) {
        // The space that ends a bare value is left in the text, since parse() needs it to see that
        // another field follows.
        const std::size_t end = std::min(text.find(' '), text.size());
        value = text.substr(0, end);
        text.remove_prefix(end);
        return value;
    }
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '"') {
            text.remove_prefix(i + 1);
            return value;
        }
        // Undoes Quoted(): the character after a backslash is taken as it is, so an escaped quote
        // does not end the value.
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        value += text[i];
    }
    return std::nullopt;
}

} // namespace

// Empty strings and numbers not above zero are left out; parse() then leaves those members at
// their defaults.
std::string ReportKey::text() const
{
    std::string out(kNote);
    const auto field = [&out](std::string_view name, const std::string &value) {
        out.append(" ").append(name).append("=").append(value);
    };
    VisitFields(*this, [&field](std::string_view name, const auto &value) {
        // Decided at compile time, because the lambda is built for strings and for numbers and
        // neither branch would compile for the other.
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
            if (!value.empty())
                field(name, Quoted(value));
        } else if (value > 0) {
            field(name, std::to_string(value));
        }
    });
    return out;
}

std::optional<ReportKey> ReportKey::parse(std::string_view text)
{
    if (!text.starts_with(kNote))
        return std::nullopt;
    text.remove_prefix(kNote.size());
    ReportKey key;
    // Each field starts with one space. Anything else ends the loop and is refused below as text
    // left over.
    while (text.starts_with(' ')) {
        text.remove_prefix(1);
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view name = text.substr(0, equals);
        text.remove_prefix(equals + 1);
        const std::optional<std::string> value = TakeValue(text);
        if (!value)
            return std::nullopt;
        bool known = false;
        bool good = true;
        VisitFields(key, [&](std::string_view field, auto &member) {
            if (field != name)
                return;
            known = true;
            if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::string>) {
                member = *value;
            } else {
                const auto [end, error] =
                    std::from_chars(value->data(), value->data() + value->size(), member);
                // The whole value must be a number: "12x" stops at the x and is refused, as is an
                // empty value.
                good = error == std::errc() && end == value->data() + value->size();
            }
        });
        // A field a later program adds is passed over; a number that is none is not.
        if (known && !good)
            return std::nullopt;
    }
    // A key without sha256 is refused, so the note text() makes of such a key does not read back.
    if (!text.empty() || key.sha256.empty())
        return std::nullopt;
    return key;
}

// Resets the line settings too, or the next report would start in the bold of the last.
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

// The empty lines carry the current settings as well; a count of zero or less adds none.
void ReportDocument::appendEmptyLines(int count)
{
    for (int i = 0; i < count; ++i)
        appendLine({});
}

} // namespace ostrevik
