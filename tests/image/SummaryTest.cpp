/*
 * Builds key images field by field and compares what the summary makes of them, both the raw
 * figures and the display texts. BuildSummary turns the cycles and load times of five bands into a
 * weighted factor for each winch, and BuildSummaryTable lays such results out as labelled rows
 * with a column per winch. The builder counts winches from 1, while winch[] counts from 0.
 */
#include "ImageBuilder.h"
#include "LongTermSummary.h"
#include "SummaryTable.h"

#include <gtest/gtest.h>

using namespace ostrevik;
using ostrevik::testing::ImageBuilder;

TEST(Summary, WorkedExampleOfTheCycleFactors)
{
    // The band weights are 1/64, 1/8, 27/64, 1 and 125/64: 1.5625 + 6.25 + 8.4375 + 10 + 3.90625 =
    // 30.15625, which divided by 182 cycles gives Kp.
    const LongTermSummary s = BuildSummary(ImageBuilder().cycles(1, {100, 50, 20, 10, 2}), ".");
    const WinchSummary &w = s.winch[0];
    EXPECT_EQ(w.TotalCycles, 182u);
    EXPECT_EQ(w.CharacteristicNumber, 30.15625f);
    ASSERT_TRUE(w.Kp);
    // The quotient is taken in long double and rounded to float once; the comparison is exact, so
    // a result rounded to a neighbouring float fails.
    EXPECT_EQ(*w.Kp, static_cast<float>(30.15625L / 182.0L));
    EXPECT_DOUBLE_EQ(static_cast<double>(*w.Kp), 0.165693685412407);
    EXPECT_EQ(w.characteristicText, "30.156");
    EXPECT_EQ(w.kpText, "0.1656");
    EXPECT_EQ(BuildSummary(ImageBuilder().cycles(1, {100, 50, 20, 10, 2}), ",").winch[0].kpText,
              "0,1656");
    EXPECT_EQ(w.totalCyclesText, "00182");
    EXPECT_EQ(w.cycleTexts[0], "00100");
}

TEST(Summary, FactorsOfSingleBands)
{
    // With one band in use Kp is that band's weight, whatever the count. The mixed case is (32/64
    // + 31) / 63 = 0.5.
    const struct {
        std::initializer_list<std::uint16_t> cycles;
        float kp;
        const char *text;
    } cases[] = {
        {{32, 0, 0, 31, 0}, 0.5f, "0.5"},       {{0, 0, 0, 7, 0}, 1.0f, "1"},
        {{0, 0, 0, 0, 9}, 1.953125f, "1.9531"}, {{65535, 0, 0, 0, 0}, 0.015625f, "0.0156"},
        {{1, 0, 0, 0, 0}, 0.015625f, "0.0156"},
    };
    for (const auto &c : cases) {
        const WinchSummary w = BuildSummary(ImageBuilder().cycles(2, c.cycles), ".").winch[1];
        ASSERT_TRUE(w.Kp);
        EXPECT_EQ(*w.Kp, c.kp);
        EXPECT_EQ(w.kpText, c.text);
    }
}

TEST(Summary, NoCyclesOrLoadTimeGivesNoFactorAndTextZero)
{
    const WinchSummary w = BuildSummary(ImageBuilder(), ",").winch[0];
    // With nothing to divide by the factor stays empty, yet its text reads 0.
    EXPECT_FALSE(w.Kp);
    EXPECT_FALSE(w.Km);
    EXPECT_EQ(w.kpText, "0");
    EXPECT_EQ(w.kmText, "0");
    EXPECT_EQ(w.characteristicText, "0");
}

TEST(Summary, LoadTimeTexts)
{
    ImageBuilder b;
    // Hours are stored low byte first: 0x2710 is 10000, and 0x1E is 30 minutes, so the total is
    // 10000 x 60 + 30 = 600030.
    b.u8(67, 0x10).u8(68, 0x27).u8(69, 0x1E); // winch 1, band 1: 10000 h 30 min
    const WinchSummary w = BuildSummary(b, ".").winch[0];
    EXPECT_EQ(w.bandTimeTexts[0], "10000:30");
    EXPECT_EQ(w.LoadMinutes[0], 600030u);
    EXPECT_EQ(w.TotalLoadMinutes, 600030u);
    ASSERT_TRUE(w.Km);
    EXPECT_EQ(*w.Km, 0.015625f);

    ImageBuilder minutes;
    const std::uint8_t m[] = {50, 40, 30, 20, 10};
    for (int band = 1; band <= kBandCount; ++band)
        minutes.loadTime(2, band, 0, m[band - 1]);
    EXPECT_EQ(BuildSummary(minutes, ".").winch[1].totalTimeText, "00002:30");

    ImageBuilder big;
    // The sum is 100001 h 75 min; sixty of the minutes carry over, which gives 100002:15.
    big.loadTime(1, 1, 60000, 75).loadTime(1, 2, 40000, 0).loadTime(1, 3, 1, 0);
    const WinchSummary bw = BuildSummary(big, ".").winch[0];
    EXPECT_EQ(bw.bandTimeTexts[0], "60000:75"); // the stored minutes byte as it is
    EXPECT_EQ(bw.totalTimeText, "100002:15");   // carried into hours, never cut
    EXPECT_EQ(bw.TotalLoadMinutes, 60000u * 60 + 75 + 40000u * 60 + 60);
}

TEST(Summary, HeaderTexts)
{
    // The number is year x 100 + month, printed after a fixed 20: 65535 splits into 655 and 35.
    const struct {
        std::uint16_t installDate;
        const char *text;
    } dates[] = {{312, "2003-12"}, {0, "2000-00"}, {65535, "20655-35"}, {1905, "2019-05"}};
    for (const auto &d : dates)
        EXPECT_EQ(BuildSummary(ImageBuilder().u16(9, d.installDate), ".").installDateText, d.text);

    ImageBuilder b;
    // Byte 4 is printed before byte 3, so 21 and 5 read 21-05.
    b.u8(3, 5).u8(4, 21).u8(5, 8).u8(6, 7).blockCount(7).hoursMinutes(51, 12345, 6);
    b.hoursMinutes(54, 3, 59);
    const LongTermSummary s = BuildSummary(b, ".");
    EXPECT_EQ(s.readingTimeText, "21-05 08:07");
    EXPECT_EQ(s.blockCountText, "0007");
    EXPECT_EQ(s.motorHoursText, "12345:06");
    EXPECT_EQ(s.overloadText, "00003:59");
    EXPECT_EQ(BuildSummary(ImageBuilder().blockCount(5452), ".").blockCountText, "5452");
}

TEST(SummaryTable, RowsCarryLabelsAndBothWinches)
{
    ostrevik::testing::Calibration c1, c2;
    c1.gNom = 5000, c1.krPlspst = 4, c2.gNom = 123, c2.krPlspst = 1;
    ImageBuilder b;
    b.calibration(1, c1)
        .calibration(2, c2)
        .cycles(1, {0, 0, 20000, 0, 0})
        .cycles(2, {1, 0, 0, 0, 0});
    b.loadTime(1, 4, 4000, 0);
    const SummaryTable t = BuildSummaryTable(b.image(), ",");

    // Rows are addressed by number, so a row inserted into the table shifts the indexes after it.
    EXPECT_EQ(t[3].label, "Циклов с загрузкой  Q1 = 05 - 24%");
    EXPECT_EQ(t[7].label, "Циклов с загрузкой  Q5    >   100%");
    EXPECT_EQ(t[10].label, "Коэф-т распр-я нагрузки ' Kp ' :");
    EXPECT_EQ(t[24].label, "Кратность полиспаста лебёдки:");
    EXPECT_EQ(t[27].label, "Моточас последней перегрузки:");
    EXPECT_EQ(t[5].winch1, "20000");
    EXPECT_EQ(t[3].winch2, "00001");
    // 20000 cycles in band 3 give 27/64 = 0.421875, cut and not rounded to six characters.
    EXPECT_EQ(t[10].winch1, "0,4218");
    EXPECT_EQ(t[11].winch1, "C1");
    EXPECT_EQ(t[12].winch1, "Q3");
    EXPECT_EQ(t[13].winch1, "2K(A2)");
    EXPECT_EQ(t[13].winch2, "--(--)");
    EXPECT_EQ(t[20].winch1, "1");
    EXPECT_EQ(t[21].winch1, "T5");
    EXPECT_EQ(t[22].winch1, "L4");
    EXPECT_EQ(t[23].winch1, "M7");
    EXPECT_EQ(t[22].winch2, "L1");
    EXPECT_EQ(t[24].winch1, "4");
    EXPECT_EQ(t[25].winch1, "5000");
    EXPECT_EQ(t[25].winch2, "123");
    for (int row : {0, 1, 2, 26, 27})
        EXPECT_TRUE(t[row].winch2.empty()) << row;
}
