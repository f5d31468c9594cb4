#pragma once

#include "DesignClassification.h"
#include "KeptReadout.h"
#include "LoadedKey.h"
#include "LongTermSummary.h"
#include "ServiceLife.h"
#include "SummaryTable.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevik
{

// What a crane is assessed from, whichever view shows it: the window "Ресурс", report 3,
// the dump tool and the fleet.
struct CraneLifeInputs {
    std::uint16_t limiterId = 0;
    std::uint16_t installDate = 0;
    // The readout's long-term summary; none when the archive holds no inputs for it.
    std::optional<LongTermSummary> summary;
    DesignClassification design;
    std::chrono::year_month_day readout{};
    // Where the readout date came from: "по дате в архиве", ...; empty when not told.
    std::string readoutOrigin;
    // The crane's latest readout with fewer motor minutes than this one, when one is kept.
    std::optional<EarlierReadout> earlier;
};

// What a checked key gives of the inputs: its limiter, installation date and summary; the
// design, the readout date and the earlier readout are the caller's.
CraneLifeInputs KeyLifeInputs(const KeyImage &image);

// The earlier readout as the assessment takes it from one the store kept: its summary, day and
// hash.
EarlierReadout EarlierReadoutOf(const KeptReadout &kept);

// SpecialAssessment: the calendar rule's due day has come while no share is exhausted.
// NoAssessment: the dates give no shares (ServiceLifeAssessment::noAssessment says why).
enum class FleetState {
    Within,
    Warning,
    Exhausted,
    NoDesign,
    LittleData,
    SpecialAssessment,
    NoAssessment
};

// A crane's service life as every view shows it.
struct CraneAssessment {
    CraneLifeInputs inputs;
    ServiceLifeAssessment assessment;
    std::optional<std::int64_t> craneShareTenths;
    // The larger share of the two winches' hoist mechanisms.
    std::optional<std::int64_t> mechanismShareTenths;
    LifeMark mechanismMark = LifeMark::Normal;
    // The earliest month a share reaches 100 % at its rate.
    std::optional<std::chrono::year_month> forecast;
    std::optional<std::chrono::year_month_day> calendarDue;
    // A share of the crane or of a mechanism is shown exhausted.
    bool shareExhausted = false;
    FleetState state = FleetState::LittleData;
    // A calibration changed or a counter gone down since the earlier readout (ReadoutChangeNotes).
    std::vector<std::string> readoutNotes;
};

// The one assessment of a crane. It cannot fail: what cannot be worked out is empty and
// says why.
CraneAssessment AssessCrane(const CraneLifeInputs &inputs);

// The readout date a key is assessed on by default and where it came from.
struct ReadoutDay {
    std::chrono::year_month_day day;
    std::string origin;
};
// A key read from the device was read the day it was loaded; one opened from the archive
// the day the archive gives (`archived`); a file the day the same bytes first came into
// the archive (`firstKept`), when they did; any other key today.
ReadoutDay DefaultReadoutDay(KeySource::Kind source,
                             const std::optional<std::chrono::year_month_day> &archived,
                             const std::optional<std::chrono::year_month_day> &firstKept,
                             const std::chrono::year_month_day &loaded,
                             const std::chrono::year_month_day &today);
// Where a readout date typed by the user came from, and one the archive gave.
inline constexpr const char *kTypedReadoutOrigin = "задана вручную";
inline constexpr const char *kArchivedReadoutOrigin = "по дате в архиве";

// A share as the bars and the fleet show it, "93,4"; empty without one.
std::string ShareText(const std::optional<std::int64_t> &tenths, std::string_view decimalSeparator);
// What a bar shows of a figure: its share with " %", or that it has no design value.
std::string BarText(const LifeFigure &figure, std::string_view decimalSeparator);

// Where the design came from, as report 3 says it: kept before for the crane, typed during
// this assessment (both kept at `place`), or nowhere.
enum class DesignOrigin { None, Kept, Typed };
std::string DesignOriginText(DesignOrigin origin, std::string_view place);

// The inputs the assessment took, as ServiceLifeInputRows gives them.
std::vector<SummaryRow> CraneInputRows(const CraneAssessment &crane,
                                       std::string_view decimalSeparator);
// "Месяц установки взят по последнему дню: расход ресурса считается с ..."; empty without
// a valid installation month.
std::string RateFromText(const CraneAssessment &crane);
// "Не хватает данных: ...; ...."; empty when nothing is missing.
std::string MissingText(const ServiceLifeAssessment &assessment);
// What an exhausted share or the calendar rule's due day asks before the crane works on,
// or why there is no assessment; empty for any other state.
std::string ExhaustedText(const CraneAssessment &crane);
// "Внимание: юстировка изменена с прошлого считывания: ...." and the like, a sentence each
// of readoutNotes, for the window and report 3 to show before anything else.
std::vector<std::string> ReadoutChangeSentences(const CraneAssessment &crane);
// "Состояние: ..." as report 3 heads its conclusion with, the reason of "нет оценки" with it.
std::string StateSentence(const CraneAssessment &crane);
// Why the state is what it is, one note each, so that a colour is never the only sign: the
// limiter's calibration changed or a counter gone down since the earlier readout, no sound
// dates, a refused crane capacity, the calendar rule, the notes on the figures.
std::vector<std::string> CraneNotes(const CraneAssessment &crane);
// The sentences of the conclusion of report 3: the marked shares, the calendar rule, the
// special assessment when due, what is missing, the notes on the figures.
std::vector<std::string> ConclusionSentences(const ServiceLifeAssessment &assessment);

// "в пределах ресурса", "внимание", "ресурс исчерпан", "нет проекта", "мало данных",
// "нужна специальная оценка", "нет оценки".
std::string FleetStateText(FleetState state);
// The mark whose colour a state takes; none for a state without a share to colour.
std::optional<LifeMark> FleetStateMark(FleetState state);

} // namespace ostrevik
