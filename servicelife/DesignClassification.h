#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevik
{

// What the crane's passport says about the design life, in one of three forms: the
// group of the classification, the pair of classes it comes from, or the design value
// itself.
enum class DesignKind { None, Group, Classes, Direct };

// The crane structure is designed for a number of equivalent full-load cycles (groups
// A1..A8, classes C0..C9 with Q1..Q4); a mechanism for a number of equivalent hours under
// full load (groups M1..M8, classes T0..T9 with L1..L4).
enum class DesignSubject { Crane, Mechanism };

struct DesignChoice {
    DesignKind kind = DesignKind::None;
    int group = 0;           // Group: 1..8
    int useClass = 0;        // Classes: 0..9
    int spectrumClass = 0;   // Classes: 1..4
    std::uint32_t value = 0; // Direct: whole cycles (crane) or hours (mechanism), at least 1

    static DesignChoice ofGroup(int group) { return {DesignKind::Group, group, 0, 0, 0}; }
    static DesignChoice ofClasses(int use, int spectrum)
    {
        return {DesignKind::Classes, 0, use, spectrum, 0};
    }
    static DesignChoice ofValue(std::uint32_t value)
    {
        return {DesignKind::Direct, 0, 0, 0, value};
    }

    friend bool operator==(const DesignChoice &, const DesignChoice &) = default;
};

// The duty a crane did before its limiter was fitted, as its records or an estimate give
// it, and the safety factor f1 it is taken with: 1.00 for a history known from the
// records of every shift, up to 1.50 for one only estimated.
struct PriorDuty {
    std::uint32_t craneCycles = 0;                 // equivalent full-load cycles
    std::array<std::uint32_t, 2> mechanismHours{}; // equivalent hours, winch 1 at [0]
    int factorHundredths = 100;                    // f1 x 100, 100..150

    bool given() const
    {
        return craneCycles != 0 || mechanismHours[0] != 0 || mechanismHours[1] != 0;
    }
    friend bool operator==(const PriorDuty &, const PriorDuty &) = default;
};

inline constexpr int kMinPriorFactor = 100;
inline constexpr int kMaxPriorFactor = 150;

// What the calendar rule asks of a crane without a criterion of its maker: a tower crane,
// a loader crane or a mobile crane has its special assessment due within 10 years of its
// manufacture, any other crane within 20.
enum class CraneKind { Unknown, Tower, Loader, Mobile, Other };

// The years from manufacture to the special assessment; 0 for a kind not given.
int CalendarYears(CraneKind kind);

// The design of one crane: its structure, and the hoist mechanism of each winch.
struct DesignClassification {
    DesignChoice crane;
    std::array<DesignChoice, 2> mechanism; // winch 1 at [0]
    // The crane's rated capacity in the unit of the winches' calibration (TM_G_NOM), as the
    // passport gives it; 0 when not given, and the larger winch's capacity stands for it.
    std::uint32_t craneCapacity = 0;
    PriorDuty prior{};
    CraneKind kind = CraneKind::Unknown;
    std::optional<std::chrono::year_month_day> manufactured{};

    friend bool operator==(const DesignClassification &, const DesignClassification &) = default;
};

// The largest direct values taken: beyond them a figure is a typing error, not a design.
inline constexpr std::uint32_t kMaxDesignCycles = 1000000000;
inline constexpr std::uint32_t kMaxDesignHours = 10000000;
// The calibration holds a capacity in 16 bits; a crane's takes the same unit and range.
inline constexpr std::uint32_t kMaxCraneCapacity = 65535;

// The design value: equivalent cycles E_d for the crane, equivalent hours D for a
// mechanism. A pair of classes gives the product of their upper ends; a group the largest
// such product over every cell of the group, so that no crane of the group was designed
// for more. None when nothing is chosen, for the use classes C9 and T9, which have no
// upper end, and so for the groups A8 and M8, which hold them. Every value is a multiple
// of 1/8 and exact.
std::optional<long double> DesignValue(const DesignChoice &choice, DesignSubject subject);

// The cells of group 1..8, as pairs of classes, by spectrum class, then class of use.
std::vector<DesignChoice> GroupCells(int group);
// The pairs of classes whose product the design value is: the pair itself, or the cells
// of a group that reach its largest product; none for a typed value or no value.
std::vector<DesignChoice> DesignCells(const DesignChoice &choice, DesignSubject subject);

// The short text of a choice, which the parser reads back: "A5", "C5/Q2", "125000"
// (crane); "M5", "T5/L2", "1575" (mechanism); empty for none.
std::string DesignChoiceText(const DesignChoice &choice, DesignSubject subject);
// Empty for a text that names no valid choice; an empty text is the choice of none.
std::optional<DesignChoice> ParseDesignChoice(std::string_view text, DesignSubject subject);

// The whole design as one line, "crane=A5;winch1=M5;winch2=T5/L2", to keep with the crane;
// whoever keeps it need not read it. After it, each only when given and in this order:
// ";capacity=N"; ";prior=E/S1/S2;f1=1.25" (the duty before the limiter, whole cycles and
// hours, and its factor, 1.00 when a line written by hand leaves it out); ";made=2008-06-15";
// ";kind=tower" (tower, loader, mobile, other). A line without any of them reads as a crane without
// it, so that the lines kept by earlier versions read as they were written.
std::string FormatDesignClassification(const DesignClassification &design);
std::optional<DesignClassification> ParseDesignClassification(std::string_view text);
// The parts of the line, as typed too: "E/S1/S2" (whole cycles and hours within the
// largest design values, not all 0); f1 "1.25" (1.00 to 1.50, two decimals); a day
// "2008-06-15"; a kind "tower", "loader", "mobile" or "other". Empty for any other text.
std::optional<PriorDuty> ParsePriorDuty(std::string_view text);
std::optional<int> ParsePriorFactor(std::string_view text);
std::optional<std::chrono::year_month_day> ParseIsoDay(std::string_view text);
std::optional<CraneKind> ParseCraneKind(std::string_view text);
// A crane's capacity as typed: a whole number 1 to kMaxCraneCapacity; empty for any other.
std::optional<std::uint32_t> ParseCraneCapacity(std::string_view text);

} // namespace ostrevik
