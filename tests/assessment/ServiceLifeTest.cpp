// Worked cases of the service-life assessment, every expected figure worked out by hand
// from the design tables and the recorder's counts.
#include "ServiceLife.h"
#include "DesignClassification.h"
#include "ImageBuilder.h"
#include "ServiceLifeTable.h"

#include <gtest/gtest.h>

using namespace ostrevik;
using namespace std::chrono_literals;
using ostrevik::testing::ImageBuilder;

namespace
{

// Ten years to the day after the default installation month 312, which is read as 2003-12-01. The
// 3653-day forecasts below depend on this pair, so changing either date moves their expected
// months and rates.
constexpr std::chrono::year_month_day kTenYearsOn = 2013y / 12 / 1;

// Builds one winch's summary straight from its totals, so a case can set figures that no band
// counts need to add up to. Kp is derived rather than passed: 25000 over 100000 cycles gives 0.25.
// Km and the load minutes are taken as given.
WinchSummary Winch(float e, std::uint32_t cycles, std::optional<float> km, std::uint32_t minutes)
{
    WinchSummary w;
    w.CharacteristicNumber = e;
    w.TotalCycles = cycles;
    // With no cycles there is no mean to take, and 0 / 0 would put a NaN into Kp. Leaving it unset
    // is what the "нет Kp" case relies on.
    if (cycles != 0)
        w.Kp = static_cast<float>(static_cast<long double>(e) / cycles);
    w.Km = km;
    w.TotalLoadMinutes = minutes;
    return w;
}

// The choices go in the order crane, winch 1, winch 2. A defaulted choice means that nothing was
// chosen, for which DesignValue has no value.
DesignClassification Design(DesignChoice crane, DesignChoice m1 = {}, DesignChoice m2 = {})
{
    return {crane, {m1, m2}};
}

// Runs the assessment on two hand-made winches. The installation month is coded as years since
// 2000 times 100 plus the month, so 312 is 2003-12 and 1105 is 2011-05. The design comes before
// the dates here so that the dates can default; AssessServiceLife takes it last.
ServiceLifeAssessment Assess(const WinchSummary &w1, const WinchSummary &w2,
                             const DesignClassification &design, std::uint16_t installed = 312,
                             std::chrono::year_month_day readout = kTenYearsOn)
{
    LongTermSummary s;
    s.winch = {w1, w2};
    return AssessServiceLife(s, installed, readout, design);
}

// Group n, its design value, and what brings a winch to 100 %, to 89.95 % and just below.
struct GroupBound {
    int group;
    // Equivalent cycles for a crane group, hours for a mechanism group. The type is the one
    // DesignValue returns, so the two can be compared exactly.
    long double design;
    // Mechanism minutes are held as float as well, so that one table type serves both kinds. The
    // largest, 3000000, is below 2^24, where a float still holds each whole number exactly.
    float atDesign;  // crane: E; mechanism: minutes under load at Km 0.25
    float atMark;    // 0.8995 of the design
    float belowMark; // the next value down that the recorder can hold
};

// Crane: E itself. The step below is 1/16, the coarsest step of a float below 2^20.
constexpr GroupBound kCraneGroups[] = {
    {1, 8000, 8000, 7196, 7195.9375f},
    {2, 15750, 15750, 14167.125f, 14167.0625f},
    {3, 31250, 31250, 28109.375f, 28109.3125f},
    {4, 62500, 62500, 56218.75f, 56218.6875f},
    {5, 125000, 125000, 112437.5f, 112437.4375f},
    {6, 250000, 250000, 224875, 224874.9375f},
    {7, 500000, 500000, 449750, 449749.9375f},
    {8, 1000000, 1000000, 899500, 899499.9375f},
};
// Mechanism: minutes at Km 0.25, S = minutes / 240 hours; one minute below the mark.
constexpr GroupBound kMechanismGroups[] = {
    {1, 100, 24000, 21588, 21587},        {2, 200, 48000, 43176, 43175},
    {3, 400, 96000, 86352, 86351},        {4, 800, 192000, 172704, 172703},
    {5, 1575, 378000, 340011, 340010},    {6, 3125, 750000, 674625, 674624},
    {7, 6250, 1500000, 1349250, 1349249}, {8, 12500, 3000000, 2698500, 2698499},
};

} // namespace

// A class pair is worth the upper end of its first class times the factor of its spectrum class.
// C5/Q2 and C4/Q3 both come to 125000, because one class more of cycles makes up for one class
// less of spectrum. Exact comparison works because the spectrum factors are powers of two: 6300 x
// 0.125 is 787.5 with no rounding.
TEST(DesignValue, GroupsClassPairsAndDirectValues)
{
    const struct {
        DesignChoice choice;
        // The same numbers mean different things by subject: group 5 is 125000 cycles for a crane
        // but 1575 hours for a mechanism.
        DesignSubject subject;
        // Empty where the choice sets no limit to measure against: an open top class, a group or
        // spectrum class out of range, a direct value of 0 or above the maximum, or no choice at
        // all.
        std::optional<long double> value;
    } cases[] = {
        {DesignChoice::ofClasses(0, 1), DesignSubject::Crane, 2000},         // 16,000 x 0.125
        {DesignChoice::ofClasses(5, 2), DesignSubject::Crane, 125000},       // the same as A5
        {DesignChoice::ofClasses(4, 3), DesignSubject::Crane, 125000},       // 250,000 x 0.5
        {DesignChoice::ofClasses(8, 4), DesignSubject::Crane, 4000000},      // Q4 ends at 1
        {DesignChoice::ofClasses(9, 2), DesignSubject::Crane, std::nullopt}, // C9 is open
        {DesignChoice::ofClasses(5, 1), DesignSubject::Mechanism, 787.5L},   // 6,300 h x 0.125
        {DesignChoice::ofClasses(0, 4), DesignSubject::Mechanism, 200},
        {DesignChoice::ofClasses(9, 1), DesignSubject::Mechanism, std::nullopt},
        {DesignChoice::ofClasses(3, 0), DesignSubject::Crane, std::nullopt}, // no Q0 design
        {DesignChoice::ofValue(123457), DesignSubject::Crane, 123457},
        {DesignChoice::ofValue(0), DesignSubject::Crane, std::nullopt},
        {DesignChoice::ofValue(kMaxDesignHours + 1), DesignSubject::Mechanism, std::nullopt},
        {DesignChoice::ofGroup(0), DesignSubject::Crane, std::nullopt},
        {DesignChoice::ofGroup(9), DesignSubject::Mechanism, std::nullopt},
        {DesignChoice{}, DesignSubject::Crane, std::nullopt},
    };
    for (const auto &c : cases) {
        // The text is also asked for choices that DesignValue refuses, such as group 0 or C3/Q0,
        // so DesignChoiceText has to cope with those too.
        SCOPED_TRACE(DesignChoiceText(c.choice, c.subject));
        EXPECT_EQ(DesignValue(c.choice, c.subject), c.value);
    }
    // The same tables feed the warning-mark test below, so this loop also confirms the design
    // values on which those points are built.
    for (const GroupBound &g : kCraneGroups)
        EXPECT_EQ(DesignValue(DesignChoice::ofGroup(g.group), DesignSubject::Crane), g.design)
            << "A" << g.group;
    for (const GroupBound &g : kMechanismGroups)
        EXPECT_EQ(DesignValue(DesignChoice::ofGroup(g.group), DesignSubject::Mechanism), g.design)
            << "M" << g.group;
}

// Parsing is strict: no spaces, signs, decimals or lower case, and only the letters of the given
// subject, A or C/Q for a crane and M or T/L for a mechanism. C9/Q4 is accepted here although
// class 9 has no design value, since being well written and having a limit are separate questions.
TEST(DesignText, ChoicesReadBackAsWritten)
{
    const struct {
        const char *text;
        DesignSubject subject;
        // An empty optional means that the text is refused. DesignChoice{} is a success meaning
        // "nothing chosen", which is what the empty text gives.
        std::optional<DesignChoice> choice;
    } cases[] = {
        {"A5", DesignSubject::Crane, DesignChoice::ofGroup(5)},
        {"C5/Q2", DesignSubject::Crane, DesignChoice::ofClasses(5, 2)},
        {"C9/Q4", DesignSubject::Crane, DesignChoice::ofClasses(9, 4)},
        {"125000", DesignSubject::Crane, DesignChoice::ofValue(125000)},
        {"", DesignSubject::Crane, DesignChoice{}},
        {"M8", DesignSubject::Mechanism, DesignChoice::ofGroup(8)},
        {"T0/L1", DesignSubject::Mechanism, DesignChoice::ofClasses(0, 1)},
        {"10000000", DesignSubject::Mechanism, DesignChoice::ofValue(10000000)},
        {"A0", DesignSubject::Crane, std::nullopt},
        {"A9", DesignSubject::Crane, std::nullopt},
        {"M5", DesignSubject::Crane, std::nullopt},
        {"A5", DesignSubject::Mechanism, std::nullopt},
        {"a5", DesignSubject::Crane, std::nullopt},
        {" A5", DesignSubject::Crane, std::nullopt},
        {"C5/Q0", DesignSubject::Crane, std::nullopt},
        {"C5/Q5", DesignSubject::Crane, std::nullopt},
        {"C5Q2", DesignSubject::Crane, std::nullopt},
        {"T5/Q2", DesignSubject::Mechanism, std::nullopt},
        {"0", DesignSubject::Crane, std::nullopt},
        {"-5", DesignSubject::Crane, std::nullopt},
        {"+5", DesignSubject::Crane, std::nullopt},
        {"1000000001", DesignSubject::Crane, std::nullopt},
        {"10000001", DesignSubject::Mechanism, std::nullopt},
        {"99999999999", DesignSubject::Crane, std::nullopt},
        {"12.5", DesignSubject::Mechanism, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDesignChoice(c.text, c.subject), c.choice);
        // Refused texts have no choice to write back. The guard also matters when the check above
        // fails, because EXPECT_EQ lets the loop go on and an empty optional must not be
        // dereferenced.
        if (c.choice) {
            EXPECT_EQ(DesignChoiceText(*c.choice, c.subject), c.text);
        }
    }
}

// The whole design is one line with three named parts in fixed order, separated by semicolons and
// with none at the end. A part may have an empty value, but its name must be there, so "" is
// refused while "crane=;winch1=;winch2=" is the empty design.
TEST(DesignText, WholeDesignReadsBackAndRefusesAnythingElse)
{
    // One choice of each kind, by classes, by group and by direct value, so that a single line
    // exercises all three spellings.
    const DesignClassification design = Design(
        DesignChoice::ofClasses(5, 2), DesignChoice::ofGroup(5), DesignChoice::ofValue(1575));
    EXPECT_EQ(FormatDesignClassification(design), "crane=C5/Q2;winch1=M5;winch2=1575");
    EXPECT_EQ(ParseDesignClassification("crane=C5/Q2;winch1=M5;winch2=1575"), design);
    EXPECT_EQ(ParseDesignClassification("crane=;winch1=;winch2="), DesignClassification{});
    EXPECT_EQ(FormatDesignClassification({}), "crane=;winch1=;winch2=");
    // One fault in any part refuses the whole line; nothing is kept from the good parts. The
    // faults are absent parts, a trailing semicolon, swapped order, a mechanism group for the
    // crane, a group out of range and commas as separators.
    for (const char *bad : {"", "crane=A5", "crane=A5;winch1=M5", "crane=A5;winch1=M5;winch2=M4;",
                            "winch1=M5;crane=A5;winch2=M4", "crane=M5;winch1=M5;winch2=M4",
                            "crane=A5;winch1=M5;winch2=M9", "crane=A5,winch1=M5,winch2=M4"})
        EXPECT_EQ(ParseDesignClassification(bad), std::nullopt) << bad;
}

// Cranes are tested on winch 1 and mechanisms on winch 2, so both places in the result are used.
// The other winch and the other designs stay empty, which must not disturb the figure under test.
TEST(ServiceLife, EveryGroupAtItsDesignAtTheWarningMarkAndJustBelow)
{
    const struct {
        // A pointer to member picks the column of the group tables, so one loop body serves all
        // three points.
        float GroupBound::*value;
        // Tenths of a percent, rounded with halves going up: 7196 of 8000 is 899.5 tenths and
        // becomes 900, while 7195.9375 is 899.49 and becomes 899.
        std::int64_t share;
        LifeMark mark;
    } points[] = {
        {&GroupBound::atDesign, 1000, LifeMark::Exhausted},
        {&GroupBound::atMark, 900, LifeMark::Warning}, // 89.95 % shown as 90.0 %
        {&GroupBound::belowMark, 899, LifeMark::Normal},
    };
    for (const auto &p : points) {
        for (const GroupBound &g : kCraneGroups) {
            SCOPED_TRACE(::testing::Message() << "A" << g.group << " " << g.*p.value);
            // Copied out by value, because the assessment it belongs to is a temporary that ends
            // with this statement.
            const LifeFigure f =
                Assess(Winch(g.*p.value, 1000, {}, 0), {}, Design(DesignChoice::ofGroup(g.group)))
                    .winch[0]
                    .crane;
            EXPECT_EQ(f.shareTenths, p.share);
            EXPECT_EQ(f.mark, p.mark);
            EXPECT_EQ(f.designTenths, static_cast<std::int64_t>(g.design) * 10);
        }
        for (const GroupBound &g : kMechanismGroups) {
            SCOPED_TRACE(::testing::Message() << "M" << g.group << " " << g.*p.value);
            const auto minutes = static_cast<std::uint32_t>(g.*p.value);
            // For M1 at the mark, 21588 minutes x 0.25 / 60 is 89.95 equivalent hours of 100.
            const LifeFigure f = Assess({}, Winch(0, 0, 0.25f, minutes),
                                        Design({}, {}, DesignChoice::ofGroup(g.group)))
                                     .winch[1]
                                     .mechanism;
            EXPECT_EQ(f.shareTenths, p.share);
            EXPECT_EQ(f.mark, p.mark);
        }
    }
}

// The mark follows the rounded share that the reader sees, not the raw one, so "100,0" never
// appears beside a mark that says life is left. The price is that an exhausted figure can still
// have a small remainder.
TEST(ServiceLife, ExhaustedShownAt100PercentBeforeTheLastCycle)
{
    // 7999.75 of 8000 is 99.996875 %: shown 100.0 %, and so exhausted, with a quarter
    // cycle left, which is no whole cycle, and one work cycle at Kp 0.25.
    const LifeFigure f =
        Assess(Winch(7999.75f, 31999, {}, 0), {}, Design(DesignChoice::ofGroup(1))).winch[0].crane;
    EXPECT_EQ(f.shareTenths, 1000);
    EXPECT_EQ(f.mark, LifeMark::Exhausted);
    // Remainders are cut, not rounded: 0.25 cycle is 2.5 tenths and gives 2, so the life left is
    // not overstated. Divided by Kp 0.25 it is exactly one work cycle, the 10 tenths on the next
    // line.
    EXPECT_EQ(f.remainingTenths, 2);
    EXPECT_EQ(f.remainingAtSpectrumTenths, 10);
    // 1.25 % is shown 1.3 %: halves go up.
    EXPECT_EQ(Assess(Winch(100, 100, {}, 0), {}, Design(DesignChoice::ofGroup(1)))
                  .winch[0]
                  .crane.shareTenths,
              13);
}

// Four figures that differ in every respect are taken from one assessment, so a mix-up of winches,
// or of crane and mechanism, shows up as a wrong number.
TEST(ServiceLife, BothWinchesDifferingWithTheirForecasts)
{
    // Installed 2003-12, read 2013-12-01: 3653 days (leap days of 2004, 2008 and 2012).
    const ServiceLifeAssessment a = Assess(
        Winch(25000, 100000, 0.5f, 60000), Winch(118750, 475000, 0.125f, 400000),
        Design(DesignChoice::ofGroup(5), DesignChoice::ofGroup(5), DesignChoice::ofClasses(5, 1)));
    EXPECT_TRUE(a.missing.empty());
    // The key holds only a year and month, and the first of the month is taken as the day. The
    // forecasts count from it, so the test stops here if it is wrong.
    ASSERT_EQ(a.installed, 2003y / 12 / 1);

    const struct {
        const char *name;
        // Refers into the assessment above, which must therefore outlive this table.
        const LifeFigure &figure;
        // These are tenths of the unit: 250000 is 25000.0 cycles, and a share of 200 is 20.0 %.
        std::int64_t used, design, share;
        LifeMark mark;
        // Past the design the remainder stays at 0 instead of going negative, as for mechanism 2,
        // where 833.3 h of 787.5 h are used.
        std::int64_t remaining, remainingAtSpectrum, rate;
        // The installation date plus the elapsed days times design over used, kept to the month.
        // It may lie before the readout: mechanism 2 ran out in 2013-05 and was read in 2013-12.
        std::chrono::year_month exhaustion;
    } cases[] = {
        // 25,000 of 125,000: 20 %; 100,000 left, 400,000 work cycles at Kp 0.25; 20 % in
        // 3653 days is 2.0 % a year; 5 x 3653 = 18265 days on is 2053-12-03.
        {"crane 1", a.winch[0].crane, 250000, 1250000, 200, LifeMark::Normal, 1000000, 4000000, 20,
         2053y / 12},
        // 118,750: 95 %; 6,250 left, 25,000 cycles; 9.4986 % a year; 3653 x 125000 / 118750
        // = 3845.26 days on is 2014-06-11.
        {"crane 2", a.winch[1].crane, 1187500, 1250000, 950, LifeMark::Warning, 62500, 250000, 95,
         2014y / 6},
        // Km 0.5 over 1000 h: S = 500 h of 1575 h, 31.746 %; 1075 h left, 2150 h under load;
        // 3.174 % a year; 3653 x 3.15 = 11506.95 days on is 2035-06-02.
        {"mechanism 1", a.winch[0].mechanism, 5000, 15750, 317, LifeMark::Normal, 10750, 21500, 32,
         2035y / 6},
        // T5/L1 is 6300 h x 0.125 = 787.5 h; Km 0.125 over 6666.67 h: S = 833.33 h, 105.82 %;
        // 10.58 % a year; 3653 x 0.945 = 3452.09 days on is 2013-05-17.
        {"mechanism 2", a.winch[1].mechanism, 8333, 7875, 1058, LifeMark::Exhausted, 0, 0, 106,
         2013y / 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.figure.usedTenths, c.used);
        EXPECT_EQ(c.figure.designTenths, c.design);
        EXPECT_EQ(c.figure.shareTenths, c.share);
        EXPECT_EQ(c.figure.mark, c.mark);
        EXPECT_EQ(c.figure.remainingTenths, c.remaining);
        EXPECT_EQ(c.figure.remainingAtSpectrumTenths, c.remainingAtSpectrum);
        EXPECT_EQ(c.figure.rateTenths, c.rate);
        EXPECT_EQ(c.figure.exhaustion, c.exhaustion);
        EXPECT_EQ(c.figure.noForecast, "");
    }

    // The second argument is the decimal separator of the cells.
    const std::vector<SummaryRow> rows = ServiceLifeRows(a, ",");
    // Stops the test on a wrong count, because the loop below indexes the expected rows by the
    // size of the actual ones.
    ASSERT_EQ(rows.size(), 2 * kLifeRowsPerPart);
    // The eight crane rows come first, then the eight mechanism rows in the same order. A design
    // shows its tenth only when there is one, 1575 but 787,5; remaining cycles are shown whole,
    // remaining hours with a tenth.
    const std::vector<SummaryRow> expected = {
        {"Использовано эквивалентных циклов E:", "25000,0", "118750,0"},
        {"Проектное число циклов E_d:", "125000", "125000"},
        {"Использовано ресурса крана, %:", "20,0", "95,0"},
        {"Остаток эквивалентных циклов:", "100000", "6250"},
        {"Остаток рабочих циклов при Kp:", "400000", "25000"},
        {"Расход ресурса крана, % в год:", "2,0", "9,5"},
        {"Прогноз исчерпания ресурса крана:", "2053-12", "2014-06"},
        {"Состояние крана:", "в пределах ресурса", "использовано 90 % ресурса и более"},
        {"Использовано эквивалентных часов S:", "500,0", "833,3"},
        {"Проектное время D, ч:", "1575", "787,5"},
        {"Использовано ресурса механизма, %:", "31,7", "105,8"},
        {"Остаток эквивалентных часов:", "1075,0", "0,0"},
        {"Остаток часов под нагрузкой при Km:", "2150,0", "0,0"},
        {"Расход ресурса механизма, % в год:", "3,2", "10,6"},
        {"Прогноз исчерпания ресурса механизма:", "2035-06", "2013-05"},
        {"Состояние механизма:", "в пределах ресурса", "ресурс исчерпан"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].label, expected[i].label) << i;
        EXPECT_EQ(rows[i].winch1, expected[i].winch1) << rows[i].label;
        EXPECT_EQ(rows[i].winch2, expected[i].winch2) << rows[i].label;
    }
}

// Each input that prevents a result leaves the others standing. A bad date costs only the forecast
// and the rate, while share and remainder are still given; without a design there is no share
// either, and the cell for the forecast gives the reason.
TEST(ServiceLife, UndefinedInputsGiveStatedResults)
{
    const WinchSummary busy = Winch(25000, 100000, 0.5f, 60000);
    const DesignClassification all =
        Design(DesignChoice::ofGroup(5), DesignChoice::ofGroup(5), DesignChoice::ofGroup(5));
    const struct {
        const char *name;
        WinchSummary winch;
        DesignClassification design;
        // 0 and 313 decode to months 00 and 13, which do not exist, and the message shows them as
        // they were read.
        std::uint16_t installed;
        // The chrono operators build 2013-02-30 without complaint, so the assessment has to check
        // the date itself.
        std::chrono::year_month_day readout;
        // Zero and empty differ: 0 is a known design with nothing noticeable used, empty means
        // that there is no design to compare with.
        std::optional<std::int64_t> craneShare, mechanismShare;
        const char *craneForecast, *mechanismForecast;
        const char *craneAtSpectrum, *mechanismAtSpectrum;
    } cases[] = {
        {"no cycles and no load time", Winch(0, 0, {}, 0), all, 312, kTenYearsOn, 0, 0,
         "нет записанных циклов", "нет времени под нагрузкой", "нет Kp", "нет Km"},
        {"no design",
         busy,
         {},
         312,
         kTenYearsOn,
         std::nullopt,
         std::nullopt,
         "не задана проектная группа крана",
         "не задана проектная группа механизма лебёдки 1",
         "",
         ""},
        {"open top classes", busy,
         Design(DesignChoice::ofClasses(9, 2), DesignChoice::ofClasses(9, 1)), 312, kTenYearsOn,
         std::nullopt, std::nullopt, "класс C9 не ограничен сверху: задайте E_d",
         "класс T9 не ограничен сверху: задайте D лебёдки 1", "", ""},
        {"readout before installation", busy, all, 312, 2003y / 11 / 30, 200, 317,
         "дата считывания раньше даты установки", "дата считывания раньше даты установки", "400000",
         "2150,0"},
        {"readout on the installation day", busy, all, 312, 2003y / 12 / 1, 200, 317,
         "считано в день установки", "считано в день установки", "400000", "2150,0"},
        {"installation month 00", busy, all, 0, kTenYearsOn, 200, 317,
         "неверная дата установки 2000-00", "неверная дата установки 2000-00", "400000", "2150,0"},
        {"installation month 13", busy, all, 313, kTenYearsOn, 200, 317,
         "неверная дата установки 2003-13", "неверная дата установки 2003-13", "400000", "2150,0"},
        {"readout that is no date", busy, all, 312, 2013y / 2 / 30, 200, 317,
         "неверная дата считывания", "неверная дата считывания", "400000", "2150,0"},
        // One band-1 cycle against a million: the mark is ages away. The rest at the
        // spectrum: 10^6 / 2^-6 - 1 cycles, 10^7 / 2^-6 - 1/60 hours.
        {"forecast beyond the year 9999", Winch(0.015625f, 1, 0.015625f, 1),
         Design(DesignChoice::ofGroup(8), DesignChoice::ofValue(kMaxDesignHours)), 312, kTenYearsOn,
         0, 0, "позже 9999 года", "позже 9999 года", "63999999", "639999999,9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ServiceLifeAssessment a = Assess(c.winch, {}, c.design, c.installed, c.readout);
        const WinchLife &w = a.winch[0];
        EXPECT_EQ(w.crane.shareTenths, c.craneShare);
        EXPECT_EQ(w.mechanism.shareTenths, c.mechanismShare);
        EXPECT_EQ(w.crane.exhaustion, std::nullopt);
        // The case name decides what is expected here: only a name starting with "forecast" should
        // have a rate. Renaming a case can therefore change the check. That case has a rate
        // because usage and elapsed days are known, even though the end lies too far off to be
        // dated.
        EXPECT_EQ(w.crane.rateTenths.has_value(), std::string_view(c.name).starts_with("forecast"));
        const std::vector<SummaryRow> rows = ServiceLifeRows(a, ",");
        // Within each part, row 2 is the share, 4 the remainder at the present spectrum, 6 the
        // forecast and 7 the mark. Adding kLifeRowsPerPart reaches the same row of the mechanism.
        EXPECT_EQ(rows[6].winch1, c.craneForecast);
        EXPECT_EQ(rows[kLifeRowsPerPart + 6].winch1, c.mechanismForecast);
        EXPECT_EQ(rows[4].winch1, c.craneAtSpectrum);
        // In the far-forecast case 639999999.98 hours are cut to 639999999,9 and not rounded up to
        // 640000000,0.
        EXPECT_EQ(rows[kLifeRowsPerPart + 4].winch1, c.mechanismAtSpectrum);
        if (!c.craneShare) {
            EXPECT_EQ(rows[2].winch1, "");
            EXPECT_EQ(rows[7].winch1, "");
        }
    }
}

// The crane's design applies to both winches, yet its absence is reported once. An open class
// counts as missing just as an unset design does, and winch 1, which has M3, is not mentioned.
TEST(ServiceLife, MissingDesignsAreNamedOnceEach)
{
    const ServiceLifeAssessment a =
        Assess({}, {}, Design({}, DesignChoice::ofGroup(3), DesignChoice::ofClasses(9, 2)));
    EXPECT_EQ(a.missing,
              (std::vector<std::string>{"не задана проектная группа крана",
                                        "класс T9 не ограничен сверху: задайте D лебёдки 2"}));
}

// Unlike the cases above, this one starts from a key image, so the summary's own E, Kp and Km feed
// the assessment.
TEST(ServiceLife, TakesTheKeysCountsThroughTheSummary)
{
    // Winch 1: 100 band-4 cycles (E 100, Kp 1) and 10 h in band 4 (Km 1); winch 2 idle.
    const KeyImage image =
        ImageBuilder().u16(9, 1105).cycles(1, {0, 0, 0, 100, 0}).loadTime(1, 4, 10, 0);
    const ServiceLifeAssessment a = AssessServiceLife(
        BuildSummary(image, ","), image.InstallDate(), 2012y / 5 / 1,
        Design(DesignChoice::ofGroup(1), DesignChoice::ofGroup(1), DesignChoice::ofGroup(1)));
    EXPECT_EQ(a.installed, 2011y / 5 / 1);
    EXPECT_EQ(a.winch[0].crane.usedTenths, 1000);
    EXPECT_EQ(a.winch[0].crane.shareTenths, 13); // 1.25 % of 8000
    // 7900 cycles are left, and at Kp 1 each work cycle uses up one whole equivalent cycle.
    EXPECT_EQ(a.winch[0].crane.remainingAtSpectrumTenths, 79000);
    EXPECT_EQ(a.winch[0].mechanism.usedTenths, 100);
    EXPECT_EQ(a.winch[0].mechanism.shareTenths, 100); // 10 h of 100 h
    // 366 days (2012 is a leap year) x 80 = 29280 days on: 80 years are 29220 days (20
    // leap days), 60 more from 2091-05-01 is 2091-06-30.
    EXPECT_EQ(a.winch[0].crane.exhaustion, 2091y / 6);
    // An idle winch with a design has a share of 0, not an empty one; only its forecast is
    // lacking, for want of recorded cycles.
    EXPECT_EQ(a.winch[1].crane.shareTenths, 0);
    EXPECT_EQ(a.winch[1].crane.noForecast, "нет записанных циклов");

    // Winch 2 is given no design here, which the last check expects to see as "не задана" in its
    // own column.
    const std::vector<SummaryRow> inputs =
        ServiceLifeInputRows(image.LimiterId(), image.InstallDate(), 2012y / 5 / 1,
                             Design(DesignChoice::ofValue(125000), DesignChoice::ofClasses(5, 2)));
    // The installation is shown to the month, all that the key records, while the readout is shown
    // to the day.
    EXPECT_EQ(inputs[1].winch1, "2011-05");
    EXPECT_EQ(inputs[2].winch1, "2012-05-01");
    // The text says how the design was given, as a direct value here and by classes in the next
    // row.
    EXPECT_EQ(inputs[3].winch1, "E_d = 125000 (задано)");
    EXPECT_EQ(inputs[4].winch1, "T5 и L2 (классы)");
    EXPECT_EQ(inputs[4].winch2, "не задана");
}
