#pragma once

#include "DesignClassification.h"
#include "LongTermSummary.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrevik
{

// A share of the design life of 90 % needs watching; 100 % or more ends the design life:
// the crane needs a special assessment before it works on.
enum class LifeMark { Normal, Warning, Exhausted };

// How much of its design life one part of the crane has used: the crane structure by
// equivalent full-load cycles, or the hoist mechanism of a winch by equivalent hours under
// full load. Every figure is whole tenths of its unit (cycles or hours), worked out
// exactly from the recorder's counts; each says how it is rounded.
struct LifeFigure {
    // Used: crane E = the sum over the winches of (G_w / G_crane)^3 x Kp x cycles;
    // mechanism S = Km x hours. Nearest tenth, halves up.
    std::int64_t usedTenths = 0;
    // Design value E_d or D, exact. The figures below that need it are empty without.
    std::optional<std::int64_t> designTenths;
    // Used share in tenths of a percent, nearest, halves up; the mark follows the shown
    // share, so that 89.95 % is shown as 90.0 % and marked.
    std::optional<std::int64_t> shareTenths;
    LifeMark mark = LifeMark::Normal;
    // Design minus used, never below 0; rounded down; 0 once the share is shown exhausted.
    std::optional<std::int64_t> remainingTenths;
    // The rest at the recorded spectrum: work cycles (crane, (E_d - E) x cycles / E) or
    // hours under load (mechanism, (D - S) / Km); rounded down. Empty without work.
    std::optional<std::int64_t> remainingAtSpectrumTenths;
    // Of the used figure, the duty before the limiter x f1, nearest tenth; 0 without.
    std::int64_t priorTenths = 0;
    // Share used per year between the end of the installation month and the readout (a
    // year of 365.25 days), by the limiter's own counts, in tenths of a percent, nearest,
    // halves up.
    std::optional<std::int64_t> rateTenths;
    // The same between the earlier readout of the crane and this one; empty without one.
    std::optional<std::int64_t> sinceEarlierRateTenths;
    // The forecast takes the higher of the two rates: true when that is the rate since the
    // earlier readout.
    bool forecastSinceEarlier = false;
    // The month in which the share reaches 100 % at the forecasting rate: the day the end
    // of the installation month + elapsed x (design - prior) / used, or the readout + the
    // rest over the rate since the earlier readout; rounded down.
    std::optional<std::chrono::year_month> exhaustion;
    // That day is not after the readout: the design life ran out before it.
    bool exhaustionPast = false;
    // The 100 % mark lies more than 100 years after the readout.
    bool beyondCentury = false;
    // Less than a year of duty behind the rate and the forecast.
    bool shortRecord = false;
    // Why there is no forecast; empty when there is one.
    std::string noForecast;
    // What limits the figures: a counter at its top, counts the key cannot hold true.
    std::vector<std::string> notes;

    friend bool operator==(const LifeFigure &, const LifeFigure &) = default;
};

// One winch's part in the crane structure's duty.
struct CraneContribution {
    // The winch's nominal capacity, TM_G_NOM of its calibration.
    std::uint16_t capacity = 0;
    // The winch's own characteristic number Kp x cycles, nearest tenth.
    std::int64_t ownTenths = 0;
    // (G_w / G_crane)^3 x Kp x cycles, nearest tenth.
    std::int64_t contributionTenths = 0;

    friend bool operator==(const CraneContribution &, const CraneContribution &) = default;
};

struct CraneLife {
    LifeFigure figure;
    std::array<CraneContribution, 2> winch; // winch 1 at [0]
    // G_crane: the typed capacity, else the larger winch's.
    std::uint32_t capacity = 0;
    bool capacityGiven = false;
    // The typed capacity is below a winch's: refused, no share.
    bool capacityBelowWinch = false;

    friend bool operator==(const CraneLife &, const CraneLife &) = default;
};

// The calendar rule: the special assessment is due a number of years after manufacture
// (CalendarYears), whatever the duty.
struct CalendarDue {
    // The day of manufacture + the years; empty without both.
    std::optional<std::chrono::year_month_day> due;
    // Normal; Warning less than a year before the due day; Exhausted on it and after.
    LifeMark mark = LifeMark::Normal;
    // Why there is no due day; empty when there is one.
    std::string noDue;

    friend bool operator==(const CalendarDue &, const CalendarDue &) = default;
};

// An earlier readout of the same crane, as the archive keeps it: its summary and the day
// it was read.
struct EarlierReadout {
    LongTermSummary summary;
    std::chrono::year_month_day readout;
    // The SHA-256 of its bytes, which report 3 names; empty where it is not known.
    std::string sha256;
};

struct ServiceLifeAssessment {
    CraneLife crane;
    std::array<LifeFigure, 2> mechanism; // winch 1 at [0]
    // The first day of the installation month; none when the key's month is not 1 to 12.
    std::optional<std::chrono::year_month_day> installed;
    // The last day of that month, from which the rates count: the safe side.
    std::optional<std::chrono::year_month_day> rateFrom;
    std::chrono::year_month_day readout;
    // The day of the earlier readout the second rates count from; empty without one.
    std::optional<std::chrono::year_month_day> earlier;
    CalendarDue calendar;
    // Why the dates give no shares: an installation month that is not a date, a readout
    // before it, a crane made after it; empty when they are sound.
    std::string noAssessment;
    // What the user has still to give, one sentence each.
    std::vector<std::string> missing;

    friend bool operator==(const ServiceLifeAssessment &, const ServiceLifeAssessment &) = default;
};

// Why a date of manufacture after the installation month gives no assessment.
inline constexpr const char *kMadeAfterInstallation =
    "дата изготовления крана позже даты установки";

// The first day of the month the key's installation date names (year 2000 + date / 100,
// month date % 100); none for a month outside 1 to 12.
std::optional<std::chrono::year_month_day> InstallMonthStart(std::uint16_t installDate);

// The calendar rule for a crane of the design's kind and day of manufacture at a readout.
CalendarDue AssessCalendar(const DesignClassification &design,
                           const std::chrono::year_month_day &readout);

// The assessment from the long-term summary, the key's installation date, the date of the
// readout, the design and, when the archive holds one, an earlier readout of the crane. It
// cannot fail: what cannot be worked out is empty and says why.
ServiceLifeAssessment AssessServiceLife(const LongTermSummary &summary, std::uint16_t installDate,
                                        const std::chrono::year_month_day &readout,
                                        const DesignClassification &design,
                                        const std::optional<EarlierReadout> &earlier = {});
// The same from a checked image, through its long-term summary.
ServiceLifeAssessment AssessServiceLife(const KeyImage &image,
                                        const std::chrono::year_month_day &readout,
                                        const DesignClassification &design,
                                        const std::optional<EarlierReadout> &earlier = {});

} // namespace ostrevik
