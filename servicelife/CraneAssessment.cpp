/*
 * Works out how much of a crane's service life is used and puts the result into words.
 * KeyLifeInputs collects what the key itself gives, and the design, readout day and earlier
 * readout join it in CraneLifeInputs. AssessCrane turns these into shares, a forecast, notes and a
 * single FleetState, and the text functions only read that finished result. Some of them rely on
 * what the state implies, so a CraneAssessment should come from AssessCrane rather than be filled
 * in by hand.
 */
#include "CraneAssessment.h"

#include "Sha256.h"

#include "ReadoutChanges.h"
#include "ServiceLifeTable.h"

#include <set>

namespace ostrevik
{

namespace
{

using std::chrono::sys_days;

// Normal, then Warning, then Exhausted.
int Severity(LifeMark mark)
{
    // The number is the enumerator's place in LifeMark, so reordering that type would change which
    // mark AssessCrane takes as the worst.
    return static_cast<int>(mark);
}

// The first condition that fits decides, so the order is the priority. A crane with an exhausted
// winch and a passed due day is Exhausted, not SpecialAssessment; a due day equal to the readout
// day already counts as reached.
FleetState StateOf(const CraneAssessment &c, LifeMark worst, bool anyDesign, bool shortRecord)
{
    if (!c.inputs.summary)
        return FleetState::LittleData;
    if (!c.assessment.noAssessment.empty())
        return FleetState::NoAssessment;
    if (worst == LifeMark::Exhausted)
        return FleetState::Exhausted;
    // The due day asks for the special assessment whatever the shares: it ends no life.
    if (c.calendarDue && sys_days{*c.calendarDue} <= sys_days{c.inputs.readout})
        return FleetState::SpecialAssessment;
    // Reached only when neither the crane nor a winch has a design value, for one of them is
    // enough to go on.
    if (!anyDesign)
        return FleetState::NoDesign;
    // A share from a short record is too weak for Within or Warning, so this stands before the
    // Warning test. Exhausted was returned earlier and holds even on a short record.
    if (shortRecord || (!c.craneShareTenths && !c.mechanismShareTenths))
        return FleetState::LittleData;
    if (worst == LifeMark::Warning)
        return FleetState::Warning;
    return FleetState::Within;
}

} // namespace

CraneLifeInputs KeyLifeInputs(const KeyImage &image)
{
    CraneLifeInputs inputs;
    inputs.limiterId = image.LimiterId();
    inputs.installDate = image.InstallDate();
    // The separator only shapes the summary's texts, which the assessment does not read.
    inputs.summary = BuildSummary(image, ".");
    return inputs;
}

EarlierReadout EarlierReadoutOf(const KeptReadout &kept)
{
    return {BuildSummary(kept.image, "."), kept.day, Sha256Hex(kept.image.bytes())};
}

// Without a summary the assessment keeps its default values and the state becomes LittleData, but
// the calendar due day is still found, as it needs only the design and the readout day.
CraneAssessment AssessCrane(const CraneLifeInputs &inputs)
{
    CraneAssessment c;
    c.inputs = inputs;
    c.calendarDue = AssessCalendar(inputs.design, inputs.readout).due;
    if (inputs.summary)
        c.assessment = AssessServiceLife(*inputs.summary, inputs.installDate, inputs.readout,
                                         inputs.design, inputs.earlier);
    const ServiceLifeAssessment &a = c.assessment;
    const LifeFigure &craneFigure = a.crane.figure;
    c.craneShareTenths = craneFigure.shareTenths;
    // A short record matters only where a share was worked out from it; a figure without a share
    // does not make the whole crane LittleData by this flag.
    bool shortRecord = craneFigure.shareTenths && craneFigure.shortRecord;
    bool anyDesign = craneFigure.designTenths.has_value();
    LifeMark worst = craneFigure.mark;
    for (const LifeFigure &m : a.mechanism) {
        anyDesign = anyDesign || m.designTenths.has_value();
        shortRecord = shortRecord || (m.shareTenths && m.shortRecord);
        // The larger share of the winches is kept, together with the mark of that same winch.
        // Shares of 412 and 655 tenths give 655 and the second winch's mark; on equal shares the
        // first winch stays.
        if (m.shareTenths &&
            (!c.mechanismShareTenths || *m.shareTenths > *c.mechanismShareTenths)) {
            c.mechanismShareTenths = m.shareTenths;
            c.mechanismMark = m.mark;
        }
        if (Severity(m.mark) > Severity(worst))
            worst = m.mark;
    }
    // The forecast is the earliest exhaustion date among the crane and both winches; figures
    // without a date are passed over.
    for (const LifeFigure *f : {&craneFigure, &a.mechanism[0], &a.mechanism[1]}) {
        if (f->exhaustion && (!c.forecast || *f->exhaustion < *c.forecast))
            c.forecast = f->exhaustion;
    }
    // Taken from the marks alone, because StateOf lets a missing summary or a reason for no
    // assessment come before exhaustion. A passed calendar day does not set it.
    c.shareExhausted = worst == LifeMark::Exhausted;
    c.state = StateOf(c, worst, anyDesign, shortRecord);
    // The notes compare two summaries, so they stay empty unless both readouts have one.
    if (inputs.summary && inputs.earlier)
        c.readoutNotes = ReadoutChangeNotes(inputs.earlier->summary, *inputs.summary);
    return c;
}

// Picks the readout day to propose, with the words that say where it came from. A key read from
// the device takes the day it was loaded, even when its bytes were kept before.
ReadoutDay DefaultReadoutDay(KeySource::Kind source,
                             const std::optional<std::chrono::year_month_day> &archived,
                             const std::optional<std::chrono::year_month_day> &firstKept,
                             const std::chrono::year_month_day &loaded,
                             const std::chrono::year_month_day &today)
{
    if (source == KeySource::Kind::Device)
        return {loaded, "по дню считывания ключа"};
    // The same bytes kept before were read no later than they first came in.
    const std::optional<std::chrono::year_month_day> &kept =
        source == KeySource::Kind::Archive ? archived : firstKept;
    // For an archive key only the archived day counts: if that is not known the answer is today,
    // even when firstKept is given.
    if (kept)
        return {*kept, kArchivedReadoutOrigin};
    return {today, "сегодня"};
}

// Works on whole tenths, so nothing is rounded: 1234 gives "123.4" and 7 gives "0.7" with a point
// as separator. No value gives an empty text.
std::string ShareText(const std::optional<std::int64_t> &tenths, std::string_view decimalSeparator)
{
    if (!tenths)
        return {};
    return std::to_string(*tenths / 10) + std::string(decimalSeparator) +
           std::to_string(*tenths % 10);
}

std::string BarText(const LifeFigure &figure, std::string_view decimalSeparator)
{
    if (!figure.shareTenths)
        return "нет проектного значения";
    return ShareText(figure.shareTenths, decimalSeparator) + " %";
}

std::string DesignOriginText(DesignOrigin origin, std::string_view place)
{
    switch (origin) {
    case DesignOrigin::Kept:
        return "сохранены ранее для этого крана " + std::string(place);
    case DesignOrigin::Typed:
        return "введены при этой оценке, сохранены " + std::string(place);
    case DesignOrigin::None:
        break;
    }
    return "не заданы";
}

std::vector<SummaryRow> CraneInputRows(const CraneAssessment &crane,
                                       std::string_view decimalSeparator)
{
    const CraneLifeInputs &in = crane.inputs;
    return ServiceLifeInputRows(in.limiterId, in.installDate, in.readout, in.readoutOrigin,
                                in.design, decimalSeparator);
}

std::string RateFromText(const CraneAssessment &crane)
{
    const auto start = InstallMonthStart(crane.inputs.installDate);
    if (!start)
        return {};
    // chrono's last resolves to the real end of the month, so a February start gives the 28th, or
    // the 29th in a leap year.
    return "Месяц установки взят по последнему дню: расход ресурса считается с " +
           IsoDateText(start->year() / start->month() / std::chrono::last) + ".";
}

std::string MissingText(const ServiceLifeAssessment &assessment)
{
    if (assessment.missing.empty())
        return {};
    // Joins all missing items into one sentence, "a; b." for two of them, where
    // ConclusionSentences gives each its own.
    std::string text = "Не хватает данных: ";
    for (std::size_t i = 0; i < assessment.missing.size(); ++i)
        text += (i == 0 ? "" : "; ") + assessment.missing[i];
    return text + ".";
}

std::string ExhaustedText(const CraneAssessment &crane)
{
    switch (crane.state) {
    case FleetState::Exhausted:
        return "Ресурс исчерпан: перед дальнейшей работой нужна специальная оценка по ISO 12482.";
    case FleetState::SpecialAssessment:
        // calendarDue can be read without a test because StateOf gives this state only when the
        // day is set. A change to StateOf must keep that.
        return "Нужна специальная оценка: по сроку службы она была нужна до " +
               IsoDateText(*crane.calendarDue) +
               ", перед дальнейшей работой нужна специальная "
               "оценка по ISO 12482.";
    case FleetState::NoAssessment:
        return "Нет оценки: " + crane.assessment.noAssessment + ".";
    default:
        return {};
    }
}

std::vector<std::string> ReadoutChangeSentences(const CraneAssessment &crane)
{
    std::vector<std::string> sentences;
    for (const std::string &note : crane.readoutNotes)
        sentences.push_back("Внимание: " + note + ".");
    return sentences;
}

std::string StateSentence(const CraneAssessment &crane)
{
    std::string text = "Состояние: " + FleetStateText(crane.state);
    if (crane.state == FleetState::NoAssessment)
        text += ", " + crane.assessment.noAssessment;
    return text + ".";
}

// Collects the notes from the general to the particular: changes between readouts, no assessment,
// no forecast, calendar, then the figures' own.
std::vector<std::string> CraneNotes(const CraneAssessment &crane)
{
    const ServiceLifeAssessment &a = crane.assessment;
    std::vector<std::string> notes;
    // The set drops a note that the crane and a winch share, while the vector keeps the order in
    // which notes were first said.
    std::set<std::string> said;
    const auto add = [&](const std::string &note) {
        if (!note.empty() && said.insert(note).second)
            notes.push_back(note);
    };
    if (!crane.inputs.summary)
        return notes;
    for (const std::string &note : crane.readoutNotes)
        add(note);
    add(a.noAssessment);
    // The reason is wanted only when a design value exists and still no share came out; a missing
    // design is not noted by this line.
    if (a.crane.figure.designTenths && !a.crane.figure.shareTenths)
        add(a.crane.figure.noForecast);
    if (a.calendar.due && a.calendar.mark == LifeMark::Exhausted)
        add("наступил календарный срок специальной оценки " + IsoDateText(*a.calendar.due));
    else if (a.calendar.due && a.calendar.mark == LifeMark::Warning)
        add("календарный срок специальной оценки " + IsoDateText(*a.calendar.due) +
            ", меньше года");
    for (const LifeFigure *f : {&a.crane.figure, &a.mechanism[0], &a.mechanism[1]}) {
        for (const std::string &note : f->notes)
            add(note);
    }
    return notes;
}

// Builds the conclusion in reading order: marked parts, the calendar, the call for a special
// assessment, missing data, caveats. Notes are gathered during the walk over the parts but held
// back so that they end up after the missing data.
std::vector<std::string> ConclusionSentences(const ServiceLifeAssessment &a)
{
    std::vector<std::string> sentences;
    bool marked = false;
    bool exhausted = false;
    const std::pair<const char *, const LifeFigure *> parts[] = {
        {"Кран", &a.crane.figure},
        {"Лебёдка 1, механизм подъёма", &a.mechanism[0]},
        {"Лебёдка 2, механизм подъёма", &a.mechanism[1]}};
    std::set<std::string> said;
    std::vector<std::string> notes;
    for (const auto &[part, figure] : parts) {
        for (const std::string &note : figure->notes) {
            if (said.insert(note).second)
                notes.push_back(note);
        }
        // The notes were taken above this test, so a part with a Normal mark still adds its
        // caveats.
        if (figure->mark == LifeMark::Normal)
            continue;
        marked = true;
        exhausted = exhausted || figure->mark == LifeMark::Exhausted;
        sentences.push_back(std::string(part) + ": " + LifeMarkText(*figure) + ".");
    }
    if (a.calendar.due) {
        const std::string due = IsoDateText(*a.calendar.due);
        switch (a.calendar.mark) {
        case LifeMark::Normal:
            sentences.push_back("По сроку службы специальная оценка нужна до " + due + ".");
            break;
        case LifeMark::Warning:
            sentences.push_back("По сроку службы специальная оценка нужна до " + due +
                                ", меньше чем через год.");
            break;
        case LifeMark::Exhausted:
            sentences.push_back("По сроку службы специальная оценка была нужна до " + due + ".");
            exhausted = true;
            break;
        }
    }
    // One sentence serves both causes, an exhausted share and a passed calendar day, so it appears
    // once even when both apply.
    if (exhausted)
        sentences.emplace_back("Перед дальнейшей работой нужна специальная оценка по ISO 12482.");
    for (const std::string &missing : a.missing)
        sentences.push_back("Не хватает данных: " + missing + ".");
    for (const std::string &note : notes)
        sentences.push_back("Оговорка: " + note + ".");
    // Put at the front although it is decided late, so that the reader meets it before any figure.
    if (!a.noAssessment.empty())
        sentences.insert(sentences.begin(), "Нет оценки: " + a.noAssessment + ".");
    // Said only when no part has a Warning or Exhausted mark, nothing is missing and the
    // assessment was possible. The calendar does not set marked, so this sentence can stand beside
    // a passed due day, which ends no life.
    if (!marked && a.missing.empty() && a.noAssessment.empty())
        sentences.emplace_back("Ресурс крана и механизмов подъёма не исчерпан.");
    return sentences;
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
    case FleetState::SpecialAssessment:
        return "нужна специальная оценка";
    case FleetState::NoAssessment:
        return "нет оценки";
    }
    return {};
}

// A due special assessment gets the Warning mark rather than Exhausted. The states that give no
// verdict return no mark at all, so a caller can tell them from Normal.
std::optional<LifeMark> FleetStateMark(FleetState state)
{
    switch (state) {
    case FleetState::Within:
        return LifeMark::Normal;
    case FleetState::Warning:
        return LifeMark::Warning;
    case FleetState::Exhausted:
        return LifeMark::Exhausted;
    case FleetState::SpecialAssessment:
        return LifeMark::Warning;
    case FleetState::NoDesign:
    case FleetState::LittleData:
    case FleetState::NoAssessment:
        break;
    }
    return std::nullopt;
}

} // namespace ostrevik
