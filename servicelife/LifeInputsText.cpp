/*
 * Turns a long-term summary into one line of space-separated whole numbers and back. The line
 * carries no labels, so FormatLifeInputs and ParseLifeInputs must walk the fields in the same
 * order; a field moved in one has to move in the other. While parsing, a malformed number does not
 * stop the walk: Fields remembers the fault, and the check at the end discards the whole summary.
 */
#include "LifeInputsText.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>

namespace ostrevik
{

namespace
{

void Append(std::string &text, std::uint64_t value)
{
    if (!text.empty())
        text += ' ';
    text += std::to_string(value);
}

void AppendFloat(std::string &text, const std::optional<float> &value)
{
    // The bits are written as an integer, so no decimal rounding creeps in: 1.0 goes out as
    // 1065353216 and comes back identical.
    if (value) {
        Append(text, std::bit_cast<std::uint32_t>(*value));
    } else {
        text += text.empty() ? "-" : " -";
    }
}

// Takes the fields of the line one at a time; any fault leaves it failed.
class Fields
{
public:
    explicit Fields(std::string_view text) : m_text(text) {}

    template <typename T> T number()
    {
        const std::string_view field = next();
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        // The end check refuses a field such as "12x", and the range check must come before the
        // narrowing cast: 70000 read as a 16-bit count would otherwise pass as 4464.
        if (field.empty() || error != std::errc() || end != field.data() + field.size() ||
            value > std::numeric_limits<T>::max())
            m_failed = true;
        return static_cast<T>(value);
    }
    std::optional<float> floating()
    {
        if (m_text.substr(0, 1) == "-") {
            next();
            return std::nullopt;
        }
        return std::bit_cast<float>(number<std::uint32_t>());
    }
    // An empty rest is not enough to be done: after "5 " nothing is left, yet one more field is
    // due, so a trailing space fails the line.
    bool done() const { return !m_failed && m_text.empty() && m_consumedLast; }
    bool empty() const { return m_consumedLast; }

private:
    std::string_view next()
    {
        if (m_consumedLast) {
            m_failed = true;
            return {};
        }
        const std::size_t space = m_text.find(' ');
        const std::string_view field = m_text.substr(0, space);
        if (space == std::string_view::npos) {
            m_text = {};
            m_consumedLast = true;
        } else {
            m_text.remove_prefix(space + 1);
        }
        return field;
    }

    // A view, not a copy: the caller's text must outlive this object.
    std::string_view m_text;
    bool m_failed = false;
    bool m_consumedLast = false;
};

} // namespace

std::string FormatLifeInputs(const LongTermSummary &summary)
{
    std::string text;
    Append(text, summary.MotorMinutes);
    for (const WinchSummary &w : summary.winch) {
        for (const std::uint16_t count : w.CycleCount)
            Append(text, count);
        Append(text, w.TotalCycles);
        AppendFloat(text, w.CharacteristicNumber);
        AppendFloat(text, w.Kp);
        AppendFloat(text, w.Km);
        for (const std::uint32_t minutes : w.LoadMinutes)
            Append(text, minutes);
        Append(text, w.TotalLoadMinutes);
        Append(text, w.NominalCapacity);
    }
    // The calibrations come last, so that a line kept before they were still reads.
    for (const WinchSummary &w : summary.winch) {
        // Nine numbers go out per winch even without a calibration, because the parser takes
        // either all eighteen or none.
        for (const std::uint16_t value : w.Calibration.value_or(std::array<std::uint16_t, 9>{}))
            Append(text, value);
    }
    return text;
}

std::optional<LongTermSummary> ParseLifeInputs(std::string_view text)
{
    Fields fields(text);
    LongTermSummary summary;
    summary.MotorMinutes = fields.number<std::uint32_t>();
    for (WinchSummary &w : summary.winch) {
        for (std::uint16_t &count : w.CycleCount)
            count = fields.number<std::uint16_t>();
        w.TotalCycles = fields.number<std::uint32_t>();
        const std::optional<float> characteristic = fields.floating();
        // Kp and Km may be missing, but the characteristic number may not: a "-" here rejects the
        // line at once.
        if (!characteristic)
            return std::nullopt;
        w.CharacteristicNumber = *characteristic;
        w.Kp = fields.floating();
        w.Km = fields.floating();
        for (std::uint32_t &minutes : w.LoadMinutes)
            minutes = fields.number<std::uint32_t>();
        w.TotalLoadMinutes = fields.number<std::uint32_t>();
        w.NominalCapacity = fields.number<std::uint16_t>();
    }
    // An older line ends after winch 2's capacity and leaves both calibrations unset. A line cut
    // short before that also skips this block, but its fault is already recorded.
    if (!fields.empty()) {
        for (WinchSummary &w : summary.winch) {
            w.Calibration.emplace();
            for (std::uint16_t &value : *w.Calibration)
                value = fields.number<std::uint16_t>();
        }
    }
    if (!fields.done())
        return std::nullopt;
    return summary;
}

} // namespace ostrevik
