#include "ImageBuilder.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

namespace ostrevik::testing
{
namespace
{

const std::string kDump = OSTREVIK_DUMP_PATH;

// Installed 2003-12. Winch 1: 25,000 band-4 cycles (E 25,000, Kp 1) and 1000 h in band 4
// (Km 1). Winch 2: 64,000 band-3 cycles (E 27,000, Kp 0.421875) and 2000 h in band 2
// (Km 0.125, S 250 h).
std::string LifeKey()
{
    ImageBuilder b;
    b.u16(7, 12345).u16(9, 312);
    b.cycles(1, {0, 0, 0, 25000, 0}).loadTime(1, 4, 1000, 0);
    b.cycles(2, {0, 0, 64000, 0, 0}).loadTime(2, 2, 2000, 0);
    const KeyImage &image = b;
    return WriteTempFile("life.512", image.bytes().data(), image.bytes().size()).string();
}

ToolResult Life(std::vector<std::string> options)
{
    std::vector<std::string> arguments = {"life", LifeKey()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return RunTool(kDump, arguments);
}

TEST(DumpLifeTest, WorkedKeyAgainstItsDesignTenYearsAfterInstallation)
{
    // 2003-12-01 to 2013-12-01 is 3653 days. Crane A5: 125,000 cycles; winch 1 M5:
    // 1575 h; winch 2 T5/L1: 6300 h x 0.125 = 787.5 h.
    const ToolResult r = Life({"--crane-group", "A5", "--winch1-group", "M5", "--winch2-classes",
                               "T5/L1", "--as-of", "2013-12-01", "--decimal-separator", ","});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(SplitLines(r.out),
              (std::vector<std::string>{
                  "Идентификационный номер ограничителя:\t12345\t",
                  "Дата установки ограничителя:\t2003-12\t",
                  "Дата считывания:\t2013-12-01\t",
                  "Проектная группа крана:\tA5 (группа)\t",
                  "Проектная группа механизма:\tM5 (группа)\tT5 и L1 (классы)",
                  "Использовано эквивалентных циклов E:\t25000,0\t27000,0",
                  "Проектное число циклов E_d:\t125000\t125000",
                  // 20 % and 21.6 %
                  "Использовано ресурса крана, %:\t20,0\t21,6",
                  "Остаток эквивалентных циклов:\t100000\t98000",
                  // 98,000 / 0.421875 = 232,296.3
                  "Остаток рабочих циклов при Kp:\t100000\t232296",
                  // 20 % x 365.25 / 3653 = 1.9999; 21.6 % gives 2.1597
                  "Расход ресурса крана, % в год:\t2,0\t2,2",
                  // 5 x 3653 = 18265 days on: 2053-12-03; 3653 / 0.216 = 16912.04: 2050-03-21
                  "Прогноз исчерпания ресурса крана:\t2053-12\t2050-03",
                  "Состояние крана:\tв пределах ресурса\tв пределах ресурса",
                  "Использовано эквивалентных часов S:\t1000,0\t250,0",
                  "Проектное время D, ч:\t1575\t787,5",
                  // 63.492 % and 31.746 %
                  "Использовано ресурса механизма, %:\t63,5\t31,7",
                  "Остаток эквивалентных часов:\t575,0\t537,5",
                  // 537.5 h / 0.125 = 4300 h under load
                  "Остаток часов под нагрузкой при Km:\t575,0\t4300,0",
                  "Расход ресурса механизма, % в год:\t6,3\t3,2",
                  // 3653 x 1.575 = 5753.48 days on: 2019-09-01; 3653 x 3.15 = 11506.95: 2035-06
                  "Прогноз исчерпания ресурса механизма:\t2019-09\t2035-06",
                  "Состояние механизма:\tв пределах ресурса\tв пределах ресурса",
              }));
}

TEST(DumpLifeTest, DirectValuesAndCsv)
{
    const ToolResult r = Life({"--crane-cycles", "27000", "--winch1-hours", "1000",
                               "--winch2-group", "M1", "--as-of", "2003-11-30", "--format", "csv"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = SplitLines(r.out, true);
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[0], "item,winch1,winch2");
    EXPECT_EQ(lines[4], "Проектная группа крана:,E_d = 27000 (задано),");
    EXPECT_EQ(lines[5], "Проектная группа механизма:,D = 1000 (задано),M1 (группа)");
    // Winch 2's crane has used all 27,000 cycles, its mechanism 250 h of 100 h.
    EXPECT_EQ(lines[8], "\"Использовано ресурса крана, %:\",92.6,100.0");
    EXPECT_EQ(lines[13], "Состояние крана:,использовано 90 % ресурса и более,ресурс исчерпан");
    EXPECT_EQ(lines[12], "Прогноз исчерпания ресурса крана:,дата считывания раньше даты установки,"
                         "дата считывания раньше даты установки");
    EXPECT_EQ(lines[21], "Состояние механизма:,ресурс исчерпан,ресурс исчерпан");
}

TEST(DumpLifeTest, NoDesignLeavesTheDesignFiguresEmptyAndSaysWhatIsMissing)
{
    const ToolResult r = Life({"--as-of", "2013-12-01"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[3], "Проектная группа крана:\tне задана\t");
    EXPECT_EQ(lines[5], "Использовано эквивалентных циклов E:\t25000.0\t27000.0");
    EXPECT_EQ(lines[7], "Использовано ресурса крана, %:\t\t");
    EXPECT_EQ(lines[11], "Прогноз исчерпания ресурса крана:\tне задана проектная группа "
                         "крана\tне задана проектная группа крана");
    EXPECT_EQ(lines[19], "Прогноз исчерпания ресурса механизма:\tне задана проектная группа "
                         "механизма лебёдки 1\tне задана проектная группа механизма лебёдки 2");
}

TEST(DumpLifeTest, WrongDesignsDatesAndFormatsAreUsageErrors)
{
    const struct {
        std::vector<std::string> options;
        const char *message;
    } cases[] = {
        {{"--crane-group", "A9"}, "--crane-group takes A1 to A8, not \"A9\""},
        {{"--crane-group", "C5/Q2"}, "--crane-group takes A1 to A8, not \"C5/Q2\""},
        {{"--winch1-group", "A5"}, "--winch1-group takes M1 to M8, not \"A5\""},
        {{"--winch2-classes", "T5L2"}, "--winch2-classes takes T0/L1 to T9/L4, not \"T5L2\""},
        {{"--crane-cycles", "0"},
         "--crane-cycles takes a whole number from 1 to 1000000000, not \"0\""},
        {{"--crane-group", "A5", "--crane-classes", "C5/Q2"},
         "--crane-group and --crane-classes name the same design"},
        {{"--as-of", "2013-02-30"}, "--as-of takes a date YYYY-MM-DD, not \"2013-02-30\""},
        {{"--as-of", "13-12-01"}, "--as-of takes a date YYYY-MM-DD, not \"13-12-01\""},
        {{"--format", "xml"}, "--format is text or csv, not \"xml\""},
    };
    for (const auto &c : cases) {
        const ToolResult r = Life(c.options);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(SplitLines(r.err).at(0), c.message);
    }
    const ToolResult missing = RunTool(kDump, {"life", "/nonexistent/key.512"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "Файл не удается открыть !\n");
}

} // namespace
} // namespace ostrevik::testing
