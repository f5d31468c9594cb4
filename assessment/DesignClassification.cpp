/*
 * Converts the design classification of a crane and its two winches to and from text, and works
 * out the amount of use a design choice allows. A whole line of text is split into parts, and each
 * part is parsed and checked on its own. DesignValue resolves a choice to a number: a direct value
 * stands as it is, a pair of classes is the product of two upper ends, and a group takes the
 * largest product among its cells. The subject selects the letters, bounds and limit, counting
 * cycles for the crane and hours for a mechanism. No state is kept between calls.
 */
#include "DesignClassification.h"

#include "DutyClassification.h"

#include <algorithm>
#include <charconv>

namespace ostrevik
{

namespace
{

// Upper ends of the spectrum classes 1..4. The classification leaves the top class open
// above 0.5; its design end is the full load, 1.
constexpr long double kSpectrumUpperEnd[] = {0.125L, 0.25L, 0.5L, 1.0L};

struct Letters {
    char group;
    char use;
    char spectrum;
};

Letters LettersOf(DesignSubject subject)
{
    return subject == DesignSubject::Crane ? Letters{'A', 'C', 'Q'} : Letters{'M', 'T', 'L'};
}

// The upper end of a class of use, in cycles or hours; none for the open top class.
std::optional<long double> UseUpperEnd(int useClass, DesignSubject subject)
{
    // Class 9 passes Valid but has no bound here, so a choice that uses it ends up without a
    // design value.
    if (useClass < 0 || useClass > 8)
        return std::nullopt;
    const auto index = static_cast<std::size_t>(useClass);
    if (subject == DesignSubject::Crane)
        return static_cast<long double>(kCycleBounds[index]);
    // The mechanism bounds are held in minutes while design values are in hours; dividing in long
    // double keeps fractions of an hour.
    return static_cast<long double>(kMinuteBounds[index]) / 60.0L;
}

std::uint32_t MaxDirect(DesignSubject subject)
{
    return subject == DesignSubject::Crane ? kMaxDesignCycles : kMaxDesignHours;
}

// Parsing and DesignValue both rely on this check, so the ranges here also guard the array
// indexing further down. A direct value of 0 is refused, and a kind outside the enumeration falls
// through to false.
bool Valid(const DesignChoice &c, DesignSubject subject)
{
    switch (c.kind) {
    case DesignKind::None:
        return true;
    case DesignKind::Group:
        return c.group >= 1 && c.group <= 8;
    case DesignKind::Classes:
        return c.useClass >= 0 && c.useClass <= 9 && c.spectrumClass >= 1 && c.spectrumClass <= 4;
    case DesignKind::Direct:
        return c.value >= 1 && c.value <= MaxDirect(subject);
    }
    return false;
}

// Exactly one letter and one digit: with 'A', "A5" gives 5, while "A10" and "a5" give nothing. The
// range of the digit is left to Valid, so "A0" gets through here and is refused there.
std::optional<int> DigitAfter(std::string_view text, char letter)
{
    if (text.size() != 2 || text[0] != letter || text[1] < '0' || text[1] > '9')
        return std::nullopt;
    return text[1] - '0';
}

} // namespace

// Searches all 40 pairs of classes instead of keeping a reverse table, so it follows GroupOfCell
// by itself. A group that no pair maps to gives an empty list.
std::vector<DesignChoice> GroupCells(int group)
{
    std::vector<DesignChoice> cells;
    for (int spectrum = 1; spectrum <= 4; ++spectrum) {
        for (int use = 0; use <= 9; ++use) {
            if (GroupOfCell(use, spectrum) == group)
                cells.push_back(DesignChoice::ofClasses(use, spectrum));
        }
    }
    return cells;
}

// The cells that determine the choice's design value: the pair itself for classes, and for a group
// those cells that reach its largest product. The list is empty for a direct value and wherever
// DesignValue has no result.
std::vector<DesignChoice> DesignCells(const DesignChoice &choice, DesignSubject subject)
{
    const std::optional<long double> value = DesignValue(choice, subject);
    if (!value || choice.kind == DesignKind::Direct)
        return {};
    if (choice.kind == DesignKind::Classes)
        return {choice};
    std::vector<DesignChoice> cells;
    for (const DesignChoice &cell : GroupCells(choice.group)) {
        // Exact comparison of floating-point values works because the group's value is a copy of
        // one cell's result from this same calculation. Several cells may tie.
        if (DesignValue(cell, subject) == value)
            cells.push_back(cell);
    }
    return cells;
}

// For a group this calls itself once per cell, always with a pair of classes, so the recursion is
// one level deep.
std::optional<long double> DesignValue(const DesignChoice &choice, DesignSubject subject)
{
    if (!Valid(choice, subject))
        return std::nullopt;
    switch (choice.kind) {
    case DesignKind::None:
        return std::nullopt;
    case DesignKind::Group: {
        std::optional<long double> largest;
        for (const DesignChoice &cell : GroupCells(choice.group)) {
            const std::optional<long double> value = DesignValue(cell, subject);
            // A cell open at the top leaves the whole group without an upper end.
            if (!value)
                return std::nullopt;
            if (!largest || *value > *largest)
                largest = value;
        }
        return largest;
    }
    case DesignKind::Classes: {
        const std::optional<long double> use = UseUpperEnd(choice.useClass, subject);
        if (!use)
            return std::nullopt;
        // Valid has already held spectrumClass to 1..4, so the index is 0..3: class 2 multiplies
        // the use by 0.25.
        return *use * kSpectrumUpperEnd[choice.spectrumClass - 1];
    }
    case DesignKind::Direct:
        return static_cast<long double>(choice.value);
    }
    return std::nullopt;
}

std::string DesignChoiceText(const DesignChoice &choice, DesignSubject subject)
{
    const Letters l = LettersOf(subject);
    switch (choice.kind) {
    case DesignKind::None:
        return {};
    case DesignKind::Group:
        // The braces build a string of these two characters; parentheses would select the
        // constructor taking a count and a character. Adding to '0' needs a one-digit number,
        // which the ranges in Valid ensure.
        return std::string{l.group, static_cast<char>('0' + choice.group)};
    case DesignKind::Classes:
        return std::string{l.use, static_cast<char>('0' + choice.useClass), '/', l.spectrum,
                           static_cast<char>('0' + choice.spectrumClass)};
    case DesignKind::Direct:
        return std::to_string(choice.value);
    }
    return {};
}

// The shape of the text decides the kind: "A5" is a crane's group, "C4/Q2" its classes, and other
// text must be a whole number. Empty text is accepted and gives a default choice, whereas an empty
// optional means refused.
std::optional<DesignChoice> ParseDesignChoice(std::string_view text, DesignSubject subject)
{
    const Letters l = LettersOf(subject);
    DesignChoice choice;
    if (text.empty())
        return choice;
    if (const std::optional<int> group = DigitAfter(text, l.group)) {
        choice = DesignChoice::ofGroup(*group);
    } else if (text.size() == 5 && text[2] == '/') {
        const std::optional<int> use = DigitAfter(text.substr(0, 2), l.use);
        const std::optional<int> spectrum = DigitAfter(text.substr(3), l.spectrum);
        if (!use || !spectrum)
            return std::nullopt;
        choice = DesignChoice::ofClasses(*use, *spectrum);
    } else {
        std::uint32_t value = 0;
        const char *end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        // Checking ptr against the end refuses trailing characters such as in "12 "; a sign or a
        // number too large for 32 bits is reported through ec.
        if (ec != std::errc{} || ptr != end)
            return std::nullopt;
        choice = DesignChoice::ofValue(value);
    }
    if (!Valid(choice, subject))
        return std::nullopt;
    return choice;
}

// ParseDesignClassification expects this exact order and spelling, so the two must change
// together. A capacity of 0 means none is given and is left out, as the parser refuses an explicit
// 0.
std::string FormatDesignClassification(const DesignClassification &design)
{
    return "crane=" + DesignChoiceText(design.crane, DesignSubject::Crane) +
           ";winch1=" + DesignChoiceText(design.mechanism[0], DesignSubject::Mechanism) +
           ";winch2=" + DesignChoiceText(design.mechanism[1], DesignSubject::Mechanism) +
           (design.craneCapacity != 0 ? ";capacity=" + std::to_string(design.craneCapacity)
                                      : std::string{});
}

std::optional<std::uint32_t> ParseCraneCapacity(std::string_view text)
{
    std::uint32_t value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < 1 || value > kMaxCraneCapacity)
        return std::nullopt;
    return value;
}

std::optional<DesignClassification> ParseDesignClassification(std::string_view text)
{
    static constexpr std::string_view kKeys[] = {"crane=", "winch1=", "winch2="};
    DesignClassification design;
    for (std::size_t i = 0; i < 3; ++i) {
        if (text.substr(0, kKeys[i].size()) != kKeys[i])
            return std::nullopt;
        text.remove_prefix(kKeys[i].size());
        // The first two parts must end in a semicolon. The third may run to the end of the text,
        // so std::min replaces npos with the remaining length.
        const std::size_t end = i < 2 ? text.find(';') : std::min(text.find(';'), text.size());
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::optional<DesignChoice> choice = ParseDesignChoice(
            text.substr(0, end), i == 0 ? DesignSubject::Crane : DesignSubject::Mechanism);
        if (!choice)
            return std::nullopt;
        (i == 0 ? design.crane : design.mechanism[i - 1]) = *choice;
        // After winch2 the semicolon stays in place, because the optional tail is matched as
        // ";capacity=" with its separator.
        text.remove_prefix(i < 2 ? end + 1 : end);
    }
    static constexpr std::string_view kCapacity = ";capacity=";
    if (text.empty())
        return design;
    if (text.substr(0, kCapacity.size()) != kCapacity)
        return std::nullopt;
    const std::optional<std::uint32_t> capacity = ParseCraneCapacity(text.substr(kCapacity.size()));
    if (!capacity)
        return std::nullopt;
    design.craneCapacity = *capacity;
    return design;
}

} // namespace ostrevik
