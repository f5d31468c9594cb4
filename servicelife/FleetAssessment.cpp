/*
 * Assesses one crane of the fleet and lays the result out as a row of texts. AssessFleetCrane
 * fills the inputs and leaves the reckoning to AssessCrane; FleetRowTexts then formats that result
 * with the crane's own data. The titles and the kFleet indexes must keep the same column order, or
 * values appear under the wrong heading.
 */
#include "FleetAssessment.h"

#include "NumberText.h"
#include "ServiceLifeTable.h"

namespace ostrevik
{

namespace
{

std::string MonthText(const std::chrono::year_month &month)
{
    return std::to_string(static_cast<int>(month.year())) + "-" +
           PadNumber(static_cast<unsigned>(month.month()), 2);
}

} // namespace

FleetRow AssessFleetCrane(const FleetCrane &crane,
                          const std::optional<std::chrono::year_month_day> &asOf)
{
    // A line "Ресурс" cannot read is no design there either.
    const std::optional<DesignClassification> design =
        crane.design ? ParseDesignClassification(*crane.design) : std::nullopt;
    CraneLifeInputs inputs;
    inputs.limiterId = crane.limiterId;
    inputs.installDate = crane.installDate;
    inputs.summary = crane.summary;
    inputs.design = design.value_or(DesignClassification{});
    // A given asOf replaces the archive's day for the assessment, and the origin below must switch
    // with it.
    inputs.readout = asOf.value_or(crane.readoutDate);
    inputs.readoutOrigin = asOf ? kTypedReadoutOrigin : kArchivedReadoutOrigin;
    inputs.earlier = crane.earlier;
    FleetRow row{AssessCrane(inputs), crane};
    return row;
}

const std::vector<std::string> &FleetColumnTitles()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::string> titles = {
        "Ограничитель", "Установлен", "Название",         "Объект",    "Считывание", "Кран, %",
        "Механизм, %",  "Прогноз",    "Календарный срок", "Состояние", "Примечания"};
    return titles;
}

std::vector<std::string> FleetRowTexts(const FleetRow &row, std::string_view decimalSeparator)
{
    const FleetCrane &c = row.crane;
    std::vector<std::string> texts(kFleetColumnCount);
    texts[kFleetLimiter] = std::to_string(c.limiterId);
    // The date holds year and month as yymm: 1811 gives 18 and 11, shown as "2018-11".
    texts[kFleetInstalled] =
        "20" + PadNumber(c.installDate / 100, 2) + "-" + PadNumber(c.installDate % 100, 2);
    texts[kFleetName] = c.name;
    texts[kFleetSite] = c.site;
    // Shows the crane's own readout date, even when the shares were worked out for asOf.
    texts[kFleetReadout] = IsoDateText(c.readoutDate);
    texts[kFleetCraneShare] = ShareText(row.craneShareTenths, decimalSeparator);
    texts[kFleetMechanismShare] = ShareText(row.mechanismShareTenths, decimalSeparator);
    texts[kFleetForecast] = row.forecast ? MonthText(*row.forecast) : std::string();
    texts[kFleetCalendarDue] = row.calendarDue ? IsoDateText(*row.calendarDue) : std::string();
    texts[kFleetState] = FleetStateText(row.state);
    for (const std::string &note : CraneNotes(row))
        texts[kFleetNotes] += (texts[kFleetNotes].empty() ? "" : "; ") + note;
    return texts;
}

} // namespace ostrevik
