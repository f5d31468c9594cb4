/*
 * Turns a crane's design data into equivalent cycles or hours, and into one line of text and back.
 * A choice passes Valid before its numbers are used; a pair of classes becomes the product of two
 * upper ends, and a group is resolved by running that same calculation over its cells. The
 * formatter and the parser of the whole line must agree on keys, order and the form of each part,
 * or lines already kept stop reading. Nothing here holds changeable state, and text that cannot be
 * used gives an empty optional.
 */
#include "DesignClassification.h"

#include "DutyClassification.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

namespace ostrevik
{

namespace
{

// Upper ends of the spectrum classes 1..4. The classification leaves the top class open
// above 0.5; its design end is the full load, 1.
constexpr long double kSpectrumUpperEnd[] = {0.125L, 0.25L, 0.5L, 1.0L};

// The letters one subject is written and parsed with. Both directions take them from LettersOf, so
// a mechanism's "M5" is refused when it is parsed for the crane.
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
    // Class 9 passes Valid but has no upper end, so it must leave here before the tables are
    // indexed.
    if (useClass < 0 || useClass > 8)
        return std::nullopt;
    const auto index = static_cast<std::size_t>(useClass);
    if (subject == DesignSubject::Crane)
        return static_cast<long double>(kCycleBounds[index]);
    // This table is in minutes, while a mechanism's design is in hours.
    return static_cast<long double>(kMinuteBounds[index]) / 60.0L;
}

std::uint32_t MaxDirect(DesignSubject subject)
{
    return subject == DesignSubject::Crane ? kMaxDesignCycles : kMaxDesignHours;
}

// The range check behind both DesignValue and ParseDesignChoice; fields that do not belong to the
// kind are ignored. Class of use 9 counts as valid, so "C9/Q1" is read and kept although
// DesignValue gives nothing for it.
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

// Takes exactly the letter and one digit. The digit's range is left to Valid: "A9" gives 9 here
// and is refused there.
std::optional<int> DigitAfter(std::string_view text, char letter)
{
    if (text.size() != 2 || text[0] != letter || text[1] < '0' || text[1] > '9')
        return std::nullopt;
    return text[1] - '0';
}

} // namespace

// Tries all 40 pairs of classes. A number that matches no pair gives an empty list, and
// DesignValue then finds no largest product and returns nothing.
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

std::vector<DesignChoice> DesignCells(const DesignChoice &choice, DesignSubject subject)
{
    // Asking for the value first sorts out invalid choices and groups with an open cell, so the
    // code below only sees choices that have a value.
    const std::optional<long double> value = DesignValue(choice, subject);
    if (!value || choice.kind == DesignKind::Direct)
        return {};
    if (choice.kind == DesignKind::Classes)
        return {choice};
    std::vector<DesignChoice> cells;
    for (const DesignChoice &cell : GroupCells(choice.group)) {
        // Exact comparison works because the group's value was picked from these same products;
        // several cells may share it.
        if (DesignValue(cell, subject) == value)
            cells.push_back(cell);
    }
    return cells;
}

// A group calls this again for each of its cells as a pair of classes, so the recursion is one
// level deep.
std::optional<long double> DesignValue(const DesignChoice &choice, DesignSubject subject)
{
    // Also guards the spectrum table below: a spectrum class of 0 would index it at -1.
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
        // Spectrum classes start at 1 and the table at 0: class 2 reads entry 1, 0.25, so the
        // design value is a quarter of the upper end of use.
        return *use * kSpectrumUpperEnd[choice.spectrumClass - 1];
    }
    case DesignKind::Direct:
        return static_cast<long double>(choice.value);
    }
    return std::nullopt;
}

// Checks no ranges: each class or group is written as one character counted from '0', which is a
// digit only for 0 to 9.
std::string DesignChoiceText(const DesignChoice &choice, DesignSubject subject)
{
    const Letters l = LettersOf(subject);
    switch (choice.kind) {
    case DesignKind::None:
        return {};
    case DesignKind::Group:
        // The braces matter: with parentheses the letter would be taken as a repeat count for the
        // digit.
        return std::string{l.group, static_cast<char>('0' + choice.group)};
    case DesignKind::Classes:
        return std::string{l.use, static_cast<char>('0' + choice.useClass), '/', l.spectrum,
                           static_cast<char>('0' + choice.spectrumClass)};
    case DesignKind::Direct:
        return std::to_string(choice.value);
    }
    return {};
}

// Tries a group, then a pair, then a plain number. A five-digit number such as "12500" still
// reaches the last branch, as its third character is not a slash.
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
        // Stopping short of the end means trailing characters, as in "125t"; a number too large
        // for 32 bits comes back as an error code.
        if (ec != std::errc{} || ptr != end)
            return std::nullopt;
        choice = DesignChoice::ofValue(value);
    }
    if (!Valid(choice, subject))
        return std::nullopt;
    return choice;
}

int CalendarYears(CraneKind kind)
{
    switch (kind) {
    case CraneKind::Tower:
    case CraneKind::Loader:
    case CraneKind::Mobile:
        return 10;
    case CraneKind::Other:
        return 20;
    case CraneKind::Unknown:
        break;
    }
    return 0;
}

namespace
{

// Serves ParseCraneKind and FormatDesignClassification alike. Unknown has no entry, so no kind is
// written for it and no word reads as it.
constexpr std::array<std::pair<CraneKind, std::string_view>, 4> kKindNames{{
    {CraneKind::Tower, "tower"},
    {CraneKind::Loader, "loader"},
    {CraneKind::Mobile, "mobile"},
    {CraneKind::Other, "other"},
}};

// Writes both decimals, which ParsePriorFactor requires: 105 gives "1", "." and "0" before "5", so
// "1.05".
std::string FactorText(int hundredths)
{
    const std::string cents = std::to_string(hundredths % 100);
    return std::to_string(hundredths / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
}

// The padding keeps the dashes of a four-digit year at positions 4 and 7, where ParseIsoDay looks
// for them.
std::string DayText(const std::chrono::year_month_day &day)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

// Accepts 0 and leading zeros, so "06" is 6, as months and days need. Signs, blanks and trailing
// characters are refused.
std::optional<std::uint32_t> WholeNumber(std::string_view text, std::uint32_t top)
{
    std::uint32_t value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end || value > top)
        return std::nullopt;
    return value;
}

} // namespace

// Cuts one number off the front per pass: "1200/0/350" gives 1200 cycles, then 0 and 350 hours.
// The last pass takes all that remains, so a third slash makes its number invalid. The factor
// stays at its default of 100.
std::optional<PriorDuty> ParsePriorDuty(std::string_view text)
{
    PriorDuty prior;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t end = i < 2 ? text.find('/') : text.size();
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::optional<std::uint32_t> value =
            WholeNumber(text.substr(0, end), i == 0 ? kMaxDesignCycles : kMaxDesignHours);
        if (!value)
            return std::nullopt;
        (i == 0 ? prior.craneCycles : prior.mechanismHours[i - 1]) = *value;
        text.remove_prefix(i < 2 ? end + 1 : end);
    }
    if (!prior.given())
        return std::nullopt;
    return prior;
}

// Works in whole hundredths to avoid rounding: "1.25" is 1 * 100 + 25 = 125. The fixed length
// refuses "1.5".
std::optional<int> ParsePriorFactor(std::string_view text)
{
    if (text.size() != 4 || text[1] != '.')
        return std::nullopt;
    const std::optional<std::uint32_t> whole = WholeNumber(text.substr(0, 1), 9);
    const std::optional<std::uint32_t> cents = WholeNumber(text.substr(2), 99);
    if (!whole || !cents)
        return std::nullopt;
    const int value = static_cast<int>(*whole * 100 + *cents);
    if (value < kMinPriorFactor || value > kMaxPriorFactor)
        return std::nullopt;
    return value;
}

std::optional<std::chrono::year_month_day> ParseIsoDay(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const std::optional<std::uint32_t> y = WholeNumber(text.substr(0, 4), 9999);
    const std::optional<std::uint32_t> m = WholeNumber(text.substr(5, 2), 12);
    const std::optional<std::uint32_t> d = WholeNumber(text.substr(8, 2), 31);
    if (!y || !m || !d)
        return std::nullopt;
    const std::chrono::year_month_day day{std::chrono::year{static_cast<int>(*y)},
                                          std::chrono::month{*m}, std::chrono::day{*d}};
    // The limits above let 31 February and month 0 through; ok() refuses them.
    if (!day.ok() || *y < 1900)
        return std::nullopt;
    return day;
}

std::optional<CraneKind> ParseCraneKind(std::string_view text)
{
    for (const auto &[kind, name] : kKindNames) {
        if (name == text)
            return kind;
    }
    return std::nullopt;
}

// The first three keys are written even when their choice is empty, because the parser insists on
// them.
std::string FormatDesignClassification(const DesignClassification &design)
{
    std::string text =
        "crane=" + DesignChoiceText(design.crane, DesignSubject::Crane) +
        ";winch1=" + DesignChoiceText(design.mechanism[0], DesignSubject::Mechanism) +
        ";winch2=" + DesignChoiceText(design.mechanism[1], DesignSubject::Mechanism);
    if (design.craneCapacity != 0)
        text += ";capacity=" + std::to_string(design.craneCapacity);
    // The factor is written only together with a duty, since the parser refuses f1 without one.
    if (design.prior.given())
        text += ";prior=" + std::to_string(design.prior.craneCycles) + "/" +
                std::to_string(design.prior.mechanismHours[0]) + "/" +
                std::to_string(design.prior.mechanismHours[1]) +
                ";f1=" + FactorText(design.prior.factorHundredths);
    if (design.manufactured)
        text += ";made=" + DayText(*design.manufactured);
    for (const auto &[kind, name] : kKindNames) {
        if (kind == design.kind)
            text += ";kind=" + std::string(name);
    }
    return text;
}

std::optional<std::uint32_t> ParseCraneCapacity(std::string_view text)
{
    std::uint32_t value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // 0 is refused because in craneCapacity it stands for a capacity not given.
    if (ec != std::errc{} || ptr != end || value < 1 || value > kMaxCraneCapacity)
        return std::nullopt;
    return value;
}

// Reads the three required keys in fixed order, then walks the optional parts. An unknown key, a
// repeated or misplaced part or a bad value refuses the whole line, so a half-read design is never
// returned.
std::optional<DesignClassification> ParseDesignClassification(std::string_view text)
{
    static constexpr std::string_view kKeys[] = {"crane=", "winch1=", "winch2="};
    DesignClassification design;
    for (std::size_t i = 0; i < 3; ++i) {
        if (text.substr(0, kKeys[i].size()) != kKeys[i])
            return std::nullopt;
        text.remove_prefix(kKeys[i].size());
        // The last choice may end the line, so a missing semicolon is clamped to the text's
        // length.
        const std::size_t end = i < 2 ? text.find(';') : std::min(text.find(';'), text.size());
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::optional<DesignChoice> choice = ParseDesignChoice(
            text.substr(0, end), i == 0 ? DesignSubject::Crane : DesignSubject::Mechanism);
        if (!choice)
            return std::nullopt;
        (i == 0 ? design.crane : design.mechanism[i - 1]) = *choice;
        // After winch 2 the semicolon stays, because each optional key begins with one.
        text.remove_prefix(i < 2 ? end + 1 : end);
    }
    // The optional parts, each once and in the order they are written.
    enum Part { Capacity, Prior, Factor, Made, Kind, End };
    static constexpr std::string_view kParts[] = {
        ";capacity=", ";prior=", ";f1=", ";made=", ";kind="};
    // The earliest part still allowed. It only moves forward, so after ";made=" a second ";made="
    // or a late ";capacity=" matches nothing and part reaches End.
    int next = Capacity;
    while (!text.empty()) {
        int part = next;
        while (part < End && text.substr(0, kParts[part].size()) != kParts[part])
            ++part;
        // f1 belongs to the prior duty and comes only right after it; without it the prior
        // duty counts at 1.00, as when the dump tool is given --prior alone.
        if (part == End || (part == Factor && next != Factor))
            return std::nullopt;
        text.remove_prefix(kParts[part].size());
        // With no further semicolon the value is the rest of the line.
        const std::string_view value = text.substr(0, text.find(';'));
        text.remove_prefix(value.size());
        bool good = false;
        switch (part) {
        case Capacity:
            if (const std::optional<std::uint32_t> capacity = ParseCraneCapacity(value)) {
                design.craneCapacity = *capacity;
                good = true;
            }
            break;
        case Prior:
            if (const std::optional<PriorDuty> prior = ParsePriorDuty(value)) {
                design.prior = *prior;
                good = true;
            }
            break;
        case Factor:
            if (const std::optional<int> factor = ParsePriorFactor(value)) {
                design.prior.factorHundredths = *factor;
                good = true;
            }
            break;
        case Made:
            design.manufactured = ParseIsoDay(value);
            good = design.manufactured.has_value();
            break;
        case Kind:
            if (const std::optional<CraneKind> kind = ParseCraneKind(value)) {
                design.kind = *kind;
                good = true;
            }
            break;
        case End:
            break;
        }
        if (!good)
            return std::nullopt;
        next = part == Prior ? Factor : part + 1;
    }
    return design;
}

} // namespace ostrevik
