/*
 * Weighs the work recorded for each of the two winches against the design life of the crane and of
 * the winch's own mechanism, and extrapolates when that life runs out. AssessServiceLife gathers
 * the quantities into FigureCounts, cycles for the crane and minutes for a mechanism, and Figure
 * turns them into the shown tenths, a mark and a forecast. An absent design or an unusable date
 * does not stop the assessment: it becomes the reason text in noForecast, and an absent design is
 * listed in missing as well.
 */
#include "ServiceLife.h"

#include "NumberText.h"

#include <cmath>

namespace ostrevik
{

namespace
{

// Every quantity is counted in whole units of 2^-29 of a cycle or of a minute under load:
// Kp, Km and the characteristic number are single-precision values of at least 2^-6 when
// they are not 0, so their last bit is worth at least 2^-29, and the design values are
// multiples of 1/8. Quotients of such counts are then exact in 128-bit integers, and no
// share lands on the wrong side of a mark by a rounding.
__extension__ typedef unsigned __int128 Count;
constexpr int kFractionBits = 29;
constexpr Count kOne = Count{1} << kFractionBits;

Count Exact(long double value)
{
    // The cast cuts off anything below 2^-29, and the value must be non-negative and below 2^35 to
    // fit 64 bits once scaled.
    return static_cast<Count>(static_cast<std::uint64_t>(std::ldexp(value, kFractionBits)));
}

Count RoundedDown(Count numerator, Count denominator)
{
    return numerator / denominator;
}

Count Nearest(Count numerator, Count denominator)
{
    // Adding half the denominator before dividing sends a half upwards: 5 over 2 becomes (10 + 2)
    // / 4 = 3.
    return (2 * numerator + denominator) / (2 * denominator);
}

std::int64_t Signed(Count value)
{
    return static_cast<std::int64_t>(value);
}

LifeMark MarkOf(std::int64_t shareTenths)
{
    if (shareTenths >= 1000)
        return LifeMark::Exhausted;
    if (shareTenths >= 900)
        return LifeMark::Warning;
    return LifeMark::Normal;
}

// The counts of one figure: what it used, its design, its spectrum factor, and how many
// units make one shown unit (a cycle, or an hour of 60 minutes).
struct FigureCounts {
    Count used = 0;
    std::optional<Count> design;
    std::optional<Count> factor;
    // Must be a whole multiple of kOne, because Figure divides it by kOne to get a plain 1 or 60.
    Count perShownUnit = kOne;
    const char *noWork = "";
};

// The time from installation to readout in days, or why there is none.
struct Elapsed {
    // Meaningful only while reason is empty, and then at least 1.
    std::int64_t days = 0;
    std::string reason;
};

Elapsed ElapsedDays(const std::optional<std::chrono::year_month_day> &installed,
                    std::uint16_t installDate, const std::chrono::year_month_day &readout)
{
    if (!installed)
        return {0, "неверная дата установки 20" + PadNumber(installDate / 100, 2) + "-" +
                       PadNumber(installDate % 100, 2)};
    if (!readout.ok())
        return {0, "неверная дата считывания"};
    const auto days = (std::chrono::sys_days{readout} - std::chrono::sys_days{*installed}).count();
    if (days < 0)
        return {0, "дата считывания раньше даты установки"};
    // Zero days must not get through, since Figure divides by the elapsed days for the yearly
    // rate.
    if (days == 0)
        return {0, "считано в день установки"};
    return {days, {}};
}

// Works in stages and leaves at the first input that is lacking, so what was computed before stays
// usable: without valid dates the share and the remainder are still filled in. A design or factor
// that is present must be above 0, as both serve as divisors.
LifeFigure Figure(const FigureCounts &c, const Elapsed &elapsed,
                  const std::optional<std::chrono::year_month_day> &installed,
                  const std::string &noDesign)
{
    LifeFigure f;
    f.usedTenths = Signed(Nearest(c.used * 10, c.perShownUnit));
    if (!c.design) {
        f.noForecast = noDesign;
        return f;
    }
    const Count design = *c.design;
    f.designTenths = Signed(Nearest(design * 10, c.perShownUnit));
    f.shareTenths = Signed(Nearest(c.used * 1000, design));
    f.mark = MarkOf(*f.shareTenths);
    // Count is unsigned, so use beyond the design has to be caught before subtracting, or the
    // remainder would wrap to a huge number.
    const Count remaining = design > c.used ? design - c.used : 0;
    f.remainingTenths = Signed(RoundedDown(remaining * 10, c.perShownUnit));
    // Both counts carry the 2^29 scale, which cancels, and the plain 60 turns a mechanism's
    // minutes into hours. With 600 equivalent minutes left and a Km of 0.5 this is 6000 / (0.5 *
    // 60) = 200 tenths, or 20.0 hours.
    if (c.factor)
        f.remainingAtSpectrumTenths =
            Signed(RoundedDown(remaining * 10, *c.factor * (c.perShownUnit / kOne)));

    if (!elapsed.reason.empty()) {
        f.noForecast = elapsed.reason;
        return f;
    }
    if (c.used == 0) {
        f.noForecast = c.noWork;
        return f;
    }
    const Count elapsedDays = static_cast<Count>(elapsed.days);
    // 365250 is 365.25 days times 1000 tenths of a percent: 10 % used in 730 days gives 50, or 5.0
    // % a year.
    f.rateTenths = Signed(Nearest(c.used * 365250, design * elapsedDays));
    // Days from installation to full use at the same pace: 10 % used after 365 days gives 3650, so
    // an installation on 2020-01-01 leads to 2029-12-29, shown as December 2029.
    const Count offset = RoundedDown(elapsedDays * design, c.used);
    using namespace std::chrono;
    const auto horizon = sys_days{year{9999} / December / 31} - sys_days{*installed};
    // Has to come before the conversion to int below, as a very small use gives an offset that int
    // cannot hold.
    if (offset > static_cast<Count>(horizon.count())) {
        f.beyondHorizon = true;
        return f;
    }
    const year_month_day at{sys_days{*installed} + days{static_cast<int>(offset)}};
    f.exhaustion = at.year() / at.month();
    return f;
}

std::string NoDesignText(const DesignChoice &choice, DesignSubject subject, int winch)
{
    const bool crane = subject == DesignSubject::Crane;
    if (choice.kind == DesignKind::Classes && choice.useClass == 9)
        return crane ? "класс C9 не ограничен сверху: задайте E_d"
                     : "класс T9 не ограничен сверху: задайте D лебёдки " + std::to_string(winch);
    return crane ? "не задана проектная группа крана"
                 : "не задана проектная группа механизма лебёдки " + std::to_string(winch);
}

std::optional<Count> DesignCount(const DesignChoice &choice, DesignSubject subject)
{
    const std::optional<long double> value = DesignValue(choice, subject);
    if (!value)
        return std::nullopt;
    // Mechanism designs come in hours but are compared with minutes under load, hence the 60:
    // 787.5 h becomes 47250 min.
    return Exact(*value * (subject == DesignSubject::Crane ? 1.0L : 60.0L));
}

std::optional<Count> FactorCount(std::optional<float> factor)
{
    if (!factor)
        return std::nullopt;
    return Exact(*factor);
}

} // namespace

// The number is read as year times 100 plus month: 2105 gives 2021-05-01, while 2113 gives
// nothing. With no day in it, the first of the month stands in.
std::optional<std::chrono::year_month_day> InstallMonthStart(std::uint16_t installDate)
{
    const unsigned month = installDate % 100u;
    if (month < 1 || month > 12)
        return std::nullopt;
    return std::chrono::year{2000 + installDate / 100} / std::chrono::month{month} /
           std::chrono::day{1};
}

ServiceLifeAssessment AssessServiceLife(const LongTermSummary &summary, std::uint16_t installDate,
                                        const std::chrono::year_month_day &readout,
                                        const DesignClassification &design)
{
    ServiceLifeAssessment a;
    a.installed = InstallMonthStart(installDate);
    a.readout = readout;
    const Elapsed elapsed = ElapsedDays(a.installed, installDate, readout);

    const std::optional<Count> craneDesign = DesignCount(design.crane, DesignSubject::Crane);
    const std::string craneMissing = NoDesignText(design.crane, DesignSubject::Crane, 0);
    if (!craneDesign)
        a.missing.push_back(craneMissing);
    for (std::size_t w = 0; w < 2; ++w) {
        const WinchSummary &s = summary.winch[w];
        FigureCounts crane;
        crane.used = Exact(s.CharacteristicNumber);
        crane.design = craneDesign;
        crane.factor = FactorCount(s.Kp);
        crane.noWork = "нет записанных циклов";
        a.winch[w].crane = Figure(crane, elapsed, a.installed, craneMissing);

        const DesignChoice &choice = design.mechanism[w];
        const int winch = static_cast<int>(w) + 1;
        FigureCounts mechanism;
        mechanism.factor = FactorCount(s.Km);
        // The factor already carries the 2^29 scale, so the minutes are multiplied in unscaled.
        // Without a factor the use is 0, which Figure reports through noWork.
        mechanism.used = mechanism.factor ? *mechanism.factor * s.TotalLoadMinutes : 0;
        mechanism.design = DesignCount(choice, DesignSubject::Mechanism);
        mechanism.perShownUnit = 60 * kOne;
        mechanism.noWork = "нет времени под нагрузкой";
        const std::string mechanismMissing = NoDesignText(choice, DesignSubject::Mechanism, winch);
        if (!mechanism.design)
            a.missing.push_back(mechanismMissing);
        a.winch[w].mechanism = Figure(mechanism, elapsed, a.installed, mechanismMissing);
    }
    return a;
}

ServiceLifeAssessment AssessServiceLife(const KeyImage &image,
                                        const std::chrono::year_month_day &readout,
                                        const DesignClassification &design)
{
    // The separator only shapes the summary's texts, which the assessment does not read.
    return AssessServiceLife(BuildSummary(image, "."), image.InstallDate(), readout, design);
}

} // namespace ostrevik
