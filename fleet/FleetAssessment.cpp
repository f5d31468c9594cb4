/*
 * Judges each crane from its stored load summary, its design line and its manufacture date, and
 * renders the result as column texts. AssessFleetCrane drives the work: it parses the design line,
 * derives the calendar due date, runs the service life assessment and folds the crane's and the
 * winches' figures into one share, mark, forecast and state. The text functions then only format
 * that row, so they decide nothing about the crane's condition. The functions keep no state
 * between calls apart from the constant column titles.
 */
#include "FleetAssessment.h"

#include "NumberText.h"
#include "ServiceLifeTable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace ostrevik
{

namespace
{

using std::chrono::sys_days;

// Reads year, month and day as numbers parted by hyphens, with nothing before or after them. Digit
// counts are not checked, so "2024-5-1" is read like "2024-05-01".
std::optional<std::chrono::year_month_day> IsoDate(std::string_view text)
{
    int parts[3] = {};
    const char *at = text.data();
    const char *const end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        const auto [next, error] = std::from_chars(at, end, parts[i]);
        if (error != std::errc() || next == at)
            return std::nullopt;
        at = next;
        if (i < 2) {
            if (at == end || *at != '-')
                return std::nullopt;
            ++at;
        }
    }
    // The signs are checked before the casts below, because a negative month or day would turn
    // into a large unsigned number.
    if (at != end || parts[1] < 1 || parts[2] < 1)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{parts[0]},
                                           std::chrono::month{static_cast<unsigned>(parts[1])},
                                           std::chrono::day{static_cast<unsigned>(parts[2])}};
    // Catches days the month does not have, such as 2023-02-29.
    if (!date.ok())
        return std::nullopt;
    return date;
}

// Works byte by byte. The lambda takes an unsigned char because tolower is undefined for negative
// values other than EOF, which bytes above 127 could become.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// With a comma as separator, 807 tenths give "80,7"; a missing share gives an empty text rather
// than a zero.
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
    // Relies on the order in which LifeMark declares its values; reordering them would change
    // which mark counts as the worst.
    return static_cast<int>(mark);
}

} // namespace

StoredDesign ParseStoredDesign(std::string_view text)
{
    // The design's own fields, in the order its parser takes them; the others on their own.
    static constexpr std::array<std::string_view, 4> kDesignKeys = {
        "crane=", "winch1=", "winch2=", "capacity="};
    std::array<std::optional<std::string_view>, 4> found;
    StoredDesign stored;
    while (!text.empty()) {
        // The last field needs no closing semicolon: find then returns npos, and min cuts it to
        // the end of the text.
        const std::size_t end = std::min(text.find(';'), text.size());
        const std::string_view field = text.substr(0, end);
        // Drops the semicolon along with the field, but not at the end of the text, where
        // remove_prefix would run past it.
        text.remove_prefix(end == text.size() ? end : end + 1);
        // A field is kept with its key, since the design parser is given it that way. When a key
        // is repeated, the last one counts.
        for (std::size_t k = 0; k < kDesignKeys.size(); ++k) {
            if (field.starts_with(kDesignKeys[k]))
                found[k] = field;
        }
        if (field.starts_with("made="))
            stored.manufactured = IsoDate(field.substr(5));
        else if (field.starts_with("kind="))
            stored.kind = Lower(field.substr(5));
    }
    // The manufacture date and kind survive a line without a full design, so the calendar check
    // still works.
    if (!found[0] || !found[1] || !found[2])
        return stored;
    // Rebuilt in a fixed order, so "winch1=…;made=…;winch2=…;crane=…" reaches the parser as crane,
    // winch1, winch2.
    std::string line =
        std::string(*found[0]) + ";" + std::string(*found[1]) + ";" + std::string(*found[2]);
    if (found[3])
        line += ";" + std::string(*found[3]);
    stored.design = ParseDesignClassification(line);
    return stored;
}

std::chrono::year_month_day CalendarDueDate(const std::chrono::year_month_day &manufactured,
                                            std::string_view kind)
{
    // Lowered here as well, so that callers may pass a kind in any case. An empty or unknown kind
    // falls under the 20 years.
    const std::string k = Lower(kind);
    const bool shortLived = k == "tower" || k == "loader" || k == "mobile";
    // Adding years keeps month and day, so a tower crane made on 2024-02-29 first gets 2034-02-29,
    // which does not exist, and then 2034-03-01.
    const std::chrono::year_month_day due = manufactured + std::chrono::years{shortLived ? 10 : 20};
    // 29 February of a year that has none: the day after its 28th.
    return due.ok() ? due
                    : std::chrono::year_month_day{sys_days{due.year() / due.month() / 28} +
                                                  std::chrono::days{1}};
}

FleetRow AssessFleetCrane(const FleetCrane &crane,
                          const std::optional<std::chrono::year_month_day> &asOf)
{
    FleetRow row;
    row.crane = crane;
    const StoredDesign stored = crane.design ? ParseStoredDesign(*crane.design) : StoredDesign{};
    // Does not depend on the load summary, so a crane without one can still be overdue by the
    // calendar.
    if (stored.manufactured)
        row.calendarDue = CalendarDueDate(*stored.manufactured, stored.kind);
    const std::chrono::year_month_day day = asOf.value_or(crane.readoutDate);
    // Without a summary the assessment keeps its default value, and the steps below run on that.
    if (crane.summary) {
        row.assessment = AssessServiceLife(*crane.summary, crane.installDate, day,
                                           stored.design.value_or(DesignClassification{}));
    }
    const ServiceLifeAssessment &a = row.assessment;
    const LifeFigure &craneFigure = a.crane.figure;
    row.craneShareTenths = craneFigure.shareTenths;
    // A short record matters only for a figure that has a share.
    bool shortRecord = craneFigure.shareTenths && craneFigure.shortRecord;
    bool anyDesign = craneFigure.designTenths.has_value();
    LifeMark worst = craneFigure.mark;
    for (const LifeFigure &m : a.mechanism) {
        anyDesign = anyDesign || m.designTenths.has_value();
        shortRecord = shortRecord || (m.shareTenths && m.shortRecord);
        // The mark travels with the share it belongs to. On a tie the first winch stays.
        if (m.shareTenths &&
            (!row.mechanismShareTenths || *m.shareTenths > *row.mechanismShareTenths)) {
            row.mechanismShareTenths = m.shareTenths;
            row.mechanismMark = m.mark;
        }
        // Takes in the marks of all figures, not just that of the larger share.
        if (Severity(m.mark) > Severity(worst))
            worst = m.mark;
    }
    for (const LifeFigure *f : {&craneFigure, &a.mechanism[0], &a.mechanism[1]}) {
        if (f->exhaustion && (!row.forecast || *f->exhaustion < *row.forecast))
            row.forecast = f->exhaustion;
    }
    // The due day itself already counts as over.
    const bool calendarOver = row.calendarDue && sys_days{*row.calendarDue} <= sys_days{day};
    // The order of these cases is the rule. Exhaustion outranks missing data, so an overdue crane
    // without a summary is still Exhausted. A short record outranks Warning, so a warning drawn
    // from too little data shows as LittleData.
    if (worst == LifeMark::Exhausted || calendarOver)
        row.state = FleetState::Exhausted;
    else if (!crane.summary)
        row.state = FleetState::LittleData;
    else if (!stored.design || !anyDesign)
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
    // There is no default case, so compilers can point out a state added without a text.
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
    // The order must follow FleetColumn, because titles and row texts are both looked up by its
    // values.
    static const std::vector<std::string> titles = {
        "Ограничитель", "Установлен",  "Название", "Объект",           "Считывание",
        "Кран, %",      "Механизм, %", "Прогноз",  "Календарный срок", "Состояние"};
    return titles;
}

std::vector<std::string> FleetRowTexts(const FleetRow &row, std::string_view decimalSeparator)
{
    const FleetCrane &c = row.crane;
    // Filled by column value, so the order of the assignments is free; a figure the row lacks
    // leaves an empty text.
    std::vector<std::string> texts(kFleetColumnCount);
    texts[kFleetLimiter] = std::to_string(c.limiterId);
    // The install date holds year and month as decimal digits: 2403 splits into 24 and 3 and gives
    // "2024-03".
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
