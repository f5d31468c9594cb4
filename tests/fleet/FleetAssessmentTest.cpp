/*
 * Checks the service life calculation without a window, from stored text to finished fleet rows.
 * Sample keys are assessed twice, from the image and from the line of life inputs made from it,
 * and both must read the same. Stored design lines are parsed into design, manufacture date and
 * kind, which the fleet cases then combine with a crane built in memory to get its state, shares,
 * forecast and due date.
 */
#include "FleetAssessment.h"
#include "LifeInputsText.h"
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

ostrevik::KeyImage SampleKey(const std::string &name)
{
    std::ifstream file(std::filesystem::path(OSTREVIK_SAMPLES) / name, std::ios::binary);
    // Stream buffer iterators take each byte as it stands; formatted reading would skip bytes that
    // look like white space.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    return ostrevik::ImageFromBytes(bytes);
}

// Every figure as the window "Ресурс" and report 3 show it.
std::vector<std::string> Texts(const ostrevik::ServiceLifeAssessment &a)
{
    std::vector<std::string> texts;
    for (const ostrevik::SummaryRow &row : ostrevik::ServiceLifeRows(a, ","))
        texts.insert(texts.end(), {row.label, row.winch1, row.winch2});
    // The notes follow the rows in the same list, so comparing two lists also catches a row or
    // note that is extra, absent or out of order.
    for (const std::string &m : a.missing)
        texts.push_back(m);
    return texts;
}

// One sample key assessed for one design on one readout day. The design line must be one that
// ParseDesignClassification accepts, because the test dereferences the result unchecked.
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
    const ostrevik::DesignClassification design = *ostrevik::ParseDesignClassification(c.design);
    const std::optional<ostrevik::LongTermSummary> kept =
        ostrevik::ParseLifeInputs(ostrevik::FormatLifeInputs(ostrevik::BuildSummary(image, ".")));
    ASSERT_TRUE(kept);
    // The kept line replaces only the summary. The installation date is handed over separately
    // here, while the overload taking an image gets everything from the image itself.
    EXPECT_EQ(Texts(ostrevik::AssessServiceLife(*kept, image.InstallDate(), c.readout, design)),
              Texts(ostrevik::AssessServiceLife(image, c.readout, design)));
}

// The designs cover groups, class pairs, plain numbers, a capacity and empty choices, and the
// readout days run from 2021 to 2040.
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
    ASSERT_TRUE(ostrevik::ParseLifeInputs(good));
    // Marks the second field: first is its opening character and second the space that ends it. In
    // a line starting "12 34 56" they would be 3 and 5. Taking substr(first - 1) keeps the
    // separating space, so "70000" replaces the first field only.
    const std::size_t first = good.find(' ') + 1;
    const std::size_t second = good.find(' ', first);
    // The motor minutes take 32 bits, a band's cycles 16.
    EXPECT_TRUE(ostrevik::ParseLifeInputs("70000" + good.substr(first - 1)));
    // Each line differs from the accepted one in a single respect, so a refusal can be put down to
    // that change. 70000 passes as the first field but not as the second, because 16 bits end at
    // 65535.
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

// A stored line and what must come out of it. An absent or unusable design or date is nullopt,
// while an absent kind is an empty string.
struct StoredCase {
    const char *name;
    const char *line;
    std::optional<ostrevik::DesignClassification> design;
    std::optional<year_month_day> manufactured;
    const char *kind;
};

class StoredDesignLines : public ::testing::TestWithParam<StoredCase>
{
};

// The fields are judged apart from each other. 2011-02-30 is no calendar day, so that line yields
// no date but keeps its design, and a line without a design still gives its date and kind. The
// kind comes back in lower case, "Tower" as "tower".
TEST_P(StoredDesignLines, GiveTheirDesignWhateverElseTheyHold)
{
    const StoredCase &c = GetParam();
    const ostrevik::StoredDesign stored = ostrevik::ParseStoredDesign(c.line);
    EXPECT_EQ(stored.design, c.design);
    EXPECT_EQ(stored.manufactured, c.manufactured);
    EXPECT_EQ(stored.kind, c.kind);
}

// The design that "crane=A5;winch1=M5;winch2=M4" must give. A capacity of 0 is what a line naming
// none leaves.
ostrevik::DesignClassification A5M5M4(std::uint32_t capacity = 0)
{
    return {ostrevik::DesignChoice::ofGroup(5),
            {ostrevik::DesignChoice::ofGroup(5), ostrevik::DesignChoice::ofGroup(4)},
            capacity};
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StoredDesignLines,
    ::testing::Values(
        StoredCase{"plain", "crane=A5;winch1=M5;winch2=M4", A5M5M4(), std::nullopt, ""},
        StoredCase{"capacity", "crane=A5;winch1=M5;winch2=M4;capacity=250", A5M5M4(250),
                   std::nullopt, ""},
        StoredCase{"dates_after",
                   "crane=A5;winch1=M5;winch2=M4;capacity=250;made=2011-07-04;kind=Tower",
                   A5M5M4(250), 2011y / 7 / 4, "tower"},
        StoredCase{"dates_between",
                   "crane=A5;winch1=M5;winch2=M4;kind=gantry;made=2001-01-31;capacity=250",
                   A5M5M4(250), 2001y / 1 / 31, "gantry"},
        StoredCase{"unknown_fields", "crane=A5;duty=A4;f1=0,5;winch1=M5;winch2=M4", A5M5M4(),
                   std::nullopt, ""},
        StoredCase{"bad_date", "crane=A5;winch1=M5;winch2=M4;made=2011-02-30", A5M5M4(),
                   std::nullopt, ""},
        StoredCase{"no_design", "made=2011-02-03;kind=mobile", std::nullopt, 2011y / 2 / 3,
                   "mobile"},
        StoredCase{"bad_design", "crane=A9;winch1=M5;winch2=M4", std::nullopt, std::nullopt, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The kind is matched in any case, and an empty or other kind gets twenty years. From 29 February
// 2012 ten years lead to 2022, which has no such day, so the date moves to 1 March; twenty lead to
// 2032, a leap year, and the day stays.
TEST(CalendarDueDate, TenYearsForTowerLoaderAndMobileCranesElseTwenty)
{
    const struct {
        year_month_day manufactured;
        const char *kind;
        year_month_day due;
    } cases[] = {
        {2010y / 5 / 17, "tower", 2020y / 5 / 17},    {2010y / 5 / 17, "LOADER", 2020y / 5 / 17},
        {2010y / 5 / 17, "mobile", 2020y / 5 / 17},   {2010y / 5 / 17, "gantry", 2030y / 5 / 17},
        {2010y / 5 / 17, "", 2030y / 5 / 17},         {2012y / 2 / 29, "tower", 2022y / 3 / 1},
        {2012y / 2 / 29, "overhead", 2032y / 2 / 29},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ostrevik::CalendarDueDate(c.manufactured, c.kind), c.due) << c.kind;
}

// Winch 1 alone carries the crane: capacity 1000, 100 band-4 cycles at Kp 1 (so E = 100)
// and 10 h under load; installed in January 2020.
ostrevik::FleetCrane Crane(std::optional<std::string> design, bool withInputs = true)
{
    ImageBuilder b;
    // The limiter number and installation date in the image repeat the fields set on the crane
    // below, so they have to be changed together. 2001 is year 20, month 01.
    b.u16(7, 42).u16(9, 2001).u16(21, 1000).u16(51, 60000);
    b.cycles(1, {0, 0, 0, 100, 0}).loadTime(1, 4, 10, 0);
    ostrevik::FleetCrane c;
    c.limiterId = 42;
    c.installDate = 2001;
    c.readoutDate = 2024y / 1 / 1;
    if (withInputs)
        c.summary = ostrevik::BuildSummary(b.image(), ".");
    // A design of nullopt means that no line is stored, which differs from a line whose choices
    // are empty, though both end as NoDesign below.
    c.design = std::move(design);
    return c;
}

TEST(FleetState, FollowsTheWorseShareTheCalendarAndWhatIsMissing)
{
    // Shares are in tenths of a percent. With E = 100, a design value of 1000 gives 100 (10.0 %),
    // 110 gives 909 (90.9 %) and 100 gives 1000 (all used). An hour limit of 5 for winch 1 is
    // exceeded by its 10 h, so the crane is exhausted although its structure is at 10 %. For the
    // calendar, a tower crane made on 2013-12-31 was due a day before the readout of 2024-01-01,
    // and one made on 2014-01-02 is due a day after it.
    const struct {
        const char *name;
        ostrevik::FleetCrane crane;
        std::optional<year_month_day> asOf;
        ostrevik::FleetState state;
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
        {"calendar_over",
         Crane("crane=1000;winch1=;winch2=;made=2013-12-31;kind=tower"),
         {},
         ostrevik::FleetState::Exhausted,
         100},
        {"calendar_ahead",
         Crane("crane=1000;winch1=;winch2=;made=2014-01-02;kind=tower"),
         {},
         ostrevik::FleetState::Within,
         100},
        {"calendar_only",
         Crane("made=2000-01-01"),
         {},
         ostrevik::FleetState::Exhausted,
         std::nullopt},
    };
    for (const auto &c : cases) {
        const ostrevik::FleetRow row = ostrevik::AssessFleetCrane(c.crane, c.asOf);
        EXPECT_EQ(row.state, c.state) << c.name;
        // Compared apart from the state, since a crane can have a share and still count as
        // LittleData, as the one assessed for June 2020 does.
        EXPECT_EQ(row.craneShareTenths, c.craneShare) << c.name;
    }
}

TEST(FleetRowTexts, ShowTheWorseMechanismTheEarliestForecastAndTheDueDate)
{
    // A crawler crane is not among the ten-year kinds, so 2011 leads to a due date in 2031. The
    // site below holds a semicolon and must come through unchanged.
    ostrevik::FleetCrane crane =
        Crane("crane=1000;winch1=20;winch2=;made=2011-03-05;kind=crawler");
    crane.name = "КБ-403";
    crane.site = "Склад; 2";
    const ostrevik::FleetRow row = ostrevik::AssessFleetCrane(crane, std::nullopt);
    const std::vector<std::string> texts = ostrevik::FleetRowTexts(row, ",");
    // 10 h of 20 h is half the hoist's life, in the 1431 days from the end of January 2020:
    // all of it 2862 days after, in December 2027. The structure used a tenth.
    const std::vector<std::string> expected = {
        "42",   "2020-01", "КБ-403",  "Склад; 2",   "2024-01-01",
        "10,0", "50,0",    "2027-12", "2031-03-05", "в пределах ресурса"};
    EXPECT_EQ(texts, expected);
    // One text for each column title, so a column added to one list has to be added to the other.
    EXPECT_EQ(texts.size(), ostrevik::FleetColumnTitles().size());
    // Index 0 is winch 1: half used, it runs out well before the structure, of which a tenth is
    // gone, so its date is the row's forecast.
    EXPECT_EQ(row.forecast, row.assessment.mechanism[0].exhaustion);
}

} // namespace
