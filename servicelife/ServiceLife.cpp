#include "ServiceLife.h"

#include "HeaderText.h"
#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrevik
{

namespace
{

// Every quantity is counted in whole units of 2^-29 of a cycle or of a minute under load:
// Kp, Km and the characteristic number are single-precision values of at least 2^-6 when
// they are not 0, so their last bit is worth at least 2^-29, and the design values are
// multiples of 1/8. The crane's used cycles are a fraction of such units over G_crane^3,
// the capacity ratios cubed kept whole. Quotients of such counts are then exact in 128-bit
// integers, and no share lands on the wrong side of a mark by a rounding. A product of two
// denominators could pass 128 bits: the helpers below divide by them one after the other,
// which gives the same whole quotient.
__extension__ typedef unsigned __int128 Count;
constexpr int kFractionBits = 29;
constexpr Count kOne = Count{1} << kFractionBits;

Count Exact(long double value)
{
    return static_cast<Count>(static_cast<std::uint64_t>(std::ldexp(value, kFractionBits)));
}

// a / (b x c), rounded down.
Count DownOver(Count a, Count b, Count c)
{
    return a / b / c;
}

// a / (b x c) to the nearest, halves up: (2a + bc) / 2bc rounded down, which is
// (2a / b rounded down + c) / 2c rounded down.
Count NearestOver(Count a, Count b, Count c)
{
    return (2 * a / b + c) / (2 * c);
}

// a x m / d rounded down, without a x m: a = q d + r.
Count DownScaled(Count a, Count m, Count d)
{
    return a / d * m + a % d * m / d;
}

// A figure beyond what any field holds stays at its top; no real key comes near.
std::int64_t Signed(Count value)
{
    constexpr auto top = static_cast<Count>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(value < top ? value : top);
}

LifeMark MarkOf(std::int64_t shareTenths)
{
    if (shareTenths >= 1000)
        return LifeMark::Exhausted;
    if (shareTenths >= 900)
        return LifeMark::Warning;
    return LifeMark::Normal;
}

// The counts of one figure: what it used (used / scale units), its design, the work
// behind the use (cycles or minutes under load), and how many units and how much work
// make one shown unit (a cycle, or an hour of 60 minutes).
struct FigureCounts {
    Count used = 0;
    Count scale = 1;
    std::optional<Count> design;
    Count work = 0;
    Count perShownUnit = kOne;
    Count workPerShownUnit = 1;
    const char *noWork = "";
    // Why the counts give no share at all; empty when they give one.
    std::string refused;
    std::vector<std::string> notes;
    // The duty before the limiter in whole shown units, and f1 in hundredths.
    Count prior = 0;
    Count priorFactor = 100;
    // What the earlier readout had used, over the same scale, and the days since it.
    std::optional<Count> earlierUsed;
    std::int64_t earlierDays = 0;
};

// The time from the end of the installation month to the readout in days, or why there
// is none.
struct Elapsed {
    std::int64_t days = 0;
    std::string reason;
};

using std::chrono::sys_days;

std::optional<std::chrono::year_month_day>
MonthEnd(const std::optional<std::chrono::year_month_day> &start)
{
    if (!start)
        return std::nullopt;
    return start->year() / start->month() / std::chrono::last;
}

// A share needs an installation month that is a date, a readout on or after its first day
// and a crane made no later than that month: the rates count from its end.
std::string UnsoundDates(const ServiceLifeAssessment &a, std::uint16_t installDate,
                         const DesignClassification &design)
{
    if (!a.installed)
        return "неверная дата установки " + InstallDateText(installDate);
    if (!a.readout.ok())
        return "неверная дата считывания";
    if (sys_days{a.readout} < sys_days{*a.installed})
        return "дата считывания раньше даты установки";
    if (design.manufactured && sys_days{*design.manufactured} > sys_days{*a.rateFrom})
        return kMadeAfterInstallation;
    return {};
}

Elapsed ElapsedDays(const ServiceLifeAssessment &a)
{
    if (!a.noAssessment.empty())
        return {0, a.noAssessment};
    const auto days = (sys_days{a.readout} - sys_days{*a.rateFrom}).count();
    if (days <= 0)
        return {0, "считано в месяц установки"};
    return {days, {}};
}

constexpr std::int64_t kCenturyDays = 36525;

LifeFigure Figure(const FigureCounts &c, const Elapsed &elapsed, const ServiceLifeAssessment &a,
                  const std::string &noDesign)
{
    LifeFigure f;
    f.notes = c.notes;
    // The prior duty x f1 is a number of hundredths: every count of the share and the rest
    // is taken in hundredths of its unit so that it stays exact.
    const Count scale = c.scale * 100;
    const Count prior = c.prior * c.perShownUnit * c.scale * c.priorFactor;
    const Count total = c.used * 100 + prior;
    f.usedTenths = Signed(NearestOver(total * 10, c.perShownUnit, scale));
    f.priorTenths = Signed(NearestOver(prior * 10, c.perShownUnit, scale));
    if (!c.design) {
        f.noForecast = noDesign;
        return f;
    }
    const Count design = *c.design;
    const Count designScaled = design * scale;
    f.designTenths = Signed(NearestOver(design * 10, c.perShownUnit, 1));
    for (const std::string *reason : {&c.refused, &a.noAssessment}) {
        if (!reason->empty()) {
            f.noForecast = *reason;
            return f;
        }
    }
    f.shareTenths = Signed(NearestOver(total * 1000, design, scale));
    f.mark = MarkOf(*f.shareTenths);
    // A share shown as exhausted leaves nothing, whatever fraction the count still holds.
    const Count remaining =
        f.mark != LifeMark::Exhausted && designScaled > total ? designScaled - total : 0;
    f.remainingTenths = Signed(DownOver(remaining * 10, c.perShownUnit, scale));
    // The rest goes at the limiter's own spectrum: its work over its own use.
    if (c.work != 0 && c.used != 0)
        f.remainingAtSpectrumTenths =
            Signed(DownScaled(remaining, 10 * c.work, c.used * 100 * c.workPerShownUnit));

    if (!elapsed.reason.empty()) {
        f.noForecast = elapsed.reason;
        return f;
    }
    if (c.used == 0) {
        f.noForecast = c.noWork;
        return f;
    }
    const Count used = c.used * 100;
    const Count elapsedDays = static_cast<Count>(elapsed.days);
    f.shortRecord = elapsed.days * 4 < 1461;
    f.rateTenths = Signed(NearestOver(used * 365250, designScaled, elapsedDays));
    Count sinceEarlier = 0;
    const auto earlierDays = static_cast<Count>(c.earlierDays);
    if (c.earlierUsed && c.earlierDays > 0) {
        sinceEarlier = c.used > *c.earlierUsed ? (c.used - *c.earlierUsed) * 100 : 0;
        f.sinceEarlierRateTenths =
            Signed(NearestOver(sinceEarlier * 365250, designScaled, earlierDays));
        // sinceEarlier / earlierDays > used / elapsed, without a quotient.
        f.forecastSinceEarlier = remaining != 0 && sinceEarlier * elapsedDays > used * earlierDays;
    }
    if (f.forecastSinceEarlier) {
        if (remaining / sinceEarlier > kCenturyDays ||
            DownScaled(remaining, earlierDays, sinceEarlier) > kCenturyDays) {
            f.beyondCentury = true;
            return f;
        }
        const sys_days at =
            sys_days{a.readout} +
            std::chrono::days{static_cast<int>(DownScaled(remaining, earlierDays, sinceEarlier))};
        const std::chrono::year_month_day day{at};
        f.exhaustion = day.year() / day.month();
        return f;
    }
    const auto horizon = static_cast<Count>(elapsed.days + kCenturyDays);
    // The prior duty alone used the design life up: it ran out before the limiter counted.
    const Count ahead = designScaled > prior ? designScaled - prior : 0;
    // elapsed x (design - prior) / used; its whole part alone may already pass the horizon.
    if (ahead / used > horizon) {
        f.beyondCentury = true;
        return f;
    }
    const Count offset = DownScaled(ahead, elapsedDays, used);
    if (offset > horizon) {
        f.beyondCentury = true;
        return f;
    }
    const sys_days at = sys_days{*a.rateFrom} + std::chrono::days{static_cast<int>(offset)};
    const std::chrono::year_month_day day{at};
    f.exhaustion = day.year() / day.month();
    f.exhaustionPast = at <= sys_days{a.readout};
    return f;
}

std::string NoDesignText(const DesignChoice &choice, DesignSubject subject, int winch)
{
    const bool crane = subject == DesignSubject::Crane;
    const std::string ofWinch = crane ? "" : " лебёдки " + std::to_string(winch);
    if (choice.kind == DesignKind::Classes && choice.useClass == 9)
        return crane ? "класс C9 не ограничен сверху: задайте E_d"
                     : "класс T9 не ограничен сверху: задайте D" + ofWinch;
    if (choice.kind == DesignKind::Group && choice.group == 8)
        return crane ? "группа A8 не ограничена сверху: задайте классы C и Q по паспорту или E_d"
                     : "группа M8 не ограничена сверху: задайте классы T и L по паспорту или D" +
                           ofWinch;
    return crane ? "не задана проектная группа крана"
                 : "не задана проектная группа механизма" + ofWinch;
}

std::optional<Count> DesignCount(const DesignChoice &choice, DesignSubject subject)
{
    const std::optional<long double> value = DesignValue(choice, subject);
    if (!value)
        return std::nullopt;
    return Exact(*value * (subject == DesignSubject::Crane ? 1.0L : 60.0L));
}

constexpr std::uint16_t kCounterTop = 65535;
const char *const kSaturated = "счётчик переполнен: использовано не меньше показанного";

bool CyclesSaturated(const WinchSummary &s)
{
    for (const std::uint16_t count : s.CycleCount) {
        if (count == kCounterTop)
            return true;
    }
    return false;
}

bool HoursSaturated(const WinchSummary &s)
{
    for (const std::uint32_t minutes : s.LoadMinutes) {
        if (minutes / 60 >= kCounterTop)
            return true;
    }
    return false;
}

// Load time the key cannot have recorded: more than the motor ran, or than the calendar
// allowed since the first day of the installation month.
std::vector<std::string> ImplausibleNotes(const LongTermSummary &summary,
                                          const ServiceLifeAssessment &a, std::size_t w)
{
    std::vector<std::string> notes;
    const std::uint32_t load = summary.winch[w].TotalLoadMinutes;
    const std::string winch = "время под нагрузкой лебёдки " + std::to_string(w + 1);
    if (load > summary.MotorMinutes)
        notes.push_back(winch + " больше моточасов: показания неправдоподобны");
    if (a.installed && a.readout.ok() && sys_days{a.readout} >= sys_days{*a.installed}) {
        const auto minutes = (sys_days{a.readout} - sys_days{*a.installed}).count() * 1440;
        if (load > minutes)
            notes.push_back(winch + " больше времени с установки: показания неправдоподобны");
    }
    return notes;
}

// The crane structure's counts from a summary: its used cycles over G_crane^3, and what
// the winches say of them.
FigureCounts CraneCounts(const LongTermSummary &summary, const DesignClassification &design,
                         CraneLife &crane)
{
    crane.capacityGiven = design.craneCapacity != 0;
    crane.capacity = crane.capacityGiven ? design.craneCapacity
                                         : std::max(summary.winch[0].NominalCapacity,
                                                    summary.winch[1].NominalCapacity);
    FigureCounts counts;
    const Count g = crane.capacity;
    counts.scale = g == 0 ? 1 : g * g * g;
    counts.design = DesignCount(design.crane, DesignSubject::Crane);
    counts.noWork = "нет записанных циклов";
    counts.prior = design.prior.craneCycles;
    counts.priorFactor = static_cast<Count>(design.prior.factorHundredths);
    bool saturated = false;
    bool cycles = false;
    for (std::size_t w = 0; w < 2; ++w) {
        const WinchSummary &s = summary.winch[w];
        CraneContribution &c = crane.winch[w];
        c.capacity = s.NominalCapacity;
        const Count own = Exact(s.CharacteristicNumber);
        c.ownTenths = Signed(NearestOver(own * 10, kOne, 1));
        const Count gw = c.capacity;
        const Count term = g == 0 ? 0 : own * gw * gw * gw;
        c.contributionTenths = Signed(NearestOver(term * 10, kOne, counts.scale));
        cycles = cycles || s.TotalCycles != 0;
        if (c.capacity == 0) {
            if (s.TotalCycles != 0)
                counts.notes.push_back("грузоподъёмность лебёдки " + std::to_string(w + 1) +
                                       " равна 0: её циклы не учтены");
            continue;
        }
        // A crane lifts no less than any of its winches: a smaller typed capacity is a typing
        // error whose cube would multiply the share many times over.
        crane.capacityBelowWinch =
            crane.capacityBelowWinch || (crane.capacityGiven && c.capacity > crane.capacity);
        if (crane.capacityGiven && c.capacity > crane.capacity && counts.refused.empty())
            counts.refused =
                "грузоподъёмность крана меньше грузоподъёмности лебёдки " + std::to_string(w + 1);
        counts.used += term;
        counts.work += s.TotalCycles;
        saturated = saturated || CyclesSaturated(s);
    }
    if (g == 0 && cycles)
        counts.refused = "нет грузоподъёмности лебёдок";
    if (saturated)
        counts.notes.insert(counts.notes.begin(), kSaturated);
    return counts;
}

FigureCounts MechanismCounts(const LongTermSummary &summary, const DesignClassification &design,
                             std::size_t w)
{
    const WinchSummary &s = summary.winch[w];
    FigureCounts mechanism;
    const Count km = s.Km ? Exact(*s.Km) : 0;
    mechanism.used = km * s.TotalLoadMinutes;
    mechanism.work = s.TotalLoadMinutes;
    mechanism.design = DesignCount(design.mechanism[w], DesignSubject::Mechanism);
    mechanism.perShownUnit = 60 * kOne;
    mechanism.workPerShownUnit = 60;
    mechanism.noWork = "нет времени под нагрузкой";
    mechanism.prior = design.prior.mechanismHours[w];
    mechanism.priorFactor = static_cast<Count>(design.prior.factorHundredths);
    if (HoursSaturated(s))
        mechanism.notes.push_back(kSaturated);
    return mechanism;
}

// What the earlier readout had used, when it counts on the same scale and lies before.
void TakeEarlier(FigureCounts &counts, const FigureCounts &earlier, const ServiceLifeAssessment &a)
{
    if (!a.earlier || earlier.scale != counts.scale || !a.readout.ok() || !a.earlier->ok())
        return;
    counts.earlierUsed = earlier.used;
    counts.earlierDays = (sys_days{a.readout} - sys_days{*a.earlier}).count();
}

} // namespace

std::optional<std::chrono::year_month_day> InstallMonthStart(std::uint16_t installDate)
{
    const unsigned month = installDate % 100u;
    if (month < 1 || month > 12)
        return std::nullopt;
    return std::chrono::year{2000 + installDate / 100} / std::chrono::month{month} /
           std::chrono::day{1};
}

CalendarDue AssessCalendar(const DesignClassification &design,
                           const std::chrono::year_month_day &readout)
{
    CalendarDue c;
    const int years = CalendarYears(design.kind);
    if (years == 0 || !design.manufactured) {
        c.noDue = years == 0 ? "не задан вид крана" : "не задана дата изготовления";
        if (years == 0 && !design.manufactured)
            c.noDue = "не заданы вид крана и дата изготовления";
        return c;
    }
    // 29 February of a year that has none moves to the last day of February.
    std::chrono::year_month_day due = *design.manufactured + std::chrono::years{years};
    if (!due.ok())
        due = due.year() / due.month() / std::chrono::last;
    c.due = due;
    if (readout.ok()) {
        std::chrono::year_month_day warnFrom = due - std::chrono::years{1};
        if (!warnFrom.ok())
            warnFrom = warnFrom.year() / warnFrom.month() / std::chrono::last;
        if (sys_days{readout} >= sys_days{due})
            c.mark = LifeMark::Exhausted;
        else if (sys_days{readout} > sys_days{warnFrom})
            c.mark = LifeMark::Warning;
    }
    return c;
}

ServiceLifeAssessment AssessServiceLife(const LongTermSummary &summary, std::uint16_t installDate,
                                        const std::chrono::year_month_day &readout,
                                        const DesignClassification &design,
                                        const std::optional<EarlierReadout> &earlier)
{
    ServiceLifeAssessment a;
    a.installed = InstallMonthStart(installDate);
    a.rateFrom = MonthEnd(a.installed);
    a.readout = readout;
    if (earlier)
        a.earlier = earlier->readout;
    a.calendar = AssessCalendar(design, readout);
    a.noAssessment = UnsoundDates(a, installDate, design);
    const Elapsed elapsed = ElapsedDays(a);

    FigureCounts crane = CraneCounts(summary, design, a.crane);
    if (earlier) {
        CraneLife earlierCrane;
        TakeEarlier(crane, CraneCounts(earlier->summary, design, earlierCrane), a);
    }
    for (std::size_t w = 0; w < 2; ++w) {
        for (std::string &note : ImplausibleNotes(summary, a, w))
            crane.notes.push_back(std::move(note));
    }
    a.crane.figure = Figure(crane, elapsed, a, NoDesignText(design.crane, DesignSubject::Crane, 0));
    if (!a.crane.figure.designTenths)
        a.missing.push_back(a.crane.figure.noForecast);
    else if (!crane.refused.empty())
        a.missing.push_back(crane.refused);
    for (std::size_t w = 0; w < 2; ++w) {
        FigureCounts mechanism = MechanismCounts(summary, design, w);
        if (earlier)
            TakeEarlier(mechanism, MechanismCounts(earlier->summary, design, w), a);
        for (std::string &note : ImplausibleNotes(summary, a, w))
            mechanism.notes.push_back(std::move(note));
        const std::string missing =
            NoDesignText(design.mechanism[w], DesignSubject::Mechanism, static_cast<int>(w) + 1);
        if (!mechanism.design)
            a.missing.push_back(missing);
        a.mechanism[w] = Figure(mechanism, elapsed, a, missing);
    }
    return a;
}

ServiceLifeAssessment AssessServiceLife(const KeyImage &image,
                                        const std::chrono::year_month_day &readout,
                                        const DesignClassification &design,
                                        const std::optional<EarlierReadout> &earlier)
{
    // The separator only shapes the summary's texts, which the assessment does not read.
    return AssessServiceLife(BuildSummary(image, "."), image.InstallDate(), readout, design,
                             earlier);
}

} // namespace ostrevik
