/*
 * Checks how ClassifyDuty turns a winch's load factors and totals into spectrum classes, use
 * classes and duty groups. Kp and the cycle count lead to the crane group, Km and the load minutes
 * to the mechanism group. Class limits are probed on both sides first, then the group tables are
 * compared cell by cell with one sample inside each class. A missing factor counts as the lowest
 * spectrum class.
 */
#include "DutyClassification.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace ostrevik;

namespace
{

// Fills the second winch and returns its entry, so an index mix-up between the winches would show.
// The defaults let the crane tests leave out the mechanism values.
DutyClassification Classify(std::optional<float> kp, std::uint32_t cycles,
                            std::optional<float> km = 0.1f, std::uint32_t minutes = 0)
{
    LongTermSummary s;
    s.winch[1].Kp = kp;
    s.winch[1].TotalCycles = cycles;
    s.winch[1].Km = km;
    s.winch[1].TotalLoadMinutes = minutes;
    return ClassifyDuty(s)[1];
}

TEST(DutyClassification, CraneSpectrumBounds)
{
    // A limit belongs to the class above it: 0.5 is Q4 and the float just below is Q3. The Q1
    // limit is compared as the double 0.063, so the neighbouring float 0.063f passes and the next
    // lower one does not.
    const std::pair<std::optional<float>, const char *> cases[] = {
        {0.6f, "Q4"},
        {0.5f, "Q4"},
        {0.4999999f, "Q3"},
        {0.25f, "Q3"},
        {0.125f, "Q2"},
        {0.0625f, "Q0"},
        {0.063f, "Q1"}, // the float lies above the double 0.063
        {std::nextafter(0.063f, 0.0f), "Q0"},
        {0.015625f, "Q0"},
        {std::nullopt, "Q0"}};
    for (const auto &[kp, cls] : cases)
        EXPECT_EQ(Classify(kp, 1).CraneSpectrumClass, cls) << kp.value_or(-1);
}

TEST(DutyClassification, UseClassBounds)
{
    // Each limit opens the next class, as 15999 and 16000 show. 327675 is 5 * 65535, the most that
    // five 16-bit counts can add up to, and it still falls in C5.
    const std::pair<std::uint32_t, const char *> cycles[] = {
        {0, "C0"},      {15999, "C0"},   {16000, "C1"},   {327675, "C5"},
        {999999, "C6"}, {1000000, "C7"}, {3999999, "C8"}, {4000000, "C9"}};
    for (const auto &[n, cls] : cycles)
        EXPECT_EQ(Classify(0.3f, n).CraneUseClass, cls) << n;

    // Limits are in minutes: 12000 is 200 hours and 378000 is 6300 hours. T9 has no upper end.
    const std::pair<std::uint32_t, const char *> minutes[] = {
        {0, "T0"},      {11999, "T0"},   {12000, "T1"},   {377999, "T5"},
        {378000, "T6"}, {2999999, "T8"}, {3000000, "T9"}, {3000001, "T9"}};
    for (const auto &[n, cls] : minutes)
        EXPECT_EQ(Classify(0.3f, 0, 0.3f, n).MechUseClass, cls) << n;
}

TEST(DutyClassification, MechanismSpectrumBounds)
{
    // The mechanism scale starts at L1, so a small or missing Km gives L1 where the crane scale
    // would give Q0.
    const std::pair<std::optional<float>, const char *> cases[] = {
        {0.6f, "L4"},   {0.5f, "L4"}, {0.25f, "L3"},
        {0.125f, "L2"}, {0.1f, "L1"}, {std::nullopt, "L1"}};
    for (const auto &[km, cls] : cases)
        EXPECT_EQ(Classify(0.3f, 0, km, 1).MechSpectrumClass, cls);
}

TEST(DutyClassification, WorkedGroups)
{
    // Q0 with C1 has no group. For the next line, 0.3 is Q3 and 100000 cycles is C3, which gives
    // 4K(A4). The two halves are looked up separately: Q2 with C0 has a K group but no A group.
    EXPECT_EQ(Classify(0.015625f, 20000).craneGroupText(), "--(--)");
    EXPECT_EQ(Classify(0.3f, 100000).craneGroupText(), "4K(A4)");
    EXPECT_EQ(Classify(1.0f, 300000).craneGroupText(), "7K(A7)");
    EXPECT_EQ(Classify(0.2f, 15000).craneGroupText(), "1K(--)");
    EXPECT_EQ(Classify(0.3f, 0, 0.6f, 3000001).MechGroup, "--");
    EXPECT_EQ(Classify(0.3f, 0, 0.1f, 200000).MechGroup, "M4");
}

// Walks a group table row by row: one factor a row, one total a column.
template <std::size_t Rows, typename Group>
void ExpectGroupTable(const char *table, const float (&factors)[Rows],
                      const std::uint32_t (&totals)[10], Group group)
{
    std::istringstream cells(table);
    for (float factor : factors) {
        for (std::uint32_t total : totals) {
            std::string expected;
            // Extraction splits the table at whitespace, so rows are kept apart by the loop order
            // alone. If the table has too few cells, expected stays empty and the comparison
            // fails.
            cells >> expected;
            EXPECT_EQ(group(factor, total), expected) << factor << " " << total;
        }
    }
}

// Every cell of the group tables, reached through a factor and a total inside each class.
TEST(DutyClassification, GroupTables)
{
    // One factor for each of Q0 to Q4, and below one cycle count for each of C0 to C9. Changing a
    // class limit past one of these samples moves it into a neighbouring row or column.
    const float spectrum[] = {0.03f, 0.1f, 0.2f, 0.3f, 0.7f};
    const std::uint32_t cycles[] = {1,      20000,  40000,   70000,   130000,
                                    260000, 600000, 1500000, 2500000, 4500000};
    ExpectGroupTable("--(--) --(--) 1K(--) 1K(--) 2K(--) 3K(--) 4K(--) 5K(--) 6K(--) 7K(--) "
                     "--(--) 1K(--) 1K(A1) 2K(A2) 3K(A3) 4K(A4) 5K(A5) 6K(A6) 7K(A7) 8K(A8) "
                     "1K(--) 1K(A1) 2K(A2) 3K(A3) 4K(A4) 5K(A5) 6K(A6) 7K(A7) 8K(A8) 8K(--) "
                     "1K(A1) 2K(A2) 3K(A3) 4K(A4) 5K(A5) 6K(A6) 7K(A7) 8K(A8) 8K(--) --(--) "
                     "2K(A2) 3K(A3) 4K(A4) 5K(A5) 6K(A6) 7K(A7) 8K(A8) 8K(--) --(--) --(--)",
                     spectrum, cycles,
                     [](float kp, std::uint32_t n) { return Classify(kp, n).craneGroupText(); });

    const float load[] = {0.1f, 0.2f, 0.3f, 0.7f};
    const std::uint32_t minutes[] = {1,      13000,  30000,  50000,   100000,
                                     200000, 400000, 800000, 1600000, 3100000};
    // The M number is spectrum class + use class - 2, and outside 1 to 8 there is no group: L1
    // with T5 gives M4, while L4 with T7 would give 9 and prints dashes.
    ExpectGroupTable("-- -- M1 M2 M3 M4 M5 M6 M7 M8 "
                     "-- M1 M2 M3 M4 M5 M6 M7 M8 -- "
                     "M1 M2 M3 M4 M5 M6 M7 M8 -- -- "
                     "M2 M3 M4 M5 M6 M7 M8 -- -- --",
                     load, minutes,
                     [](float km, std::uint32_t n) { return Classify(0.3f, 0, km, n).MechGroup; });
}

TEST(DutyClassification, WinchesAreClassifiedIndependently)
{
    // Winch 1 is Q4 with C5 and gets 7K(A7). The untouched winch 2 falls into the lowest classes,
    // which have no group.
    LongTermSummary s;
    s.winch[0].Kp = 0.7f;
    s.winch[0].TotalCycles = 300000;
    const auto duty = ClassifyDuty(s);
    EXPECT_EQ(duty[0].craneGroupText(), "7K(A7)");
    EXPECT_EQ(duty[1].craneGroupText(), "--(--)");
    EXPECT_EQ(duty[1].MechGroup, "--");
}

} // namespace
