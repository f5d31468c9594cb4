// Worked cases of the service-life assessment, every expected figure worked out by hand
// from the design tables and the recorder's counts.
#include "ServiceLife.h"
#include "DesignClassification.h"
#include "DutyClassification.h"
#include "ImageBuilder.h"
#include "ServiceLifeTable.h"

#include <gtest/gtest.h>

using namespace ostrevik;
using namespace std::chrono_literals;
using ostrevik::testing::ImageBuilder;

namespace
{

// The default readout of Assess, paired with its default installation 312, December 2003. The
// forecast dates worked by hand for that pair rest on the 3,623 days from 2003-12-31 to this day,
// so moving it shifts the expected rates and months.
constexpr std::chrono::year_month_day kTenYearsOn = 2013y / 12 / 1;

// A winch of nominal capacity 1000 unless told: with an idle winch of capacity 0 beside
// it, the crane's share is this winch's own.
WinchSummary Winch(float e, std::uint32_t cycles, std::optional<float> km, std::uint32_t minutes,
                   std::uint16_t capacity = 1000)
{
    // The per-band arrays keep their initial values: this helper does not derive them from the
    // totals. A test of the band counters fills CycleCount or LoadMinutes itself and must keep
    // them in step with the totals passed here.
    WinchSummary w;
    w.NominalCapacity = capacity;
    w.CharacteristicNumber = e;
    w.TotalCycles = cycles;
    // Kp is E per cycle, so without cycles it stays unset, and the rest at the spectrum is then
    // answered with "нет Kp". The quotient is formed in long double and rounded to float once:
    // 25,000 over 100,000 cycles gives 0.25.
    if (cycles != 0)
        w.Kp = static_cast<float>(static_cast<long double>(e) / cycles);
    // Km is the caller's free choice and is not checked against the minutes. The equivalent hours
    // follow from both: Km 0.5 over 60,000 minutes is 0.5 x 1000 h = 500 h.
    w.Km = km;
    w.TotalLoadMinutes = minutes;
    return w;
}

// A choice left at {} means that no design was given for that subject. Capacity, prior duty, day
// of manufacture and kind keep their initial values, so a test that needs them sets them on the
// returned object.
DesignClassification Design(DesignChoice crane, DesignChoice m1 = {}, DesignChoice m2 = {})
{
    return {crane, {m1, m2}};
}

// Runs an assessment without an earlier readout, so the forecast can rest on the rate since
// installation alone. The installation is packed as year times 100 plus month, counted from 2000:
// 312 is 2003-12 and 1105 is 2011-05.
ServiceLifeAssessment Assess(const WinchSummary &w1, const WinchSummary &w2,
                             const DesignClassification &design, std::uint16_t installed = 312,
                             std::chrono::year_month_day readout = kTenYearsOn)
{
    LongTermSummary s;
    // Index 0 is winch 1 and index 1 is winch 2; the results keep this order, so crane.winch[1]
    // and mechanism[1] in the checks below belong to w2.
    s.winch = {w1, w2};
    // The motor ran longer than any winch was under load.
    s.MotorMinutes = 100000000;
    return AssessServiceLife(s, installed, readout, design);
}

// Group n, its design value, and what brings a winch to 100 %, to 89.95 % and just below.
struct GroupBound {
    // Runs from 1 to 7 in both tables. Group 8 has no design value and so no share to bring to a
    // mark; the tests of DesignValue and of undefined inputs cover it.
    int group;
    // Compared with the result of DesignValue for exact equality, which holds because the seven
    // values in either table are whole numbers.
    long double design;
    float atDesign;  // crane: E; mechanism: minutes under load at Km 0.25
    float atMark;    // 0.8995 of the design
    float belowMark; // the next value down that the recorder can hold
};

// The design value of a group is the largest product of the upper ends of a cell's
// classes over the group's cells, group n holding C(n+1)/Q1, Cn/Q2, C(n-1)/Q3, C(n-2)/Q4
// (the same with T and L). Crane, C0..C8 ending at 16,000; 32,000; 63,000; 125,000;
// 250,000; 500,000; 1,000,000; 2,000,000; 4,000,000 cycles, Q1..Q4 at 1/8, 1/4, 1/2, 1:
//   A1: C2/Q1 7,875; C1/Q2 8,000; C0/Q3 8,000                     -> 8,000
//   A2: C3/Q1 15,625; C2/Q2 15,750; C1/Q3 16,000; C0/Q4 16,000     -> 16,000
//   A3: C4/Q1 31,250; C3/Q2 31,250; C2/Q3 31,500; C1/Q4 32,000     -> 32,000
//   A4: C5/Q1 62,500; C4/Q2 62,500; C3/Q3 62,500; C2/Q4 63,000     -> 63,000
//   A5: 125,000 in each of C6/Q1, C5/Q2, C4/Q3, C3/Q4              -> 125,000
//   A6: 250,000 in each; A7: 500,000 in each; A8 holds C9/Q1, which has no upper end.
// E itself brings the crane there. The step below is 1/16, coarser than a float's below
// 2^20.
constexpr GroupBound kCraneGroups[] = {
    {1, 8000, 8000, 7196, 7195.9375f},
    {2, 16000, 16000, 14392, 14391.9375f},
    {3, 32000, 32000, 28784, 28783.9375f},
    {4, 63000, 63000, 56668.5f, 56668.4375f},
    {5, 125000, 125000, 112437.5f, 112437.4375f},
    {6, 250000, 250000, 224875, 224874.9375f},
    {7, 500000, 500000, 449750, 449749.9375f},
};
// Mechanism, T0..T8 ending at 200; 400; 800; 1,600; 3,200; 6,300; 12,500; 25,000; 50,000 h:
//   M1: T2/L1 100; T1/L2 100; T0/L3 100                            -> 100
//   M2: 200 in each; M3: 400 in each
//   M4: T5/L1 787.5; T4/L2 800; T3/L3 800; T2/L4 800                -> 800
//   M5: T6/L1 1,562.5; T5/L2 1,575; T4/L3 1,600; T3/L4 1,600        -> 1,600
//   M6: T7/L1 3,125; T6/L2 3,125; T5/L3 3,150; T4/L4 3,200          -> 3,200
//   M7: T8/L1 6,250; T7/L2 6,250; T6/L3 6,250; T5/L4 6,300          -> 6,300
//   M8 holds T9/L1, open at the top.
// Minutes at Km 0.25, S = minutes / 240 hours; one minute below the mark.
constexpr GroupBound kMechanismGroups[] = {
    {1, 100, 24000, 21588, 21587},        {2, 200, 48000, 43176, 43175},
    {3, 400, 96000, 86352, 86351},        {4, 800, 192000, 172704, 172703},
    {5, 1600, 384000, 345408, 345407},    {6, 3200, 768000, 690816, 690815},
    {7, 6300, 1512000, 1360044, 1360043},
};

} // namespace

// A class pair is worth the product of its two upper ends, and a group the largest product among
// its cells. No value comes back where an upper end is open, a class or group is out of range, or
// a typed number is zero or above the limit.
TEST(DesignValue, GroupsClassPairsAndDirectValues)
{
    const struct {
        DesignChoice choice;
        DesignSubject subject;
        // Empty stands for "no design value". It differs from 0, so a result of 0 for an open
        // class would fail the comparison instead of passing as an undefined one.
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
        {DesignChoice::ofGroup(8), DesignSubject::Crane, std::nullopt},     // holds C9/Q1
        {DesignChoice::ofGroup(8), DesignSubject::Mechanism, std::nullopt}, // holds T9/L1
        {DesignChoice{}, DesignSubject::Crane, std::nullopt},
    };
    // The trace names the choice in its written form, since the rows of the table carry no names
    // of their own.
    for (const auto &c : cases) {
        SCOPED_TRACE(DesignChoiceText(c.choice, c.subject));
        EXPECT_EQ(DesignValue(c.choice, c.subject), c.value);
    }
    // Groups 1 to 7 are checked against the figures worked out above the tables. That also ties
    // those figures to the code, so the service-life tests below can use the same rows as their
    // inputs.
    for (const GroupBound &g : kCraneGroups)
        EXPECT_EQ(DesignValue(DesignChoice::ofGroup(g.group), DesignSubject::Crane), g.design)
            << "A" << g.group;
    for (const GroupBound &g : kMechanismGroups)
        EXPECT_EQ(DesignValue(DesignChoice::ofGroup(g.group), DesignSubject::Mechanism), g.design)
            << "M" << g.group;
}

// The text lists the cells whose product equals the group's design value, from the highest use
// class down. For M5 the products are 1,562.5, 1,575, 1,600 and 1,600, which leaves T4/L3 and
// T3/L4. A choice without a design value gives an empty text, and a typed value gives "задано", as
// it belongs to no cell.
TEST(DesignValue, AGroupStandsForTheCellsThatReachItsLargestProduct)
{
    const struct {
        DesignChoice choice;
        DesignSubject subject;
        const char *cells;
    } cases[] = {
        {DesignChoice::ofGroup(1), DesignSubject::Crane, "C1/Q2, C0/Q3"}, // not C2/Q1, 7,875
        {DesignChoice::ofGroup(2), DesignSubject::Crane, "C1/Q3, C0/Q4"},
        {DesignChoice::ofGroup(4), DesignSubject::Crane, "C2/Q4"},
        {DesignChoice::ofGroup(5), DesignSubject::Crane, "C6/Q1, C5/Q2, C4/Q3, C3/Q4"},
        {DesignChoice::ofGroup(8), DesignSubject::Crane, ""},
        {DesignChoice::ofGroup(4), DesignSubject::Mechanism, "T4/L2, T3/L3, T2/L4"},
        {DesignChoice::ofGroup(5), DesignSubject::Mechanism, "T4/L3, T3/L4"},
        {DesignChoice::ofGroup(7), DesignSubject::Mechanism, "T5/L4"},
        {DesignChoice::ofClasses(5, 1), DesignSubject::Mechanism, "T5/L1"},
        {DesignChoice::ofClasses(9, 1), DesignSubject::Mechanism, ""},
        {DesignChoice::ofValue(1000), DesignSubject::Mechanism, "задано"},
        {DesignChoice{}, DesignSubject::Crane, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesignCellsText(c.choice, c.subject), c.cells)
            << DesignChoiceText(c.choice, c.subject);
    // Every cell of a group is where the summary's classification puts it.
    for (int group = 1; group <= 8; ++group) {
        // The use class and the spectrum class of a listed cell add up to the group number plus 2:
        // C6/Q1, C5/Q2, C4/Q3 and C3/Q4 all add up to 7 and belong to A5. The round trip catches a
        // change made to one of the two functions and not to the other.
        for (const DesignChoice &cell : GroupCells(group))
            EXPECT_EQ(GroupOfCell(cell.useClass, cell.spectrumClass), group);
        // Group n would take C(n-2) with Q4, and for group 1 that is class -1, which does not
        // exist. Group 1 therefore has three cells and the others four.
        EXPECT_EQ(GroupCells(group).size(), group == 1 ? 3u : 4u) << group;
    }
}

// Parsing judges the form and the range of a choice, not whether it can be assessed: C9/Q4 and M8
// are accepted here although DesignValue has no value for them. The subject decides which letters
// count, so "A5" is a crane group but is refused for a mechanism.
TEST(DesignText, ChoicesReadBackAsWritten)
{
    const struct {
        const char *text;
        DesignSubject subject;
        // Two kinds of "nothing" are kept apart. An empty text gives a present but unset choice,
        // meaning that no design was entered, while a refused text gives no choice at all. Merging
        // them would let a typing error pass as an empty field.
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
        // "99999999999" does not fit in 32 bits and has to be refused rather than wrapped round to
        // a smaller, acceptable number.
        EXPECT_EQ(ParseDesignChoice(c.text, c.subject), c.choice);
        // Refused texts have no choice to write out, and reading an empty optional would be
        // undefined, so the way back is tried for accepted texts alone. Each of them must come
        // back character for character.
        if (c.choice) {
            EXPECT_EQ(DesignChoiceText(*c.choice, c.subject), c.text);
        }
    }
}

// The kept line has three fixed parts in a fixed order, crane, winch1 and winch2, which are
// written even when empty; further parts follow only when they hold something. The reader accepts
// that order and those separators alone.
TEST(DesignText, WholeDesignReadsBackAndRefusesAnythingElse)
{
    // One design of each form, a class pair, a group and a typed value, so that a single line
    // exercises all three.
    const DesignClassification design = Design(
        DesignChoice::ofClasses(5, 2), DesignChoice::ofGroup(5), DesignChoice::ofValue(1575));
    EXPECT_EQ(FormatDesignClassification(design), "crane=C5/Q2;winch1=M5;winch2=1575");
    EXPECT_EQ(ParseDesignClassification("crane=C5/Q2;winch1=M5;winch2=1575"), design);
    EXPECT_EQ(ParseDesignClassification("crane=;winch1=;winch2="), DesignClassification{});
    EXPECT_EQ(FormatDesignClassification({}), "crane=;winch1=;winch2=");
    // The capacity is 0 until it is typed, and a 0 is not written: the line above ends after
    // winch2, while this one gains ";capacity=1250".
    DesignClassification rated = design;
    rated.craneCapacity = 1250;
    EXPECT_EQ(FormatDesignClassification(rated), "crane=C5/Q2;winch1=M5;winch2=1575;capacity=1250");
    EXPECT_EQ(ParseDesignClassification("crane=C5/Q2;winch1=M5;winch2=1575;capacity=1250"), rated);
    // 65535 is the largest capacity accepted; 65536 is among the refused lines below.
    EXPECT_EQ(ParseDesignClassification("crane=;winch1=;winch2=;capacity=65535")->craneCapacity,
              65535u);
    // An explicit capacity=0 is refused although a missing part means the same 0. The two literals
    // that stand on lines of their own join into one text, the case of a separator left at the
    // end.
    for (const char *bad :
         {"crane=A5;winch1=M5;winch2=M4;capacity=0", "crane=A5;winch1=M5;winch2=M4;capacity=65536",
          "crane=A5;winch1=M5;winch2=M4;capacity=",
          "crane=A5;winch1=M5;winch2=M4;"
          "capacity=12;",
          "crane=A5;winch1=M5;winch2=M4;load=12"})
        EXPECT_EQ(ParseDesignClassification(bad), std::nullopt) << bad;
    // These break the fixed part of the line: parts missing, a separator at the end, parts out of
    // order, a mechanism group given to the crane, a group beyond 8, and commas in place of
    // semicolons.
    for (const char *bad : {"", "crane=A5", "crane=A5;winch1=M5", "crane=A5;winch1=M5;winch2=M4;",
                            "winch1=M5;crane=A5;winch2=M4", "crane=M5;winch1=M5;winch2=M4",
                            "crane=A5;winch1=M5;winch2=M9", "crane=A5,winch1=M5,winch2=M4"})
        EXPECT_EQ(ParseDesignClassification(bad), std::nullopt) << bad;
}

// Drives each group of both tables to three points and checks share, mark and design value
// together. The middle point lies exactly on a rounding half, 899.5 tenths of a percent, and
// 0.8995 has no exact binary form. A calculation that rounds on the way could therefore fall to
// 899 and miss the warning.
TEST(ServiceLife, EveryGroupAtItsDesignAtTheWarningMarkAndJustBelow)
{
    const struct {
        // A pointer to member picks the column of GroupBound, so the same loops serve all three
        // points and both tables.
        float GroupBound::*value;
        // In tenths of a percent, so 1000 is 100.0 %.
        std::int64_t share;
        // The mark follows the share as shown: warning at 900 tenths, exhausted at 1000. For A1,
        // 7,196 of 8,000 rounds to 900 and warns, while 7,195.9375 is 89.9492 %, rounds to 899 and
        // stays normal.
        LifeMark mark;
    } points[] = {
        {&GroupBound::atDesign, 1000, LifeMark::Exhausted},
        {&GroupBound::atMark, 900, LifeMark::Warning}, // 89.95 % shown as 90.0 %
        {&GroupBound::belowMark, 899, LifeMark::Normal},
    };
    for (const auto &p : points) {
        for (const GroupBound &g : kCraneGroups) {
            SCOPED_TRACE(::testing::Message() << "A" << g.group << " " << g.*p.value);
            // E is handed over directly and the 1000 cycles serve merely as a count other than
            // zero. The second winch is empty with capacity 0, which makes the crane's capacity
            // that of the first and its weight 1.
            const LifeFigure f =
                Assess(Winch(g.*p.value, 1000, {}, 0), {}, Design(DesignChoice::ofGroup(g.group)))
                    .crane.figure;
            EXPECT_EQ(f.shareTenths, p.share);
            EXPECT_EQ(f.mark, p.mark);
            // The cast loses nothing, as the design values of groups 1 to 7 are whole; the factor
            // 10 turns them into the tenths held by the figure.
            EXPECT_EQ(f.designTenths, static_cast<std::int64_t>(g.design) * 10);
        }
        for (const GroupBound &g : kMechanismGroups) {
            SCOPED_TRACE(::testing::Message() << "M" << g.group << " " << g.*p.value);
            // The minutes in the table are whole and below 2^24, so the float column holds them
            // exactly and the cast does not cut anything off.
            const auto minutes = static_cast<std::uint32_t>(g.*p.value);
            // The mechanism needs Km and minutes, so E and cycles stay 0. The duty is given to
            // winch 2 and its result read at index 1, which would also show up a mix-up of the two
            // winches. For M1, 24,000 minutes x 0.25 / 60 is 100 h.
            const LifeFigure f = Assess({}, Winch(0, 0, 0.25f, minutes),
                                        Design({}, {}, DesignChoice::ofGroup(g.group)))
                                     .mechanism[1];
            EXPECT_EQ(f.shareTenths, p.share);
            EXPECT_EQ(f.mark, p.mark);
            EXPECT_EQ(f.designTenths, static_cast<std::int64_t>(g.design) * 10);
        }
    }
}

TEST(ServiceLife, ExhaustedShownAt100PercentLeavesNothing)
{
    // 7999.75 of 8000 is 99.996875 %: shown 100.0 %, and so exhausted; the quarter cycle
    // the count still holds is no rest to work on, at the spectrum neither.
    const ServiceLifeAssessment a =
        Assess(Winch(7999.75f, 31999, {}, 0), {}, Design(DesignChoice::ofGroup(1)));
    // Refers into the assessment, which has to stay alive as a named object while the figure is
    // read.
    const LifeFigure &f = a.crane.figure;
    EXPECT_EQ(f.shareTenths, 1000);
    EXPECT_EQ(f.mark, LifeMark::Exhausted);
    EXPECT_EQ(f.remainingTenths, 0);
    EXPECT_EQ(f.remainingAtSpectrumTenths, 0);
    const std::vector<SummaryRow> rows = ServiceLifeRows(a, ",");
    // Rows are addressed by position: 8 is the rest in equivalent cycles, 9 the rest in work
    // cycles and 13 the crane's state. Inserting a row in the crane's part means renumbering these
    // indices here and in the tests below.
    EXPECT_EQ(rows[8].winch1, "0");
    EXPECT_EQ(rows[9].winch1, "0");
    EXPECT_EQ(rows[13].winch1, "ресурс исчерпан");
    // 7995.9375 is 99.949 %, 99.9 %: 4.0625 cycles left, 16.25 work cycles over the
    // 31,984 that made 7995.9375.
    const LifeFigure below =
        Assess(Winch(7995.9375f, 31984, {}, 0), {}, Design(DesignChoice::ofGroup(1))).crane.figure;
    EXPECT_EQ(below.shareTenths, 999);
    // A rest is cut off where a share or a used figure is rounded: 4.0625 is 40.625 tenths and
    // gives 40, and about 16.25 work cycles give 162, not 163. What is left is thus not shown
    // larger than it is.
    EXPECT_EQ(below.remainingTenths, 40);
    EXPECT_EQ(below.remainingAtSpectrumTenths, 162);
    // 1.25 % is shown 1.3 %: halves go up.
    EXPECT_EQ(Assess(Winch(100, 100, {}, 0), {}, Design(DesignChoice::ofGroup(1)))
                  .crane.figure.shareTenths,
              13);
}

// One pair of differing winches is followed from the summary through the figures to the printed
// rows. The crane sums up both winches, each at its weight, whereas each mechanism is judged by
// its own hours and its own design.
TEST(ServiceLife, BothWinchesDifferingWithTheirForecasts)
{
    // Installed 2003-12, counted from 2003-12-31; read 2013-12-01: 3623 days.
    // Winch 1 of capacity 1000, winch 2 of 500: the crane carries winch 2's cycles at
    // (1/2)^3 of their weight.
    const ServiceLifeAssessment a = Assess(
        Winch(25000, 100000, 0.5f, 60000), Winch(118750, 475000, 0.125f, 400000, 500),
        Design(DesignChoice::ofGroup(5), DesignChoice::ofGroup(5), DesignChoice::ofClasses(5, 1)));
    // All three designs are given and have a value, so there is nothing to ask the user for.
    EXPECT_TRUE(a.missing.empty());
    ASSERT_EQ(a.installed, 2003y / 12 / 1);
    // The installation is known to the month only. The first day dates the installation and the
    // last day starts the count for the rates, so the two are held separately.
    ASSERT_EQ(a.rateFrom, 2003y / 12 / 31);
    EXPECT_EQ(a.crane.capacity, 1000u);
    EXPECT_FALSE(a.crane.capacityGiven);
    EXPECT_EQ(a.crane.winch[0].contributionTenths, 250000);
    // ownTenths is the winch's E before weighting, contributionTenths what reaches the crane:
    // 118,750 x 0.125 = 14,843.75. In tenths that is 148,437.5, and the half goes up to 148,438.
    EXPECT_EQ(a.crane.winch[1].ownTenths, 1187500);
    EXPECT_EQ(a.crane.winch[1].contributionTenths, 148438); // 14,843.75

    const struct {
        const char *name;
        // References into the assessment above, which outlives the table; the figures are not
        // copied.
        const LifeFigure &figure;
        std::int64_t used, design, share;
        LifeMark mark;
        // Used figures round the half up and rests are cut off, so the crane's two do not add up
        // to the design in tenths: 398,438 + 851,562 = 1,250,000 only because one half went up and
        // the other was dropped.
        std::int64_t remaining, remainingAtSpectrum, rate;
        std::chrono::year_month exhaustion;
        bool past;
    } cases[] = {
        // E = 25,000 + 118,750 / 8 = 39,843.75 of 125,000: 31.875 %, 31.9; 85,156.25 left,
        // over 575,000 work cycles that made 39,843.75: 1,228,921.5 work cycles; 31.875 % x
        // 365.25 / 3623 = 3.213 % a year; 3623 x 125000 / 39843.75 = 11366.27 days on is
        // 2035-02-12.
        {"crane", a.crane.figure, 398438, 1250000, 319, LifeMark::Normal, 851562, 12289215, 32,
         2035y / 2, false},
        // Km 0.5 over 1000 h: S = 500 h of M5's 1600 h, 31.25 %, 31.3 (halves up); 1100 h
        // left, 2200 h under load; 3.150 % a year; 3623 x 3.2 = 11593.6 days on is 2035-09-27.
        {"mechanism 1", a.mechanism[0], 5000, 16000, 313, LifeMark::Normal, 11000, 22000, 32,
         2035y / 9, false},
        // T5/L1 is 6300 h x 0.125 = 787.5 h; Km 0.125 over 6666.67 h: S = 833.33 h, 105.82 %,
        // nothing left; 10.67 % a year; 3623 x 0.945 = 3423.7 days on is 2013-05-15, before
        // the readout.
        {"mechanism 2", a.mechanism[1], 8333, 7875, 1058, LifeMark::Exhausted, 0, 0, 107, 2013y / 5,
         true},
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
        // Past means that the projected day lies before the readout, not merely that the share is
        // above 100 %.
        EXPECT_EQ(c.figure.exhaustionPast, c.past);
        // The record covers 3,623 days, well over the 365.25 below which a rate is flagged as
        // resting on little data.
        EXPECT_FALSE(c.figure.shortRecord);
        // Empty, because a month of exhaustion was found; in the other case this field holds the
        // reason why there is none.
        EXPECT_EQ(c.figure.noForecast, "");
    }

    const std::vector<SummaryRow> rows = ServiceLifeRows(a, ",");
    // Stops the test at a wrong count, since the loop below uses the row number as an index into
    // the expected list.
    ASSERT_EQ(rows.size(), kLifeCraneRows + kLifeMechanismRows);
    // The crane's rows use the first column, apart from those that describe each winch, and leave
    // the second empty. Rests in cycles are printed whole and cut off, 851,562 tenths as 85156,
    // while hours keep one decimal. A design value shows a decimal only when it has one: 1600 but
    // 787,5.
    const std::vector<SummaryRow> expected = {
        {"Грузоподъёмность лебёдки G:", "1000", "500"},
        {"Грузоподъёмность крана G_кр:", "1000 (наибольшая)", ""},
        {"Kp x C лебёдки:", "25000,0", "118750,0"},
        {"Вклад в E крана, (G/G_кр)^3 x Kp x C:", "25000,0", "14843,8"},
        {"Использовано эквивалентных циклов E:", "39843,8", ""},
        {"Из них до ограничителя, x f1:", "0,0", ""},
        {"E_d, экв. циклов при полной нагрузке:", "125000", ""},
        {"Использовано ресурса крана, %:", "31,9", ""},
        {"Остаток эквивалентных циклов:", "85156", ""},
        {"Остаток рабочих циклов при Kp:", "1228921", ""},
        {"Расход ресурса крана, % в год:", "3,2", ""},
        {"Расход с прошлого считывания, % в год:", "", ""},
        {"Прогноз исчерпания ресурса крана:", "2035-02", ""},
        {"Состояние крана:", "в пределах ресурса", ""},
        {"Примечания:", "", ""},
        {"Использовано эквивалентных часов S:", "500,0", "833,3"},
        {"Из них до ограничителя, x f1:", "0,0", "0,0"},
        {"D, часов при полной нагрузке:", "1600", "787,5"},
        {"Использовано ресурса механизма, %:", "31,3", "105,8"},
        {"Остаток эквивалентных часов:", "1100,0", "0,0"},
        {"Остаток часов под нагрузкой при Km:", "2200,0", "0,0"},
        {"Расход ресурса механизма, % в год:", "3,2", "10,7"},
        {"Расход с прошлого считывания, % в год:", "", ""},
        {"Прогноз исчерпания ресурса механизма:", "2035-09", "2013-05 (уже прошёл)"},
        {"Состояние механизма:", "в пределах ресурса", "ресурс исчерпан"},
        {"Примечания:", "", ""},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].label, expected[i].label) << i;
        EXPECT_EQ(rows[i].winch1, expected[i].winch1) << rows[i].label;
        EXPECT_EQ(rows[i].winch2, expected[i].winch2) << rows[i].label;
    }
}

// The weight of a winch is (G / crane capacity)^3. The crane's capacity is the typed one or,
// without it, the larger of the two winches, and a typed one that is smaller than a winch is
// refused.
TEST(ServiceLife, CraneCarriesEachWinchAtItsCapacityRatioCubed)
{
    const DesignClassification a1 = Design(DesignChoice::ofGroup(1));
    // Takes the design by value, so setting the capacity leaves the shared a1 unchanged for the
    // rows that have none typed.
    const auto rated = [](DesignClassification design, std::uint32_t capacity) {
        design.craneCapacity = capacity;
        return design;
    };
    const struct {
        const char *name;
        WinchSummary w1, w2;
        DesignClassification design;
        std::uint32_t capacity;
        // The two rows with ratio 2/3 both show 71,960 tenths, yet one warns and the other does
        // not: 24,286.4375 x 8 / 27 is 7,195.98, which rounds up to 7,196.0. The share must
        // therefore come from the unrounded E; taken from this field it would be 89.95 % in both
        // rows.
        std::int64_t used;
        // Empty where the capacity makes a share meaningless. The figure then keeps the normal
        // mark, which says nothing about the crane's state.
        std::optional<std::int64_t> share;
        LifeMark mark;
        std::vector<std::string> notes;
        // Has a default, so that rows without a refusal can leave it out.
        std::string refused = {};
    } cases[] = {
        // 1000 x (1/2)^3 + 4000 x (1/4)^3 = 125 + 62.5 of 8000: 2.34 %.
        {"typed capacity above both winches",
         Winch(1000, 1000, {}, 0, 1000),
         Winch(4000, 4000, {}, 0, 500),
         rated(a1, 2000),
         2000,
         1875,
         23,
         LifeMark::Normal,
         {}},
        // 0 + 24,286.5 x (200/300)^3 = 24,286.5 x 8 / 27 = 7196 of 8000: 89.95 % exactly,
        // shown 90.0 %; a sixteenth less is 89.9499 %. No binary fraction holds 8/27.
        {"ratio 2/3 to the mark",
         Winch(0, 0, {}, 0, 300),
         Winch(24286.5f, 30000, {}, 0, 200),
         a1,
         300,
         71960,
         900,
         LifeMark::Warning,
         {}},
        {"ratio 2/3 below the mark",
         Winch(0, 0, {}, 0, 300),
         Winch(24286.4375f, 30000, {}, 0, 200),
         a1,
         300,
         71960,
         899,
         LifeMark::Normal,
         {}},
        // A winch of capacity 0 counts nothing toward the crane.
        {"winch 2 of capacity 0",
         Winch(4000, 4000, {}, 0, 600),
         Winch(2000, 2000, {}, 0, 0),
         a1,
         600,
         40000,
         500,
         LifeMark::Normal,
         {"грузоподъёмность лебёдки 2 равна 0: её циклы не учтены"}},
        // The crane given at less than winch 1 would carry winch 1 beyond full load, 8 x 1000:
        // a typing error, refused rather than shown exhausted.
        {"typed capacity below a winch",
         Winch(1000, 1000, {}, 0, 1000),
         Winch(0, 0, {}, 0, 0),
         rated(a1, 500),
         500,
         80000,
         std::nullopt,
         LifeMark::Normal,
         {},
         "грузоподъёмность крана меньше грузоподъёмности лебёдки 1"},
        // Recorded cycles with no capacity to weigh them give no figure, not 0 %.
        {"no capacity anywhere",
         Winch(1000, 1000, {}, 0, 0),
         Winch(0, 0, {}, 0, 0),
         a1,
         0,
         0,
         std::nullopt,
         LifeMark::Normal,
         {"грузоподъёмность лебёдки 1 равна 0: её циклы не учтены"},
         "нет грузоподъёмности лебёдок"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ServiceLifeAssessment a = Assess(c.w1, c.w2, c.design);
        EXPECT_EQ(a.crane.capacity, c.capacity);
        EXPECT_EQ(a.crane.capacityGiven, c.design.craneCapacity != 0);
        // The used figure is checked even where the share is withheld: a crane typed at half of
        // winch 1 still reports 1000 x 2^3 = 8,000 cycles, and one without any capacity reports 0.
        EXPECT_EQ(a.crane.figure.usedTenths, c.used);
        EXPECT_EQ(a.crane.figure.shareTenths, c.share);
        EXPECT_EQ(a.crane.figure.mark, c.mark);
        EXPECT_EQ(a.crane.figure.notes, c.notes);
        // A refusal shows in two places, as the reason for having no forecast and as the first
        // entry of the list of things the user must supply.
        if (!c.refused.empty()) {
            EXPECT_EQ(a.crane.figure.noForecast, c.refused);
            EXPECT_EQ(a.missing.front(), c.refused);
        }
    }
}

// Counting from the last day gives the shortest span that the installation month allows, so the
// rate comes out no lower than from any other day of it. The readout has to be later than that
// last day; otherwise there is no span to divide by and no rate.
TEST(ServiceLife, RatesCountFromTheInstallationMonthsLastDay)
{
    // 1000 of 8000 cycles. Installed 2003-12: counted from 2003-12-31.
    const WinchSummary busy = Winch(1000, 1000, {}, 0);
    // With 1,000 of 8,000 used, the design is reached at eight times the span counted so far,
    // which makes the dates in the table easy to check.
    const DesignClassification a1 = Design(DesignChoice::ofGroup(1));
    const struct {
        std::uint16_t installed;
        std::chrono::year_month_day readout;
        std::optional<std::int64_t> rate;
        // Set while the span is under 365.25 days: 365 days are short, 366 are not. The rate and
        // the forecast are still given, with a remark appended to each text.
        bool shortRecord;
        const char *rateText, *forecast;
    } cases[] = {
        {312, 2003y / 11 / 30, std::nullopt, false, "", "дата считывания раньше даты установки"},
        {312, 2003y / 12 / 1, std::nullopt, false, "", "считано в месяц установки"},
        {312, 2003y / 12 / 31, std::nullopt, false, "", "считано в месяц установки"},
        // 1 day: 12.5 % x 365.25 = 4565.6 % a year; 8 days on is 2004-01-08.
        {312, 2004y / 1 / 1, 45656, true, "4565,6 (мало данных)", "2004-01 (мало данных)"},
        // 365 days, less than a year of 365.25: 12.51 %; 2920 days on is 2011-12-29.
        {312, 2004y / 12 / 30, 125, true, "12,5 (мало данных)", "2011-12 (мало данных)"},
        // 366 days: 12.47 %; 2928 days on is 2012-01-06.
        {312, 2004y / 12 / 31, 125, false, "12,5", "2012-01"},
        // Installed 2004-02, counted from the leap day 2004-02-29; 366 days to 2005-03-01.
        {402, 2005y / 3 / 1, 125, false, "12,5", "2012-03"},
        // 5217 days: 8 x 5217 = 41736 days on is 2118-04-08, within 100 years of the
        // readout; a day later the mark is 41744 days on, 2118-04-16, beyond them.
        {312, 2018y / 4 / 13, 9, false, "0,9", "2118-04"},
        {312, 2018y / 4 / 14, 9, false, "0,9", "более 100 лет"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(IsoDateText(c.readout));
        const ServiceLifeAssessment a = Assess(busy, {}, a1, c.installed, c.readout);
        EXPECT_EQ(a.crane.figure.rateTenths, c.rate);
        EXPECT_EQ(a.crane.figure.shortRecord, c.shortRecord);
        // Row 10 is the crane's rate and row 12 its forecast; the latter carries the reason when
        // there is no date.
        const std::vector<SummaryRow> rows = ServiceLifeRows(a, ",");
        EXPECT_EQ(rows[10].winch1, c.rateText);
        EXPECT_EQ(rows[12].winch1, c.forecast);
    }
    // The input rows name the day from which the rates count. February 2004 has to give the 29th,
    // so a fixed length of 28 days would be caught here.
    const std::vector<SummaryRow> inputs =
        ServiceLifeInputRows(1, 402, 2005y / 3 / 1, "", DesignClassification{}, ",");
    EXPECT_EQ(inputs[2].label, "Расход ресурса считается с:");
    EXPECT_EQ(inputs[2].winch1, "2004-02-29, конца месяца установки");
}

// Two sorts of doubt are noted without withholding the figures: a band counter standing at its
// top, which may have lost further counts, and a time under load longer than the motor or the
// calendar allows.
TEST(ServiceLife, CountersTheKeyCannotProveAreNoted)
{
    const std::string full = "счётчик переполнен: использовано не меньше показанного";
    // Large typed values, so that counts near 65,535 stay below the design and the notes are
    // looked at on their own.
    const DesignClassification design =
        Design(DesignChoice::ofValue(1000000), DesignChoice::ofValue(100000));
    WinchSummary topCycles = Winch(65535, 65535, 1.0f, 60);
    // The fourth entry is band 4, and the total passed above equals it. A full cycle counter
    // touches the crane's E alone, hence a note on the crane and none on the mechanism.
    topCycles.CycleCount = {0, 0, 0, 65535, 0};
    // 65,535 full hours and 59 minutes in one band; it is the hours that stand at the top. That is
    // about 2,731 days, less than the ten years to the default readout, so the calendar note stays
    // out of this case.
    WinchSummary topHours = Winch(10, 10, 1.0f, 65535 * 60 + 59);
    topHours.LoadMinutes = {0, 0, 0, 65535 * 60 + 59, 0};
    // One below the top in both counters, with the odd minutes kept, shows that the minutes do not
    // bring on the note.
    WinchSummary belowTop = Winch(65534, 65534, 1.0f, 65534 * 60 + 59);
    belowTop.CycleCount = {0, 0, 0, 65534, 0};
    belowTop.LoadMinutes = {0, 0, 0, 65534 * 60 + 59, 0};
    const std::string overMotor =
        "время под нагрузкой лебёдки 1 больше моточасов: показания неправдоподобны";
    // Unlike the rates, this limit counts from the first day of the installation month. That is
    // the longest span possible, so a winch that has been busy since that first day is not called
    // implausible.
    const std::string overCalendar =
        "время под нагрузкой лебёдки 1 больше времени с установки: показания неправдоподобны";
    const struct {
        const char *name;
        WinchSummary winch;
        std::uint32_t motorMinutes;
        std::chrono::year_month_day readout;
        // The two lists are kept apart because a counter at its top concerns one of the two
        // figures, while an implausible time under load casts doubt on both.
        std::vector<std::string> crane, mechanism;
    } cases[] = {
        {"band cycles at the top", topCycles, 100000000, kTenYearsOn, {full}, {}},
        {"band hours at the top", topHours, 100000000, kTenYearsOn, {}, {full}},
        {"one below the top", belowTop, 100000000, kTenYearsOn, {}, {}},
        // 60 minutes under load against 59 motor minutes.
        {"more than the motor", Winch(10, 10, 1.0f, 60), 59, kTenYearsOn, {overMotor}, {overMotor}},
        {"as much as the motor", Winch(10, 10, 1.0f, 60), 60, kTenYearsOn, {}, {}},
        // From 2003-12-01 to 2003-12-02 is 1440 minutes.
        {"more than the calendar",
         Winch(10, 10, 1.0f, 1441),
         100000000,
         2003y / 12 / 2,
         {overCalendar},
         {overCalendar}},
        {"as much as the calendar", Winch(10, 10, 1.0f, 1440), 100000000, 2003y / 12 / 2, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The summary is built here and not by Assess, which fixes the motor minutes at a value
        // too high for the motor check to respond.
        LongTermSummary s;
        s.winch = {c.winch, {}};
        s.MotorMinutes = c.motorMinutes;
        const ServiceLifeAssessment a = AssessServiceLife(s, 312, c.readout, design);
        EXPECT_EQ(a.crane.figure.notes, c.crane);
        EXPECT_EQ(a.mechanism[0].notes, c.mechanism);
        std::string shown;
        // Joins the expected notes with "; ", the way the row shows several of them in one cell.
        for (const std::string &note : c.mechanism)
            shown += (shown.empty() ? "" : "; ") + note;
        // The last row holds the mechanism's notes, the first column being winch 1.
        EXPECT_EQ(ServiceLifeRows(a, ",").back().winch1, shown);
    }
}

// Where a figure cannot be formed, the assessment gives a reason in place of a number. A winch
// that has done nothing has a share of 0 but no forecast; a missing design, an open class or dates
// that contradict each other leave the share itself empty.
TEST(ServiceLife, UndefinedInputsGiveStatedResults)
{
    const WinchSummary busy = Winch(25000, 100000, 0.5f, 60000);
    const DesignClassification all =
        Design(DesignChoice::ofGroup(5), DesignChoice::ofGroup(5), DesignChoice::ofGroup(5));
    // Works on a copy of the design, so the one shared by the other rows keeps no day of
    // manufacture.
    const auto made = [](DesignClassification design, std::chrono::year_month_day day) {
        design.manufactured = day;
        return design;
    };
    const struct {
        const char *name;
        WinchSummary winch;
        DesignClassification design;
        std::uint16_t installed;
        std::chrono::year_month_day readout;
        std::optional<std::int64_t> craneShare, mechanismShare;
        const char *craneForecast, *mechanismForecast;
        // The last case needs more than a float or a 32-bit count: 640,000,000 h less one minute
        // is 6,399,999,999 tenths once cut off, and the text must still end in 9,9.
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
        {"open top groups", busy, Design(DesignChoice::ofGroup(8), DesignChoice::ofGroup(8)), 312,
         kTenYearsOn, std::nullopt, std::nullopt,
         "группа A8 не ограничена сверху: задайте классы C и Q по паспорту или E_d",
         "группа M8 не ограничена сверху: задайте классы T и L по паспорту или D лебёдки 1", "",
         ""},
        // 25,000 of 125,000 and 500 h of 1600 h: 100,000 cycles left, 200,000 work cycles at
        // Kp 0.5 (25,000 over 100,000 cycles is 0.25: 400,000); 2200 h under load.
        // Dates outside the rules give no share at all, only the reason.
        {"readout before installation", busy, all, 312, 2003y / 11 / 30, std::nullopt, std::nullopt,
         "дата считывания раньше даты установки", "дата считывания раньше даты установки", "", ""},
        {"installation in the future", busy, all, 6512, kTenYearsOn, std::nullopt, std::nullopt,
         "дата считывания раньше даты установки", "дата считывания раньше даты установки", "", ""},
        {"readout on the installation day", busy, all, 312, 2003y / 12 / 1, 200, 313,
         "считано в месяц установки", "считано в месяц установки", "400000", "2200,0"},
        {"installation month 00", busy, all, 0, kTenYearsOn, std::nullopt, std::nullopt,
         "неверная дата установки 2000-00", "неверная дата установки 2000-00", "", ""},
        {"installation month 13", busy, all, 313, kTenYearsOn, std::nullopt, std::nullopt,
         "неверная дата установки 2003-13", "неверная дата установки 2003-13", "", ""},
        {"installation 65535", busy, all, 65535, kTenYearsOn, std::nullopt, std::nullopt,
         "неверная дата установки 20655-35", "неверная дата установки 20655-35", "", ""},
        {"readout that is no date", busy, all, 312, 2013y / 2 / 30, std::nullopt, std::nullopt,
         "неверная дата считывания", "неверная дата считывания", "", ""},
        {"made after the installation", busy, made(all, 2004y / 1 / 1), 312, kTenYearsOn,
         std::nullopt, std::nullopt, "дата изготовления крана позже даты установки",
         "дата изготовления крана позже даты установки", "", ""},
        // One band-1 cycle against a million: the mark is ages away. The rest at the
        // spectrum: 10^6 / 2^-6 - 1 cycles, 10^7 / 2^-6 - 1/60 hours.
        {"forecast beyond 100 years", Winch(0.015625f, 1, 0.015625f, 1),
         Design(DesignChoice::ofValue(1000000), DesignChoice::ofValue(kMaxDesignHours)), 312,
         kTenYearsOn, 0, 0, "более 100 лет", "более 100 лет", "63999999", "639999999,9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ServiceLifeAssessment a = Assess(c.winch, {}, c.design, c.installed, c.readout);
        // noAssessment is filled for faults in the dates, which concern the crane and both
        // mechanisms alike; the same text must then stand in the forecast row.
        if (!a.noAssessment.empty()) {
            EXPECT_EQ(a.noAssessment, c.craneForecast);
        }
        EXPECT_EQ(a.crane.figure.shareTenths, c.craneShare);
        EXPECT_EQ(a.mechanism[0].shareTenths, c.mechanismShare);
        EXPECT_EQ(a.crane.figure.exhaustion, std::nullopt);
        // A rate is expected in the one case whose name begins with "forecast"; the others have no
        // design, no duty or no usable span. The name takes part in the check, so renaming a case
        // can break it.
        EXPECT_EQ(a.crane.figure.rateTenths.has_value(),
                  std::string_view(c.name).starts_with("forecast"));
        const std::vector<SummaryRow> rows = ServiceLifeRows(a, ",");
        EXPECT_EQ(rows[12].winch1, c.craneForecast);
        // The mechanism's rows follow the crane's, so its forecast is number 8 and its rest under
        // load number 5 after them.
        EXPECT_EQ(rows[kLifeCraneRows + 8].winch1, c.mechanismForecast);
        EXPECT_EQ(rows[9].winch1, c.craneAtSpectrum);
        EXPECT_EQ(rows[kLifeCraneRows + 5].winch1, c.mechanismAtSpectrum);
        // Without a share the state is left blank too; printing "в пределах ресурса" would claim
        // something that was not assessed.
        if (!c.craneShare) {
            EXPECT_EQ(rows[7].winch1, "");
            EXPECT_EQ(rows[13].winch1, "");
        }
    }
}

// The list runs crane first, then the winches. Winch 1 has a usable group and adds nothing, and
// winch 2 is named although it is idle, because the open class is a matter of the design and not
// of the duty.
TEST(ServiceLife, MissingDesignsAreNamedOnceEach)
{
    const ServiceLifeAssessment a =
        Assess({}, {}, Design({}, DesignChoice::ofGroup(3), DesignChoice::ofClasses(9, 2)));
    EXPECT_EQ(a.missing,
              (std::vector<std::string>{"не задана проектная группа крана",
                                        "класс T9 не ограничен сверху: задайте D лебёдки 2"}));
}

TEST(ServiceLife, TakesTheKeysCountsThroughTheSummary)
{
    // Winch 1: 100 band-4 cycles (E 100, Kp 1) and 10 h in band 4 (Km 1), capacity 1000;
    // winch 2 idle, capacity 0; the motor ran 20 h.
    const KeyImage image = ImageBuilder()
                               .u16(9, 1105)
                               .u16(21, 1000)
                               .cycles(1, {0, 0, 0, 100, 0})
                               .loadTime(1, 4, 10, 0)
                               .u16(51, 20);
    // Goes through BuildSummary, so that E, Km and the minutes come from the recorded counts and
    // not from the Winch helper used elsewhere.
    const ServiceLifeAssessment a = AssessServiceLife(
        BuildSummary(image, ","), image.InstallDate(), 2012y / 5 / 1,
        Design(DesignChoice::ofGroup(1), DesignChoice::ofGroup(1), DesignChoice::ofGroup(1)));
    EXPECT_EQ(a.installed, 2011y / 5 / 1);
    EXPECT_EQ(a.crane.capacity, 1000u);
    EXPECT_EQ(a.crane.figure.usedTenths, 1000);
    EXPECT_EQ(a.crane.figure.shareTenths, 13); // 1.25 % of 8000
    // At Kp 1 a work cycle equals an equivalent one, so the rest is 8,000 - 100 = 7,900 cycles,
    // shown in tenths.
    EXPECT_EQ(a.crane.figure.remainingAtSpectrumTenths, 79000);
    // Winch 2 has capacity 0 but no cycles either, so nothing was left out of the count and no
    // note is due.
    EXPECT_EQ(a.crane.figure.notes, std::vector<std::string>{});
    EXPECT_EQ(a.mechanism[0].usedTenths, 100);
    EXPECT_EQ(a.mechanism[0].shareTenths, 100); // 10 h of 100 h
    // From 2011-05-31, 336 days: less than a year. 1.25 % x 365.25 / 336 = 1.36 % a year;
    // 336 x 80 = 26880 days on is 2085-01-02.
    EXPECT_TRUE(a.crane.figure.shortRecord);
    EXPECT_EQ(a.crane.figure.rateTenths, 14);
    EXPECT_EQ(a.crane.figure.exhaustion, 2085y / 1);
    // An idle winch with a design has used 0 %, which is a result; the date alone is missing, with
    // its reason.
    EXPECT_EQ(a.mechanism[1].shareTenths, 0);
    EXPECT_EQ(a.mechanism[1].noForecast, "нет времени под нагрузкой");

    DesignClassification rated =
        Design(DesignChoice::ofValue(125000), DesignChoice::ofClasses(5, 2));
    rated.craneCapacity = 1250;
    // The input rows repeat what was entered together with its form: typed values carry "задана"
    // or "задано", a class pair "классы". The design of winch 2 was left unset on purpose, to see
    // "не задана".
    const std::vector<SummaryRow> inputs =
        ServiceLifeInputRows(image.LimiterId(), image.InstallDate(), 2012y / 5 / 1, "", rated, ",");
    EXPECT_EQ(inputs[1].winch1, "2011-05");
    EXPECT_EQ(inputs[2].winch1, "2011-05-31, конца месяца установки");
    EXPECT_EQ(inputs[3].winch1, "2012-05-01");
    EXPECT_EQ(inputs[4].winch1, "1250 (задана)");
    EXPECT_EQ(inputs[5].winch1, "E_d = 125000 (задано)");
    EXPECT_EQ(inputs[6].winch1, "T5 и L2 (классы)");
    EXPECT_EQ(inputs[6].winch2, "не задана");
}

// The optional parts stand in the order capacity, prior, f1, made, kind, each at most once. A part
// that is absent reads as its initial value, so shorter lines stay readable.
TEST(DesignText, PriorDutyAndCalendarReadBackAndOlderLinesStillRead)
{
    DesignClassification full = Design(DesignChoice::ofGroup(5), DesignChoice::ofGroup(5));
    full.craneCapacity = 1250;
    // Equivalent cycles of the crane, equivalent hours of each winch, and the factor in
    // hundredths: 125 is written as f1=1.25.
    full.prior = {10000, {200, 0}, 125};
    full.manufactured = 2008y / 2 / 29;
    full.kind = CraneKind::Loader;
    const char *const fullText =
        "crane=A5;winch1=M5;winch2=;capacity=1250;prior=10000/200/0;f1=1.25;made=2008-02-29;"
        "kind=loader";
    EXPECT_EQ(FormatDesignClassification(full), fullText);
    EXPECT_EQ(ParseDesignClassification(fullText), full);

    // Leaves out capacity and prior duty, so the later parts must follow directly on winch2.
    DesignClassification calendarOnly = Design(DesignChoice::ofGroup(5));
    calendarOnly.manufactured = 2010y / 5 / 14;
    calendarOnly.kind = CraneKind::Other;
    EXPECT_EQ(FormatDesignClassification(calendarOnly),
              "crane=A5;winch1=;winch2=;made=2010-05-14;kind=other");
    EXPECT_EQ(ParseDesignClassification("crane=A5;winch1=;winch2=;made=2010-05-14;kind=other"),
              calendarOnly);
    DesignClassification exact = Design({});
    // Duty on winch 2 alone is enough for the part to be written, and a factor of 100 is still
    // written out, as f1=1.00.
    exact.prior = {0, {0, 7}, 100};
    EXPECT_EQ(FormatDesignClassification(exact), "crane=;winch1=;winch2=;prior=0/0/7;f1=1.00");
    EXPECT_EQ(ParseDesignClassification("crane=;winch1=;winch2=;prior=0/0/7;f1=1.00"), exact);
    // A line written by hand without f1 counts the duty at 1.00, as the dump tool's --prior
    // alone does.
    EXPECT_EQ(ParseDesignClassification("crane=;winch1=;winch2=;prior=0/0/7"), exact);
    exact.kind = CraneKind::Tower;
    EXPECT_EQ(ParseDesignClassification("crane=;winch1=;winch2=;prior=0/0/7;kind=tower"), exact);

    // A line kept before these parts existed reads as the crane without them.
    const std::optional<DesignClassification> older =
        ParseDesignClassification("crane=C5/Q2;winch1=M5;winch2=1575;capacity=1250");
    // An assertion, because the checks that follow read the parsed value and cannot go on without
    // one.
    ASSERT_TRUE(older);
    EXPECT_FALSE(older->prior.given());
    // The factor starts at 100, that is 1.00, and not at 0, so prior duty entered without a factor
    // counts once instead of vanishing.
    EXPECT_EQ(older->prior.factorHundredths, 100);
    EXPECT_EQ(older->kind, CraneKind::Unknown);
    EXPECT_EQ(older->manufactured, std::nullopt);

    for (const char *bad : {
             "crane=A5;winch1=;winch2=;f1=1.20",                    // f1 without duty
             "crane=A5;winch1=;winch2=;prior=100/0/0;f1=0.99",      // below 1.0
             "crane=A5;winch1=;winch2=;prior=100/0/0;f1=1.51",      // above 1.5
             "crane=A5;winch1=;winch2=;prior=100/0/0;f1=1.2",       // two digits
             "crane=A5;winch1=;winch2=;prior=0/0/0;f1=1.20",        // nothing before
             "crane=A5;winch1=;winch2=;prior=100/0;f1=1.20",        // a winch short
             "crane=A5;winch1=;winch2=;prior=100/0/x;f1=1.20",      //
             "crane=A5;winch1=;winch2=;made=2009-02-29",            // no such day
             "crane=A5;winch1=;winch2=;made=2009-2-1",              //
             "crane=A5;winch1=;winch2=;kind=bridge",                //
             "crane=A5;winch1=;winch2=;kind=tower;made=2010-05-14", // out of order
             "crane=A5;winch1=;winch2=;kind=tower;kind=tower",      // twice
             "crane=A5;winch1=;winch2=;made=2010-05-14;capacity=5", // out of order
             "crane=A5;winch1=;winch2=;kind=tower;",                // trailing
         })
        EXPECT_EQ(ParseDesignClassification(bad), std::nullopt) << bad;
}

// Installed 2003-12 (rates from 2003-12-31), read 2013-12-01: 3,623 days. Crane A5,
// E_d 125,000; the limiter counted E = 25,000: 2.0 % a year (0.2 x 365.25 / 3,623).
TEST(ServiceLife, PriorDutyTimesItsFactorAddsToTheUsedFigures)
{
    // The mechanism is given a typed 1,000 h, which keeps its shares easy to follow; winch 2 has
    // neither a design nor any duty.
    DesignClassification design = Design(DesignChoice::ofGroup(5), DesignChoice::ofValue(1000));
    design.prior = {10000, {200, 0}, 125};
    // Km 0.5 for 60,000 minutes: S = 500 h.
    const ServiceLifeAssessment a =
        Assess(Winch(25000, 50000, 0.5f, 60000), Winch(0, 0, std::nullopt, 0, 0), design);
    const LifeFigure &crane = a.crane.figure;
    // 10,000 x 1.25 = 12,500 before the limiter; 37,500 of 125,000 = 30.0 %.
    EXPECT_EQ(crane.priorTenths, 125000);
    EXPECT_EQ(crane.usedTenths, 375000);
    EXPECT_EQ(crane.shareTenths, 300);
    EXPECT_EQ(crane.remainingTenths, 875000);
    // The rest at the limiter's spectrum, 2 cycles per equivalent cycle: 175,000.
    EXPECT_EQ(crane.remainingAtSpectrumTenths, 1750000);
    // The rate is the limiter's own; the forecast leaves the prior duty out of the rest:
    // 3,623 x 112,500 / 25,000 = 16,303.5 days after 2003-12-31, 2048-08-19.
    EXPECT_EQ(crane.rateTenths, 20);
    // The prior duty lies before the limiter's count, so it shortens the way to the design but
    // does not speed up the rate. Dividing all 37,500 cycles by the limiter's days would overstate
    // the wear per year.
    EXPECT_EQ(crane.exhaustion, 2048y / 8);
    EXPECT_FALSE(crane.exhaustionPast);

    // Mechanism: 200 h x 1.25 = 250 h before, 750 h of 1,000 = 75.0 %; the rest, 250 h,
    // at Km 0.5 is 500 h under load.
    const LifeFigure &mech = a.mechanism[0];
    // The prior hours take the same factor as the crane's cycles, each winch with its own hours:
    // index 0 has 200 h and index 1 none.
    EXPECT_EQ(mech.priorTenths, 2500);
    EXPECT_EQ(mech.usedTenths, 7500);
    EXPECT_EQ(mech.shareTenths, 750);
    EXPECT_EQ(mech.remainingAtSpectrumTenths, 5000);

    // The prior duty alone past the design: exhausted, its day already behind.
    design.prior = {110000, {0, 0}, 150};
    const LifeFigure past =
        Assess(Winch(25000, 50000, 0.5f, 60000), Winch(0, 0, std::nullopt, 0, 0), design)
            .crane.figure;
    // 110,000 x 1.5 = 165,000 from before, plus the limiter's 25,000, makes 190,000 of 125,000.
    EXPECT_EQ(past.usedTenths, 1900000);
    EXPECT_EQ(past.mark, LifeMark::Exhausted);
    // The rest stops at zero and does not turn negative by the 65,000 cycles overdrawn.
    EXPECT_EQ(past.remainingTenths, 0);
    // The prior duty exceeds the design by 40,000 before the limiter counts anything, so the
    // projected day falls before even the start of the count.
    EXPECT_TRUE(past.exhaustionPast);
}

// The same crane with an earlier readout on 2012-12-01, 365 days before.
TEST(ServiceLife, TheHigherOfTheTwoRatesForecasts)
{
    // Two rates compete, one since installation and one since the earlier readout, and the higher
    // one sets the forecast. A crane worked harder of late is thus not judged by its quieter
    // years.
    const struct {
        float earlierE;
        // For an earlier E of 20,000, 5,000 of 125,000 is 4 %, and x 365.25 / 365 it is shown as
        // 4.0 %.
        std::int64_t sinceEarlierTenths;
        bool bySinceEarlier;
        std::chrono::year_month exhaustion;
    } cases[] = {
        // 5,000 in 365 days: 4.0 % a year; the rest 100,000 takes 7,300 days: 2033-11-26.
        {20000, 40, true, 2033y / 11},
        // 100 in 365 days: 0.1 %; the rate since installation forecasts, 3,623 x 5 =
        // 18,115 days after 2003-12-31: 2053-08-05.
        {24900, 1, false, 2053y / 8},
        // Nothing since: 0.0 %.
        {25000, 0, false, 2053y / 8},
    };
    for (const auto &c : cases) {
        LongTermSummary now;
        now.winch = {Winch(25000, 50000, 0.5f, 60000), Winch(0, 0, std::nullopt, 0, 0)};
        now.MotorMinutes = 100000000;
        EarlierReadout earlier{now, 2012y / 12 / 1, {}};
        // Cycles and minutes are below those of the present summary, as counts that grow between
        // readouts would be. The rest of the earlier summary is a copy of the present one.
        earlier.summary.winch[0] = Winch(c.earlierE, 40000, 0.5f, 50000);
        const ServiceLifeAssessment a =
            AssessServiceLife(now, 312, kTenYearsOn, Design(DesignChoice::ofGroup(5)), earlier);
        EXPECT_EQ(a.earlier, 2012y / 12 / 1);
        // The rate since installation does not depend on the earlier readout and is the same 2.0 %
        // in all three cases.
        EXPECT_EQ(a.crane.figure.rateTenths, 20) << c.earlierE;
        EXPECT_EQ(a.crane.figure.sinceEarlierRateTenths, c.sinceEarlierTenths) << c.earlierE;
        // Tells which of the two rates the forecast used. With no duty since the earlier readout
        // that rate is 0, which leads to no date, so the rate since installation takes over.
        EXPECT_EQ(a.crane.figure.forecastSinceEarlier, c.bySinceEarlier) << c.earlierE;
        EXPECT_EQ(a.crane.figure.exhaustion, c.exhaustion) << c.earlierE;
    }
}

// The calendar limit depends on the kind and the day of manufacture, not on the duty. Tower,
// loader and mobile cranes come due after 10 years, the kind Other after 20. The warning begins
// later than one year before the due day, here on 2019-05-15 and not yet on 2019-05-14, and the
// due day itself already counts as exhausted.
TEST(ServiceLife, CalendarRuleByKindAndDayOfManufacture)
{
    const struct {
        CraneKind kind;
        std::optional<std::chrono::year_month_day> made;
        std::chrono::year_month_day readout;
        // A crane made on 29 February comes due on the 28th when the target year has no such day,
        // as in 2018, and on the 29th when it has, as in 2028.
        std::optional<std::chrono::year_month_day> due;
        LifeMark mark;
    } cases[] = {
        {CraneKind::Tower, 2010y / 5 / 14, 2013y / 12 / 1, 2020y / 5 / 14, LifeMark::Normal},
        {CraneKind::Loader, 2010y / 5 / 14, 2019y / 5 / 14, 2020y / 5 / 14, LifeMark::Normal},
        {CraneKind::Mobile, 2010y / 5 / 14, 2019y / 5 / 15, 2020y / 5 / 14, LifeMark::Warning},
        {CraneKind::Tower, 2010y / 5 / 14, 2020y / 5 / 13, 2020y / 5 / 14, LifeMark::Warning},
        {CraneKind::Tower, 2010y / 5 / 14, 2020y / 5 / 14, 2020y / 5 / 14, LifeMark::Exhausted},
        {CraneKind::Other, 2010y / 5 / 14, 2020y / 5 / 14, 2030y / 5 / 14, LifeMark::Normal},
        {CraneKind::Tower, 2008y / 2 / 29, 2013y / 12 / 1, 2018y / 2 / 28, LifeMark::Normal},
        {CraneKind::Other, 2008y / 2 / 29, 2013y / 12 / 1, 2028y / 2 / 29, LifeMark::Normal},
        {CraneKind::Unknown, 2010y / 5 / 14, 2013y / 12 / 1, std::nullopt, LifeMark::Normal},
        {CraneKind::Tower, std::nullopt, 2013y / 12 / 1, std::nullopt, LifeMark::Normal},
    };
    for (const auto &c : cases) {
        DesignClassification design;
        design.kind = c.kind;
        design.manufactured = c.made;
        const CalendarDue due = AssessCalendar(design, c.readout);
        EXPECT_EQ(due.due, c.due) << static_cast<int>(c.kind);
        EXPECT_EQ(due.mark, c.mark) << static_cast<int>(c.kind) << " " << IsoDateText(c.readout);
        // A reason is given exactly when there is no due day, whether the kind or the day of
        // manufacture is unknown.
        EXPECT_EQ(due.noDue.empty(), c.due.has_value());
    }
}
