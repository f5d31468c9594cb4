/*
 * Turns an assessment and its inputs into rows of a label and texts for the two winches.
 * ServiceLifeRows walks kFigureRows twice, for the crane figures and then for the mechanism
 * figures, and an entry supplies both labels and one function that formats a LifeFigure. Those
 * functions only format: the numbers arrive as integer tenths, already rounded by the assessment,
 * and a value that is absent becomes an empty cell or a short reason.
 */
#include "ServiceLifeTable.h"

#include "HeaderText.h"
#include "NumberText.h"

#include <array>

namespace ostrevik
{

namespace
{

// Expects a count that is not negative: 7875 gives 787, the separator and 5.
std::string Tenths(std::int64_t tenths, std::string_view separator)
{
    return std::to_string(tenths / 10) + std::string(separator) + std::to_string(tenths % 10);
}

// Drops the last digit without rounding up, so 12349 tenths show as 1234 and a remainder is not
// overstated.
std::string Whole(std::int64_t tenths)
{
    return std::to_string(tenths / 10);
}

// Crane figures count whole cycles, mechanism figures hours to a tenth.
std::string Amount(const std::optional<std::int64_t> &tenths, bool crane,
                   std::string_view separator)
{
    if (!tenths)
        return {};
    return crane ? Whole(*tenths) : Tenths(*tenths, separator);
}

std::string Optional(const std::optional<std::int64_t> &tenths, std::string_view separator)
{
    return tenths ? Tenths(*tenths, separator) : std::string{};
}

// Figure fills in just one of the three outcomes: a month, shown like 2029-12, the flag for a date
// past the horizon, or the reason why there is no forecast.
std::string ForecastText(const LifeFigure &f)
{
    if (f.exhaustion)
        return PadNumber(static_cast<int>(f.exhaustion->year()), 4) + "-" +
               PadNumber(static_cast<unsigned>(f.exhaustion->month()), 2);
    if (f.beyondHorizon)
        return "позже 9999 года";
    return f.noForecast;
}

using Text = std::string (*)(const LifeFigure &, bool crane, std::string_view separator);

// Text is a plain function pointer, so the lambdas in the table must not capture anything;
// whatever they need has to come through the parameters.
struct FigureRow {
    const char *crane;
    const char *mechanism;
    Text text;
};

// The order here is the order on display. The list must hold exactly kLifeRowsPerPart entries: a
// shorter one would still compile and leave null labels and a null function for ServiceLifeRows to
// call.
const std::array<FigureRow, kLifeRowsPerPart> kFigureRows = {{
    {"Использовано эквивалентных циклов E:", "Использовано эквивалентных часов S:",
     [](const LifeFigure &f, bool, std::string_view s) { return Tenths(f.usedTenths, s); }},
    {"Проектное число циклов E_d:", "Проектное время D, ч:",
     [](const LifeFigure &f, bool, std::string_view s) {
         // Design values are whole but for some class pairs of a mechanism (787.5 h).
         if (!f.designTenths)
             return std::string{};
         return *f.designTenths % 10 == 0 ? Whole(*f.designTenths) : Tenths(*f.designTenths, s);
     }},
    {"Использовано ресурса крана, %:", "Использовано ресурса механизма, %:",
     [](const LifeFigure &f, bool, std::string_view s) { return Optional(f.shareTenths, s); }},
    {"Остаток эквивалентных циклов:", "Остаток эквивалентных часов:",
     [](const LifeFigure &f, bool crane, std::string_view s) {
         return Amount(f.remainingTenths, crane, s);
     }},
    {"Остаток рабочих циклов при Kp:", "Остаток часов под нагрузкой при Km:",
     [](const LifeFigure &f, bool crane, std::string_view s) {
         // A remainder without its spectrum counterpart means that the design is known but the
         // factor is not, so the cell names the factor. With no design both are empty and the cell
         // stays blank.
         if (f.remainingTenths && !f.remainingAtSpectrumTenths)
             return std::string(crane ? "нет Kp" : "нет Km");
         return Amount(f.remainingAtSpectrumTenths, crane, s);
     }},
    {"Расход ресурса крана, % в год:", "Расход ресурса механизма, % в год:",
     [](const LifeFigure &f, bool, std::string_view s) { return Optional(f.rateTenths, s); }},
    {"Прогноз исчерпания ресурса крана:", "Прогноз исчерпания ресурса механизма:",
     [](const LifeFigure &f, bool, std::string_view) { return ForecastText(f); }},
    {"Состояние крана:", "Состояние механизма:",
     [](const LifeFigure &f, bool, std::string_view) { return LifeMarkText(f); }},
}};

} // namespace

std::string LifeMarkText(const LifeFigure &figure)
{
    // Figure sets the mark only together with a share, so without one the mark says nothing about
    // the winch.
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
        // Takes the first two characters as one class and everything from the fourth on as the
        // other, dropping the one between. The text must have at least three characters, or substr
        // throws.
        return text.substr(0, 2) + " и " + text.substr(3) + " (классы)";
    case DesignKind::Direct:
        return (subject == DesignSubject::Crane ? "E_d = " : "D = ") + text + " (задано)";
    }
    return {};
}

std::string IsoDateText(const std::chrono::year_month_day &date)
{
    // The fields are printed without an ok() check, so an invalid date shows its raw numbers
    // instead of failing.
    return PadNumber(static_cast<int>(date.year()), 4) + "-" +
           PadNumber(static_cast<unsigned>(date.month()), 2) + "-" +
           PadNumber(static_cast<unsigned>(date.day()), 2);
}

std::vector<SummaryRow> ServiceLifeInputRows(std::uint16_t limiterId, std::uint16_t installDate,
                                             const std::chrono::year_month_day &readout,
                                             const DesignClassification &design)
{
    // The third cell stays empty where one value holds for both winches; only the mechanism's
    // design is given per winch.
    return {
        {"Идентификационный номер ограничителя:", std::to_string(limiterId), {}},
        {"Дата установки ограничителя:", InstallDateText(installDate), {}},
        {"Дата считывания:", IsoDateText(readout), {}},
        {"Проектная группа крана:",
         DesignChoiceDescription(design.crane, DesignSubject::Crane),
         {}},
        {"Проектная группа механизма:",
         DesignChoiceDescription(design.mechanism[0], DesignSubject::Mechanism),
         DesignChoiceDescription(design.mechanism[1], DesignSubject::Mechanism)},
    };
}

std::vector<SummaryRow> ServiceLifeRows(const ServiceLifeAssessment &assessment,
                                        std::string_view decimalSeparator)
{
    std::vector<SummaryRow> rows;
    // Crane has to come first, because kLifeRowsPerPart counts the crane rows at the head of the
    // result.
    for (const bool crane : {true, false}) {
        // The explicit return type keeps this a reference into the assessment; with a deduced one
        // each call would copy the figure and its strings.
        const auto figure = [&](std::size_t w) -> const LifeFigure & {
            return crane ? assessment.winch[w].crane : assessment.winch[w].mechanism;
        };
        for (const FigureRow &row : kFigureRows)
            rows.push_back({crane ? row.crane : row.mechanism,
                            row.text(figure(0), crane, decimalSeparator),
                            row.text(figure(1), crane, decimalSeparator)});
    }
    return rows;
}

} // namespace ostrevik
