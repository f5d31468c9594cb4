/*
 * Turns the inputs and results of a crane service life assessment into rows of Russian text.
 * ServiceLifeRows walks one table of labels and text functions twice, once for the crane and once
 * for the mechanism of both winches, so the two blocks keep the same order of figures.
 * ServiceLifeInputRows does the same job for the given data and has a fixed list of rows.
 * Quantities arrive as integers scaled by ten, the factor f1 by a hundred, and are split by
 * division, so no floating point rounding enters. Absent values mostly become empty cells or a
 * short reason. The row order is tied to IsWinchCraneRow and to the row counts in the header.
 */
#include "ServiceLifeTable.h"

#include "HeaderText.h"
#include "NumberText.h"

#include <array>

namespace ostrevik
{

namespace
{

// Splits a scaled integer into its whole part and last digit: 1234 with "," gives "123,4", and 5
// gives "0,5". Meant for values of zero and up.
std::string Tenths(std::int64_t tenths, std::string_view separator)
{
    return std::to_string(tenths / 10) + std::string(separator) + std::to_string(tenths % 10);
}

// Drops the tenth without rounding: 1239 gives "123".
std::string Whole(std::int64_t tenths)
{
    return std::to_string(tenths / 10);
}

// Crane figures count whole cycles, mechanism figures hours to a tenth.
std::string Amount(const std::optional<std::int64_t> &tenths, bool crane,
                   std::string_view separator)
{
    // No value gives an empty cell, which keeps "not known" apart from a real zero.
    if (!tenths)
        return {};
    return crane ? Whole(*tenths) : Tenths(*tenths, separator);
}

// Like Amount, but the tenth is shown for crane and mechanism alike, as a percentage needs it in
// both.
std::string Optional(const std::optional<std::int64_t> &tenths, std::string_view separator)
{
    return tenths ? Tenths(*tenths, separator) : std::string{};
}

// Marks a figure that rests on a short record. The caller must make sure there is a figure, since
// the mark would be added to an empty text too.
std::string ShortRecord(std::string text, const LifeFigure &f)
{
    return f.shortRecord ? text + " (мало данных)" : text;
}

// With two rates the forecast says which of them it took.
std::string ByRate(std::string text, const LifeFigure &f)
{
    // With a single rate there is nothing to tell apart, so the text stays as it is.
    if (!f.sinceEarlierRateTenths)
        return text;
    return text + (f.forecastSinceEarlier ? ", по расходу с прошлого считывания"
                                          : ", по расходу с установки");
}

// Picks the first of three outcomes that applies: a month of exhaustion, a date too far off to
// name, or the reason why there is no forecast. The notes nest from the inside out, so a month may
// read "2031-04 (мало данных), по расходу с установки".
std::string ForecastText(const LifeFigure &f)
{
    // The day is left out on purpose of the text: an exhaustion date of 2031-04-17 shows as
    // "2031-04".
    if (f.exhaustion)
        return ByRate(ShortRecord(PadNumber(static_cast<int>(f.exhaustion->year()), 4) + "-" +
                                      PadNumber(static_cast<unsigned>(f.exhaustion->month()), 2) +
                                      (f.exhaustionPast ? " (уже прошёл)" : ""),
                                  f),
                      f);
    if (f.beyondCentury)
        return ByRate(ShortRecord("более 100 лет", f), f);
    // The reason goes out bare, because the notes on record length and rate belong to a forecast.
    return f.noForecast;
}

std::string NotesText(const LifeFigure &f)
{
    std::string text;
    // The separator goes in front of a note once there is text before it, so a single note has
    // none and no notes give an empty cell.
    for (const std::string &note : f.notes)
        text += (text.empty() ? "" : "; ") + note;
    return text;
}

using Text = std::string (*)(const LifeFigure &, bool crane, std::string_view separator);

// One figure with its label for the crane, its label for a mechanism, and the function that writes
// it for either. The lambdas capture nothing, which is what lets them convert to the plain
// function pointer.
struct FigureRow {
    const char *crane;
    const char *mechanism;
    Text text;
};

// The order here is the order of rows in both blocks. The array size comes from the header, so a
// surplus entry fails to compile, but a missing one would leave a null function pointer that
// ServiceLifeRows then calls. Change kLifeMechanismRows and kLifeCraneRows together with this
// list.
const std::array<FigureRow, kLifeMechanismRows> kFigureRows = {{
    {"Использовано эквивалентных циклов E:", "Использовано эквивалентных часов S:",
     [](const LifeFigure &f, bool, std::string_view s) { return Tenths(f.usedTenths, s); }},
    {"Из них до ограничителя, x f1:", "Из них до ограничителя, x f1:",
     [](const LifeFigure &f, bool, std::string_view s) { return Tenths(f.priorTenths, s); }},
    {"E_d, экв. циклов при полной нагрузке:", "D, часов при полной нагрузке:",
     [](const LifeFigure &f, bool, std::string_view s) {
         // Design values are whole but for some class pairs of a mechanism (787.5 h).
         if (!f.designTenths)
             return std::string{};
         // Tests the last digit of the scaled value: 7875 gives "787.5" with a point as separator,
         // 1250000 gives "125000".
         return *f.designTenths % 10 == 0 ? Whole(*f.designTenths) : Tenths(*f.designTenths, s);
     }},
    {"Использовано ресурса крана, %:", "Использовано ресурса механизма, %:",
     [](const LifeFigure &f, bool, std::string_view s) { return Optional(f.shareTenths, s); }},
    {"Остаток эквивалентных циклов:", "Остаток эквивалентных часов:",
     [](const LifeFigure &f, bool crane, std::string_view s) {
         // The crane flag matters here: 12345 reads "1234" cycles for a crane, but "1234.5" hours
         // for a mechanism.
         return Amount(f.remainingTenths, crane, s);
     }},
    {"Остаток рабочих циклов при Kp:", "Остаток часов под нагрузкой при Km:",
     [](const LifeFigure &f, bool crane, std::string_view s) {
         // A remainder without its counterpart at the actual spectrum means the spectrum factor is
         // missing, so the cell names it. With neither value the cell stays empty.
         if (f.remainingTenths && !f.remainingAtSpectrumTenths)
             return std::string(crane ? "нет Kp" : "нет Km");
         return Amount(f.remainingAtSpectrumTenths, crane, s);
     }},
    {"Расход ресурса крана, % в год:", "Расход ресурса механизма, % в год:",
     [](const LifeFigure &f, bool, std::string_view s) {
         // The rate is tested before ShortRecord is called, otherwise an empty cell would carry
         // the short record mark.
         return f.rateTenths ? ShortRecord(Tenths(*f.rateTenths, s), f) : std::string{};
     }},
    {"Расход с прошлого считывания, % в год:", "Расход с прошлого считывания, % в год:",
     [](const LifeFigure &f, bool, std::string_view s) {
         return f.sinceEarlierRateTenths ? Tenths(*f.sinceEarlierRateTenths, s) : std::string{};
     }},
    {"Прогноз исчерпания ресурса крана:", "Прогноз исчерпания ресурса механизма:",
     [](const LifeFigure &f, bool, std::string_view) { return ForecastText(f); }},
    {"Состояние крана:", "Состояние механизма:",
     [](const LifeFigure &f, bool, std::string_view) { return LifeMarkText(f); }},
    {"Примечания:", "Примечания:",
     [](const LifeFigure &f, bool, std::string_view) { return NotesText(f); }},
}};

// The crane block has these extra rows ahead of the figures it shares with the mechanism: 15 - 11
// = 4.
constexpr std::size_t kContributionRows = kLifeCraneRows - kLifeMechanismRows;

} // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a kind is added. The return after it covers a value outside the enumeration.
std::string CraneKindText(CraneKind kind)
{
    switch (kind) {
    case CraneKind::Unknown:
        return "не задан";
    case CraneKind::Tower:
        return "башенный кран";
    case CraneKind::Loader:
        return "кран-манипулятор";
    case CraneKind::Mobile:
        return "стреловой самоходный кран";
    case CraneKind::Other:
        return "другой кран";
    }
    return {};
}

std::string CalendarText(const CalendarDue &calendar)
{
    // Without a due day the calendar carries the reason, which takes the place of the date.
    if (!calendar.due)
        return calendar.noDue;
    const std::string due = "до " + IsoDateText(*calendar.due);
    switch (calendar.mark) {
    case LifeMark::Normal:
        return due;
    case LifeMark::Warning:
        return due + ", меньше года";
    case LifeMark::Exhausted:
        return due + ", срок наступил";
    }
    // Reached for a mark outside the three above; the date is still shown, without a remark.
    return due;
}

bool IsWinchCraneRow(std::size_t row)
{
    // Rows 0, 2 and 3 are the winch capacity, Kp x C and the contribution to E. Row 1 is the
    // capacity of the crane as a whole. These indexes follow the list at the start of
    // ServiceLifeRows and must move with it.
    return row == 0 || row == 2 || row == 3;
}

std::string LifeMarkText(const LifeFigure &figure)
{
    // The mark is not consulted without a share, so a figure that was not worked out does not read
    // as being within its life.
    if (!figure.shareTenths)
        return {};
    switch (figure.mark) {
    case LifeMark::Normal:
        return "в пределах ресурса";
    case LifeMark::Warning:
        return "использовано 90 % ресурса и более";
    case LifeMark::Exhausted:
        return "ресурс исчерпан";
    }
    return {};
}

std::string DesignChoiceDescription(const DesignChoice &choice, DesignSubject subject)
{
    const std::string text = DesignChoiceText(choice, subject);
    switch (choice.kind) {
    case DesignKind::None:
        return "не задана";
    case DesignKind::Group:
        return text + " (группа)";
    case DesignKind::Classes:
        // Cuts the text at fixed places: "C5/Q2" gives "C5" from the first two characters and "Q2"
        // from the fourth on, dropping the separator. This relies on a first class name of two
        // characters.
        return text.substr(0, 2) + " и " + text.substr(3) + " (классы)";
    case DesignKind::Direct:
        return (subject == DesignSubject::Crane ? "E_d = " : "D = ") + text + " (задано)";
    }
    return {};
}

std::string DesignCellsText(const DesignChoice &choice, DesignSubject subject)
{
    // A typed value has no classes behind it, so it is answered before DesignCells is asked.
    if (choice.kind == DesignKind::Direct)
        return "задано";
    std::string text;
    for (const DesignChoice &cell : DesignCells(choice, subject))
        text += (text.empty() ? "" : ", ") + DesignChoiceText(cell, subject);
    return text;
}

std::string IsoDateText(const std::chrono::year_month_day &date)
{
    // Padding keeps the width fixed, so May 4 reads "05-04" and dates sort correctly as text.
    return PadNumber(static_cast<int>(date.year()), 4) + "-" +
           PadNumber(static_cast<unsigned>(date.month()), 2) + "-" +
           PadNumber(static_cast<unsigned>(date.day()), 2);
}

std::vector<SummaryRow> ServiceLifeInputRows(std::uint16_t limiterId, std::uint16_t installDate,
                                             const std::chrono::year_month_day &readout,
                                             std::string_view readoutOrigin,
                                             const DesignClassification &design,
                                             std::string_view decimalSeparator)
{
    const PriorDuty &prior = design.prior;
    // The factor is held in hundredths and the remainder must be padded: 105 gives "1.05", where a
    // plain conversion would give "1.5".
    const std::string factor = std::to_string(prior.factorHundredths / 100) +
                               std::string(decimalSeparator) +
                               PadNumber(prior.factorHundredths % 100, 2);
    // Zero years means the kind has no term to show, and the kind then stands alone in its row.
    const int years = CalendarYears(design.kind);
    // Only the year and month of this are used below: the row names the last day of that month,
    // such as 2024-02-29 for an installation in February 2024. Without a start the cell stays
    // empty.
    const std::optional<std::chrono::year_month_day> start = InstallMonthStart(installDate);
    return {
        {"Идентификационный номер ограничителя:", std::to_string(limiterId), {}},
        {"Дата установки ограничителя:", InstallDateText(installDate), {}},
        {"Расход ресурса считается с:",
         start ? IsoDateText(start->year() / start->month() / std::chrono::last) +
                     ", конца месяца установки"
               : std::string{},
         {}},
        {"Дата считывания:",
         IsoDateText(readout) + (readoutOrigin.empty() ? "" : ", " + std::string(readoutOrigin)),
         {}},
        {"Грузоподъёмность крана:",
         design.craneCapacity != 0 ? std::to_string(design.craneCapacity) + " (задана)"
                                   : "не задана: наибольшая из лебёдок",
         {}},
        {"Проектная группа крана:",
         DesignChoiceDescription(design.crane, DesignSubject::Crane),
         {}},
        {"Проектная группа механизма:",
         DesignChoiceDescription(design.mechanism[0], DesignSubject::Mechanism),
         DesignChoiceDescription(design.mechanism[1], DesignSubject::Mechanism)},
        {"Наработка до ограничителя, E:",
         prior.given() ? std::to_string(prior.craneCycles) + " циклов, f1 = " + factor
                       : "не задана",
         {}},
        {"Наработка до ограничителя, S, ч:",
         prior.given() ? std::to_string(prior.mechanismHours[0]) : "не задана",
         prior.given() ? std::to_string(prior.mechanismHours[1]) : std::string{}},
        {"Вид крана:",
         CraneKindText(design.kind) + (years != 0 ? ", " + std::to_string(years) + " лет" : ""),
         {}},
        {"Дата изготовления крана:",
         design.manufactured ? IsoDateText(*design.manufactured) : "не задана",
         {}},
        {"Специальная оценка по сроку службы:", CalendarText(AssessCalendar(design, readout)), {}},
    };
}

std::vector<SummaryRow> ServiceLifeRows(const ServiceLifeAssessment &assessment,
                                        std::string_view decimalSeparator)
{
    const CraneLife &crane = assessment.crane;
    // Applies one text function to both winches, so each of the first rows gets its two cells from
    // the same code.
    const auto each = [&](auto text) {
        return std::array<std::string, 2>{text(crane.winch[0]), text(crane.winch[1])};
    };
    const std::array<std::string, 2> capacity =
        each([](const CraneContribution &c) { return std::to_string(c.capacity); });
    const std::array<std::string, 2> own =
        each([&](const CraneContribution &c) { return Tenths(c.ownTenths, decimalSeparator); });
    const std::array<std::string, 2> share = each(
        [&](const CraneContribution &c) { return Tenths(c.contributionTenths, decimalSeparator); });
    std::vector<SummaryRow> rows = {
        {"Грузоподъёмность лебёдки G:", capacity[0], capacity[1]},
        {"Грузоподъёмность крана G_кр:",
         std::to_string(crane.capacity) + (crane.capacityGiven ? " (задана)" : " (наибольшая)"),
         {}},
        {"Kp x C лебёдки:", own[0], own[1]},
        {"Вклад в E крана, (G/G_кр)^3 x Kp x C:", share[0], share[1]},
    };
    // Ties the list above to the header's counts: adding or removing a row there without changing
    // kLifeCraneRows would shift the rows for anyone who indexes by them.
    static_assert(kContributionRows == 4);
    for (const FigureRow &row : kFigureRows)
        rows.push_back({row.crane, row.text(crane.figure, true, decimalSeparator), {}});
    // The same table again, now with the mechanism labels and a cell for each winch. The result
    // has 4 + 11 crane rows, then 11 mechanism rows.
    for (const FigureRow &row : kFigureRows)
        rows.push_back({row.mechanism, row.text(assessment.mechanism[0], false, decimalSeparator),
                        row.text(assessment.mechanism[1], false, decimalSeparator)});
    return rows;
}

} // namespace ostrevik
