/*
 * Checks how the wear of a crane is assessed from one readout and shown in a fleet table. The
 * first part takes sample keys through a summary and its one-line text form and expects the same
 * assessment as from the image itself. The fleet tests then build a small crane with round
 * numbers, so that each share, date and state can be worked out by hand, and vary its design line
 * or the day of assessment. The last test compares two readouts of a crane, both directly and
 * after the text form, so a field lost in that line shows up as a missing note.
 */
#include "FleetAssessment.h"
#include "LifeInputsText.h"
#include "ReadoutChanges.h"
#include "ServiceLifeTable.h"

#include "ImageBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace std::chrono;
using ostrevik::testing::ImageBuilder;

namespace
{

// Reads the file in binary mode, so no byte is translated on the way. A file that cannot be opened
// raises nothing here; it yields an empty vector, which goes to ImageFromBytes.
ostrevik::KeyImage SampleKey(const std::string &name)
{
    std::ifstream file(std::filesystem::path(OSTREVIK_SAMPLES) / name, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    return ostrevik::ImageFromBytes(bytes);
}

// Every figure as the window "Ресурс" and report 3 show it.
std::vector<std::string> Texts(const ostrevik::ServiceLifeAssessment &a)
{
    // Everything is flattened into one list, so a single comparison covers the values, their order
    // and their number, and the notes on what is missing as well.
    std::vector<std::string> texts;
    for (const ostrevik::SummaryRow &row : ostrevik::ServiceLifeRows(a, ","))
        texts.insert(texts.end(), {row.label, row.winch1, row.winch2});
    for (const std::string &m : a.missing)
        texts.push_back(m);
    return texts;
}

// A sample file, a design line in the form ParseDesignClassification reads, and the date up to
// which the wear is assessed.
struct KeptCase {
    const char *key;
    const char *design;
    year_month_day readout;
};

class LifeInputsKept : public ::testing::TestWithParam<KeptCase>
{
};

// The line the archive keeps gives every figure its image gives, to the last note.
TEST_P(LifeInputsKept, AssessAsTheImage)
{
    const KeptCase &c = GetParam();
    const ostrevik::KeyImage image = SampleKey(c.key);
    // The result is dereferenced unchecked, so every design line in the list below has to be one
    // that parses.
    const ostrevik::DesignClassification design = *ostrevik::ParseDesignClassification(c.design);
    const std::optional<ostrevik::LongTermSummary> kept =
        ostrevik::ParseLifeInputs(ostrevik::FormatLifeInputs(ostrevik::BuildSummary(image, ".")));
    ASSERT_TRUE(kept);
    // The installation date is passed separately on the kept side, as this overload takes a
    // summary and not the image the date comes from.
    EXPECT_EQ(Texts(ostrevik::AssessServiceLife(*kept, image.InstallDate(), c.readout, design)),
              Texts(ostrevik::AssessServiceLife(image, c.readout, design)));
}

// The designs cover the notations side by side: groups such as A5, class pairs such as C1/Q1,
// plain numbers, an added capacity, and a line with all three choices left empty.
INSTANTIATE_TEST_SUITE_P(
    SampleKeys, LifeInputsKept,
    ::testing::Values(
        KeptCase{"crane-full-ring.512", "crane=A5;winch1=M5;winch2=M4", 2026y / 3 / 1},
        KeptCase{"crane-full-ring.512", "crane=C1/Q1;winch1=T0/L1;winch2=7", 2040y / 12 / 31},
        KeptCase{"crane-partial.512", "crane=A3;winch1=M2;winch2=T3/L2;capacity=900",
                 2025y / 6 / 15},
        KeptCase{"crane-partial.512", "crane=125;winch1=1;winch2=1", 2030y / 1 / 1},
        KeptCase{"crane-new.512", "crane=A5;winch1=M5;winch2=M5", 2021y / 1 / 1},
        KeptCase{"crane-new.512", "crane=;winch1=;winch2=", 2026y / 12 / 24}));

TEST(LifeInputsText, RefusesWhatItDidNotWrite)
{
    const std::string good =
        ostrevik::FormatLifeInputs(ostrevik::BuildSummary(SampleKey("crane-partial.512"), "."));
    // The refused lines below are mostly this line with one thing spoiled, so it has to be
    // readable itself for their refusal to mean anything.
    ASSERT_TRUE(ostrevik::ParseLifeInputs(good));
    // first is where the second field starts and second is the space behind it. In "60000 12 7"
    // they are 6 and 8, so joining substr(0, first), a new value and substr(second) replaces the
    // 12 alone.
    const std::size_t first = good.find(' ') + 1;
    const std::size_t second = good.find(' ', first);
    // The motor minutes take 32 bits, a band's cycles 16.
    EXPECT_TRUE(ostrevik::ParseLifeInputs("70000" + good.substr(first - 1)));
    // 70000 is above 65535, so it is refused in the second field although the first field took it
    // just above. One field too few is refused too, while a line shorter by all 18 calibration
    // numbers is read, as the last test shows.
    const std::string refused[] = {
        "",
        good + " 1",                                           // a field too many
        good.substr(0, good.rfind(' ')),                       // one too few
        good + " ",                                            // an empty field at the end
        "x" + good,                                            // not a number
        good.substr(0, first) + "70000" + good.substr(second), // over its 16 bits
        good.substr(0, first) + "-" + good.substr(second),     // a missing count
    };
    for (const std::string &line : refused)
        EXPECT_FALSE(ostrevik::ParseLifeInputs(line)) << line;
}

// Winch 1 alone carries the crane: capacity 1000, 100 band-4 cycles at Kp 1 (so E = 100)
// and 10 h under load; installed in January 2020.
ostrevik::FleetCrane Crane(std::optional<std::string> design, bool withInputs = true)
{
    // The limiter number and the installation date are written into the image and again into the
    // crane below; the two have to stay equal for the crane to be consistent.
    ImageBuilder b;
    b.u16(7, 42).u16(9, 2001).u16(21, 1000).u16(51, 60000);
    b.cycles(1, {0, 0, 0, 100, 0}).loadTime(1, 4, 10, 0);
    ostrevik::FleetCrane c;
    c.limiterId = 42;
    c.installDate = 2001;
    c.readoutDate = 2024y / 1 / 1;
    // Without the summary the crane has a design and dates but no counts, which the state test
    // expects to end in LittleData.
    if (withInputs)
        c.summary = ostrevik::BuildSummary(b.image(), ".");
    c.design = std::move(design);
    return c;
}

// The fleet reads a crane's design line as "Ресурс" does: the duty before the limiter
// counts, the calendar rule needs the kind of crane, a line "Ресурс" cannot read is no design.
TEST(FleetRow, ReadsTheDesignLineAsTheServiceLifeWindowDoes)
{
    // Shares are in tenths of a percent. The 100 cycles are 100 of 1000, a tenth, which reads 100.
    // A prior duty of 900 fills the life: 900 + 100 = 1000. With the factor, 400 × 1.25 + 100 =
    // 600. The calendar adds 10 years for a tower crane and 20 for another kind; 29 February 2012
    // falls on 28 February 2022, as that year has no 29th.
    const struct {
        const char *name;
        const char *line;
        ostrevik::FleetState state;
        std::optional<std::int64_t> craneShare;
        std::optional<year_month_day> due;
    } cases[] = {
        {"prior_duty", "crane=1000;winch1=;winch2=;prior=900/0/0;f1=1.00",
         ostrevik::FleetState::Exhausted, 1000, std::nullopt},
        {"prior_factor", "crane=1000;winch1=;winch2=;prior=400/0/0;f1=1.25",
         ostrevik::FleetState::Within, 600, std::nullopt},
        {"leap_day_due", "crane=1000;winch1=;winch2=;made=2012-02-29;kind=tower",
         ostrevik::FleetState::SpecialAssessment, 100, 2022y / 2 / 28},
        {"other_kind", "crane=1000;winch1=;winch2=;made=2010-05-17;kind=other",
         ostrevik::FleetState::Within, 100, 2030y / 5 / 17},
        {"no_kind", "crane=1000;winch1=;winch2=;made=2010-05-17", ostrevik::FleetState::Within, 100,
         std::nullopt},
        {"unknown_kind", "crane=1000;winch1=;winch2=;made=2010-05-17;kind=gantry",
         ostrevik::FleetState::NoDesign, std::nullopt, std::nullopt},
        {"unknown_field", "crane=1000;duty=A4;winch1=;winch2=", ostrevik::FleetState::NoDesign,
         std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        // With no day given, the assessment runs to the crane's own readout, 1 January 2024.
        const ostrevik::FleetRow row = ostrevik::AssessFleetCrane(Crane(c.line), std::nullopt);
        EXPECT_EQ(row.state, c.state) << c.name;
        EXPECT_EQ(row.craneShareTenths, c.craneShare) << c.name;
        EXPECT_EQ(row.calendarDue, c.due) << c.name;
    }
}

// Together the cases fix which state wins. Dates that break the rules come before everything, an
// exhausted life before a calendar that has run out, and that calendar before a missing design.
TEST(FleetState, FollowsTheWorseShareTheCalendarAndWhatIsMissing)
{
    // 100 of 110 cycles is 90.9 %, so 909 and a warning. In mechanism_exhausted, winch 1 has
    // worked 10 h of 5 while the structure stands at a tenth, and the worse one decides. The tower
    // cranes straddle the readout of 1 January 2024: made on 31 December 2013 the due day was the
    // day before, made on 2 January 2014 it is the day after.
    const struct {
        const char *name;
        ostrevik::FleetCrane crane;
        std::optional<year_month_day> asOf;
        ostrevik::FleetState state;
        // A short record still gets its share of 100; only the state says that the data are few.
        // nullopt means that no share is given at all.
        std::optional<std::int64_t> craneShare;
    } cases[] = {
        {"within", Crane("crane=1000;winch1=;winch2="), {}, ostrevik::FleetState::Within, 100},
        {"warning", Crane("crane=110;winch1=;winch2="), {}, ostrevik::FleetState::Warning, 909},
        {"exhausted",
         Crane("crane=100;winch1=;winch2="),
         {},
         ostrevik::FleetState::Exhausted,
         1000},
        {"mechanism_exhausted",
         Crane("crane=1000;winch1=5;winch2="),
         {},
         ostrevik::FleetState::Exhausted,
         100},
        {"no_design", Crane(std::nullopt), {}, ostrevik::FleetState::NoDesign, std::nullopt},
        {"empty_design",
         Crane("crane=;winch1=;winch2="),
         {},
         ostrevik::FleetState::NoDesign,
         std::nullopt},
        {"short_record", Crane("crane=1000;winch1=;winch2="), 2020y / 6 / 1,
         ostrevik::FleetState::LittleData, 100},
        {"no_inputs",
         Crane("crane=1000;winch1=;winch2=", false),
         {},
         ostrevik::FleetState::LittleData,
         std::nullopt},
        // The due day asks for the special assessment; it does not end a life of 10 %.
        {"calendar_over",
         Crane("crane=1000;winch1=;winch2=;made=2013-12-31;kind=tower"),
         {},
         ostrevik::FleetState::SpecialAssessment,
         100},
        {"calendar_over_and_exhausted",
         Crane("crane=100;winch1=;winch2=;made=2000-01-01;kind=other"),
         {},
         ostrevik::FleetState::Exhausted,
         1000},
        {"calendar_ahead",
         Crane("crane=1000;winch1=;winch2=;made=2014-01-02;kind=tower"),
         {},
         ostrevik::FleetState::Within,
         100},
        {"calendar_only",
         Crane("crane=;winch1=;winch2=;made=2000-01-01;kind=other"),
         {},
         ostrevik::FleetState::SpecialAssessment,
         std::nullopt},
        // Dates outside the rules: no share and no verdict, whatever the design says.
        {"as_of_before_installation", Crane("crane=100;winch1=;winch2="), 2019y / 12 / 31,
         ostrevik::FleetState::NoAssessment, std::nullopt},
        {"made_after_installation",
         Crane("crane=100;winch1=;winch2=;made=2021-01-01;kind=other"),
         {},
         ostrevik::FleetState::NoAssessment,
         std::nullopt},
    };
    for (const auto &c : cases) {
        const ostrevik::FleetRow row = ostrevik::AssessFleetCrane(c.crane, c.asOf);
        // EXPECT rather than ASSERT, with the name of the case, so one wrong case does not hide
        // those after it.
        EXPECT_EQ(row.state, c.state) << c.name;
        EXPECT_EQ(row.craneShareTenths, c.craneShare) << c.name;
    }
}

TEST(FleetRowTexts, ShowTheWorseMechanismTheEarliestForecastAndTheDueDate)
{
    // Winch 2 has no design, so winch 1 supplies the figure for the mechanisms. The due date is 20
    // years after 5 March 2011.
    ostrevik::FleetCrane crane = Crane("crane=1000;winch1=20;winch2=;made=2011-03-05;kind=other");
    crane.name = "КБ-403";
    // The semicolon separates fields in a design line, but in a site name it is plain text and has
    // to come through unchanged.
    crane.site = "Склад; 2";
    const ostrevik::FleetRow row = ostrevik::AssessFleetCrane(crane, std::nullopt);
    const std::vector<std::string> texts = ostrevik::FleetRowTexts(row, ",");
    // 10 h of 20 h is half the hoist's life, in the 1431 days from the end of January 2020:
    // all of it 2862 days after, in December 2027. The structure used a tenth.
    const std::vector<std::string> expected = {
        "42",   "2020-01", "КБ-403",  "Склад; 2",   "2024-01-01",
        "10,0", "50,0",    "2027-12", "2031-03-05", "в пределах ресурса",
        ""};
    EXPECT_EQ(texts, expected);
    // Each text belongs to the column title at the same index, so a column added to one list has
    // to be added to the other.
    EXPECT_EQ(texts.size(), ostrevik::FleetColumnTitles().size());
    // The structure, a tenth used in 1431 days, would last 14310 days, far beyond the 2862 of
    // winch 1, so the earliest forecast is that of the winch.
    EXPECT_EQ(row.forecast, row.assessment.mechanism[0].exhaustion);
}

// The notes say what the colour of the state stands for.
TEST(FleetRowTexts, NotesNameTheDatesTheCapacityAndTheCalendarRule)
{
    ostrevik::FleetCrane future = Crane("crane=1000;winch1=;winch2=");
    // Dates are kept as year and month in four digits: 2001 is shown as 2020-01, so 6512 is
    // December 2065, long after the readout. Only the crane's field changes; the summary was built
    // before from an image with 2001.
    future.installDate = 6512;
    // Made on 1 June 2004, a crane of another kind is due on 1 June 2024, five months after the
    // readout: near enough for a note, but the state stays as it was. In the last case the
    // capacity of 10 is below the 1000 that Crane gives winch 1, and the state falls to little
    // data.
    const struct {
        const char *name;
        ostrevik::FleetCrane crane;
        std::optional<year_month_day> asOf;
        const char *state, *notes;
    } cases[] = {
        {"installed_in_future", future, {}, "нет оценки", "дата считывания раньше даты установки"},
        {"as_of_before_installation", Crane("crane=1000;winch1=;winch2="), 2019y / 1 / 1,
         "нет оценки", "дата считывания раньше даты установки"},
        {"calendar_due",
         Crane("crane=1000;winch1=;winch2=;made=2000-01-01;kind=other"),
         {},
         "нужна специальная оценка",
         "наступил календарный срок специальной оценки 2020-01-01"},
        {"calendar_near",
         Crane("crane=1000;winch1=;winch2=;made=2004-06-01;kind=other"),
         {},
         "в пределах ресурса",
         "календарный срок специальной оценки 2024-06-01, меньше года"},
        {"capacity_below_winch",
         Crane("crane=1000;winch1=;winch2=;capacity=10"),
         {},
         "мало данных",
         "грузоподъёмность крана меньше грузоподъёмности лебёдки 1"},
    };
    for (const auto &c : cases) {
        const ostrevik::FleetRow row = ostrevik::AssessFleetCrane(c.crane, c.asOf);
        const std::vector<std::string> texts = ostrevik::FleetRowTexts(row, ",");
        EXPECT_EQ(texts[ostrevik::kFleetState], c.state) << c.name;
        // The whole note is compared, so an additional remark in the same cell would fail the case
        // too.
        EXPECT_EQ(texts[ostrevik::kFleetNotes], c.notes) << c.name;
    }
}

// A limiter set anew between two readouts of a crane, and one reset, are told first; the
// kept line carries the calibrations, and a line kept before them reads without them.
TEST(ReadoutChanges, CalibrationChangedAndCountersGoneDownAreNotedAndKept)
{
    // Builds a summary in which only the nominal, the zero and the band-4 cycles vary. All else is
    // equal between two readouts, so each note can be traced to one of these three.
    const auto key = [](std::uint16_t nominal, std::uint16_t zero, std::uint16_t cycles) {
        ImageBuilder b;
        b.u16(7, 42).u16(9, 2001).u16(21, nominal).u16(11, zero).u16(51, 60000);
        b.cycles(1, {0, 0, 0, cycles, 0});
        return ostrevik::BuildSummary(b.image(), ".");
    };
    const std::string changed = "юстировка изменена с прошлого считывания: ";
    const std::string reset =
        "счётчик уменьшился с прошлого считывания: ограничитель сброшен или заменён";
    // Cycles that grow from 100 to 200 are normal use and give no note; a fall from 300 to 200 is
    // told as a reset. Two calibration changes share one note, the zero before the nominal.
    const struct {
        const char *name;
        ostrevik::LongTermSummary earlier, later;
        std::vector<std::string> notes;
    } cases[] = {
        {"unchanged", key(10000, 5, 100), key(10000, 5, 200), {}},
        {"nominal raised",
         key(10000, 5, 100),
         key(12000, 5, 200),
         {changed + "TM_G_NOM 10000 → 12000 (лебёдка 1)"}},
        {"zero moved and nominal raised",
         key(10000, 5, 100),
         key(12000, 9, 200),
         {changed + "TM_T_NULL 5 → 9 (лебёдка 1), TM_G_NOM 10000 → 12000 (лебёдка 1)"}},
        {"reset", key(10000, 5, 300), key(10000, 5, 200), {reset}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ostrevik::ReadoutChangeNotes(c.earlier, c.later), c.notes) << c.name;
        // The same from the lines the archive keeps.
        const auto earlier = ostrevik::ParseLifeInputs(ostrevik::FormatLifeInputs(c.earlier));
        const auto later = ostrevik::ParseLifeInputs(ostrevik::FormatLifeInputs(c.later));
        // Both lines have to be readable before they are dereferenced below.
        ASSERT_TRUE(earlier && later) << c.name;
        EXPECT_EQ(ostrevik::ReadoutChangeNotes(*earlier, *later), c.notes) << c.name;
    }
    // A line kept before the calibrations: its 18 last numbers missing, it reads without them,
    // and nothing is said of a change it cannot show.
    std::string line = ostrevik::FormatLifeInputs(key(10000, 5, 100));
    // Each pass cuts the last space and the number behind it, so 18 passes remove 18 fields and
    // leave no trailing space, which the parser would refuse.
    for (int i = 0; i < 18; ++i)
        line.erase(line.rfind(' '));
    const auto older = ostrevik::ParseLifeInputs(line);
    ASSERT_TRUE(older);
    EXPECT_EQ(older->winch[0].Calibration, std::nullopt);
    // The nominal differs here, 10000 against 12000, and would be noted if the older line still
    // held it.
    EXPECT_TRUE(ostrevik::CalibrationChanges(*older, key(12000, 5, 200)).empty());
}

} // namespace
