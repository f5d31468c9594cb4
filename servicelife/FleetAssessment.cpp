#include "FleetAssessment.h"

#include "NumberText.h"
#include "ServiceLifeTable.h"

namespace ostrevik
{

namespace
{

using std::chrono::sys_days;

std::string ShareText(const std::optional<std::int64_t> &tenths, std::string_view separator)
{
    if (!tenths)
        return {};
    return std::to_string(*tenths / 10) + std::string(separator) + std::to_string(*tenths % 10);
}

std::string MonthText(const std::chrono::year_month &month)
{
    return std::to_string(static_cast<int>(month.year())) + "-" +
           PadNumber(static_cast<unsigned>(month.month()), 2);
}

// Normal, then Warning, then Exhausted.
int Severity(LifeMark mark)
{
    return static_cast<int>(mark);
}

} // namespace

FleetRow AssessFleetCrane(const FleetCrane &crane,
                          const std::optional<std::chrono::year_month_day> &asOf)
{
    FleetRow row;
    row.crane = crane;
    // The line is read as "Ресурс" reads it, so that the fleet tells what the window would.
    const std::optional<DesignClassification> design =
        crane.design ? ParseDesignClassification(*crane.design) : std::nullopt;
    const std::chrono::year_month_day day = asOf.value_or(crane.readoutDate);
    row.calendarDue = AssessCalendar(design.value_or(DesignClassification{}), day).due;
    if (crane.summary) {
        row.assessment = AssessServiceLife(*crane.summary, crane.installDate, day,
                                           design.value_or(DesignClassification{}));
    }
    const ServiceLifeAssessment &a = row.assessment;
    const LifeFigure &craneFigure = a.crane.figure;
    row.craneShareTenths = craneFigure.shareTenths;
    bool shortRecord = craneFigure.shareTenths && craneFigure.shortRecord;
    bool anyDesign = craneFigure.designTenths.has_value();
    LifeMark worst = craneFigure.mark;
    for (const LifeFigure &m : a.mechanism) {
        anyDesign = anyDesign || m.designTenths.has_value();
        shortRecord = shortRecord || (m.shareTenths && m.shortRecord);
        if (m.shareTenths &&
            (!row.mechanismShareTenths || *m.shareTenths > *row.mechanismShareTenths)) {
            row.mechanismShareTenths = m.shareTenths;
            row.mechanismMark = m.mark;
        }
        if (Severity(m.mark) > Severity(worst))
            worst = m.mark;
    }
    for (const LifeFigure *f : {&craneFigure, &a.mechanism[0], &a.mechanism[1]}) {
        if (f->exhaustion && (!row.forecast || *f->exhaustion < *row.forecast))
            row.forecast = f->exhaustion;
    }
    const bool calendarOver = row.calendarDue && sys_days{*row.calendarDue} <= sys_days{day};
    if (worst == LifeMark::Exhausted || calendarOver)
        row.state = FleetState::Exhausted;
    else if (!crane.summary)
        row.state = FleetState::LittleData;
    else if (!design || !anyDesign)
        row.state = FleetState::NoDesign;
    else if (shortRecord || (!row.craneShareTenths && !row.mechanismShareTenths))
        row.state = FleetState::LittleData;
    else if (worst == LifeMark::Warning)
        row.state = FleetState::Warning;
    else
        row.state = FleetState::Within;
    return row;
}

std::string FleetStateText(FleetState state)
{
    switch (state) {
    case FleetState::Within:
        return "в пределах ресурса";
    case FleetState::Warning:
        return "внимание";
    case FleetState::Exhausted:
        return "ресурс исчерпан";
    case FleetState::NoDesign:
        return "нет проекта";
    case FleetState::LittleData:
        return "мало данных";
    }
    return {};
}

std::optional<LifeMark> FleetStateMark(FleetState state)
{
    switch (state) {
    case FleetState::Within:
        return LifeMark::Normal;
    case FleetState::Warning:
        return LifeMark::Warning;
    case FleetState::Exhausted:
        return LifeMark::Exhausted;
    case FleetState::NoDesign:
    case FleetState::LittleData:
        break;
    }
    return std::nullopt;
}

const std::vector<std::string> &FleetColumnTitles()
{
    static const std::vector<std::string> titles = {
        "Ограничитель", "Установлен",  "Название", "Объект",           "Считывание",
        "Кран, %",      "Механизм, %", "Прогноз",  "Календарный срок", "Состояние"};
    return titles;
}

std::vector<std::string> FleetRowTexts(const FleetRow &row, std::string_view decimalSeparator)
{
    const FleetCrane &c = row.crane;
    std::vector<std::string> texts(kFleetColumnCount);
    texts[kFleetLimiter] = std::to_string(c.limiterId);
    texts[kFleetInstalled] =
        "20" + PadNumber(c.installDate / 100, 2) + "-" + PadNumber(c.installDate % 100, 2);
    texts[kFleetName] = c.name;
    texts[kFleetSite] = c.site;
    texts[kFleetReadout] = IsoDateText(c.readoutDate);
    texts[kFleetCraneShare] = ShareText(row.craneShareTenths, decimalSeparator);
    texts[kFleetMechanismShare] = ShareText(row.mechanismShareTenths, decimalSeparator);
    texts[kFleetForecast] = row.forecast ? MonthText(*row.forecast) : std::string();
    texts[kFleetCalendarDue] = row.calendarDue ? IsoDateText(*row.calendarDue) : std::string();
    texts[kFleetState] = FleetStateText(row.state);
    return texts;
}

} // namespace ostrevik
