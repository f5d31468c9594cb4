/*
 * Runs the life command of the dump tool on one made-up key and compares what it prints with
 * figures worked out by hand. LifeKey builds the image and writes it to a temporary file; Life
 * puts that file behind the command, adds the options of the test and returns the exit code and
 * both outputs. The duty in the key stays the same, so the tests that go through Life differ by
 * their options alone. Lines are checked by position: the text form has 38 of them, and CSV puts a
 * header in front, which moves each index up by one.
 */
#include "ImageBuilder.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

namespace ostrevik::testing
{
namespace
{

const std::string kDump = OSTREVIK_DUMP_PATH;

// Installed 2003-12, counted from 2003-12-31. Winch 1 of capacity 1000: 25,000 band-4
// cycles (E 25,000, Kp 1) and 1000 h in band 4 (Km 1). Winch 2 of capacity 500: 64,000
// band-3 cycles (E 27,000, Kp 0.421875) and 2000 h in band 2 (Km 0.125, S 250 h). The
// motor ran 3000 h.
std::string LifeKey()
{
    ImageBuilder b;
    // 312 at 9 is the installation month, year 3 and month 12, printed as 2003-12. The limiter's
    // number is at 7, the capacities of the winches at 21 and 39, and the motor hours at 51.
    b.u16(7, 12345).u16(9, 312).u16(21, 1000).u16(39, 500).u16(51, 3000);
    // The position in the list is the load band, so the fourth figure is band 4, which weighs 1.
    b.cycles(1, {0, 0, 0, 25000, 0}).loadTime(1, 4, 1000, 0);
    // Band 3 weighs 0.75 cubed, 0.421875, and 64,000 times that is 27,000. Band 2 weighs 0.5
    // cubed, 0.125, so 2000 h count as 250 h.
    b.cycles(2, {0, 0, 64000, 0, 0}).loadTime(2, 2, 2000, 0);
    const KeyImage &image = b;
    return WriteTempFile("life.512", image.bytes().data(), image.bytes().size()).string();
}

ToolResult Life(std::vector<std::string> options)
{
    // The key path must follow the command directly, and the options come last. The key file is
    // written anew for each call, under the same name.
    std::vector<std::string> arguments = {"life", LifeKey()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return RunTool(kDump, arguments);
}

TEST(DumpLifeTest, WorkedKeyAgainstItsDesignTenYearsAfterInstallation)
{
    // 2003-12-31 to 2013-12-01 is 3623 days. Crane A5: 125,000 cycles; winch 1 M5:
    // 1600 h; winch 2 T5/L1: 6300 h x 0.125 = 787.5 h.
    const ToolResult r = Life({"--crane-group", "A5", "--winch1-group", "M5", "--winch2-classes",
                               "T5/L1", "--as-of", "2013-12-01", "--decimal-separator", ","});
    // Stops here on a refusal, with the tool's message, instead of listing a long difference of
    // lines.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Compares the whole output, so an added, lost or moved line fails too. Each line has a label
    // and two fields; a figure of the crane fills the first and leaves the second empty, hence the
    // tab at the end.
    EXPECT_EQ(SplitLines(r.out),
              (std::vector<std::string>{
                  "Идентификационный номер ограничителя:\t12345\t",
                  "Дата установки ограничителя:\t2003-12\t",
                  "Расход ресурса считается с:\t2003-12-31, конца месяца установки\t",
                  "Дата считывания:\t2013-12-01\t",
                  "Грузоподъёмность крана:\tне задана: наибольшая из лебёдок\t",
                  "Проектная группа крана:\tA5 (группа)\t",
                  "Проектная группа механизма:\tM5 (группа)\tT5 и L1 (классы)",
                  "Наработка до ограничителя, E:\tне задана\t",
                  "Наработка до ограничителя, S, ч:\tне задана\t",
                  "Вид крана:\tне задан\t",
                  "Дата изготовления крана:\tне задана\t",
                  "Специальная оценка по сроку службы:\tне заданы вид крана и дата изготовления\t",
                  "Грузоподъёмность лебёдки G:\t1000\t500",
                  "Грузоподъёмность крана G_кр:\t1000 (наибольшая)\t",
                  "Kp x C лебёдки:\t25000,0\t27000,0",
                  // 27,000 x (500 / 1000)^3
                  "Вклад в E крана, (G/G_кр)^3 x Kp x C:\t25000,0\t3375,0",
                  "Использовано эквивалентных циклов E:\t28375,0\t",
                  "Из них до ограничителя, x f1:\t0,0\t",
                  "E_d, экв. циклов при полной нагрузке:\t125000\t",
                  // 22.7 %
                  "Использовано ресурса крана, %:\t22,7\t",
                  "Остаток эквивалентных циклов:\t96625\t",
                  // 96,625 x 89,000 work cycles / 28,375 = 303,070.5
                  "Остаток рабочих циклов при Kp:\t303070\t",
                  // 22.7 % x 365.25 / 3623 = 2.288
                  "Расход ресурса крана, % в год:\t2,3\t",
                  "Расход с прошлого считывания, % в год:\t\t",
                  // 3623 x 125,000 / 28,375 = 15960.6 days on: 2047-09-11
                  "Прогноз исчерпания ресурса крана:\t2047-09\t",
                  "Состояние крана:\tв пределах ресурса\t",
                  "Примечания:\t\t",
                  "Использовано эквивалентных часов S:\t1000,0\t250,0",
                  "Из них до ограничителя, x f1:\t0,0\t0,0",
                  "D, часов при полной нагрузке:\t1600\t787,5",
                  // 62.5 % and 31.746 %
                  "Использовано ресурса механизма, %:\t62,5\t31,7",
                  "Остаток эквивалентных часов:\t600,0\t537,5",
                  // 537.5 h / 0.125 = 4300 h under load
                  "Остаток часов под нагрузкой при Km:\t600,0\t4300,0",
                  // 62.5 % x 365.25 / 3623 = 6.301; 31.746 % gives 3.2005
                  "Расход ресурса механизма, % в год:\t6,3\t3,2",
                  "Расход с прошлого считывания, % в год:\t\t",
                  // 3623 x 1.6 = 5796.8 days on: 2019-11-13; 3623 x 3.15 = 11412.45: 2035-03-30
                  "Прогноз исчерпания ресурса механизма:\t2019-11\t2035-03",
                  "Состояние механизма:\tв пределах ресурса\tв пределах ресурса",
                  "Примечания:\t\t",
              }));
}

TEST(DumpLifeTest, TypedCraneCapacityWeighsBothWinches)
{
    // At 2000: 25,000 / 8 + 27,000 / 64 = 3125 + 421.875 = 3546.875 of 125,000, 2.8375 %.
    const ToolResult r =
        Life({"--crane-group", "A5", "--crane-capacity", "2000", "--as-of", "2013-12-01"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = SplitLines(r.out);
    // The lines below are read by index without a bounds check, so a short output has to stop the
    // test here.
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[4], "Грузоподъёмность крана:\t2000 (задана)\t");
    EXPECT_EQ(lines[13], "Грузоподъёмность крана G_кр:\t2000 (задана)\t");
    // Without --decimal-separator the figures have a point. 421.875 is printed as 421.9, while the
    // sum is taken before rounding: 3546.875 gives 3546.9.
    EXPECT_EQ(lines[15], "Вклад в E крана, (G/G_кр)^3 x Kp x C:\t3125.0\t421.9");
    EXPECT_EQ(lines[16], "Использовано эквивалентных циклов E:\t3546.9\t");
    EXPECT_EQ(lines[19], "Использовано ресурса крана, %:\t2.8\t");
}

// Limits given as plain numbers replace the group of the crane and of winch 1, while winch 2 keeps
// a group. The limits are low enough that all three are used up, which tests the figures at and
// past the end of the resource.
TEST(DumpLifeTest, DirectValuesAndCsv)
{
    const ToolResult r = Life({"--crane-cycles", "27000", "--winch1-hours", "1000",
                               "--winch2-group", "M1", "--as-of", "2003-12-01", "--format", "csv"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = SplitLines(r.out, true);
    // The 38 lines of the text form and the header. The share at 20 thus matches 19 in the text
    // form: 28,375 / 27,000 is 105.09 %, printed as 105.1. Its label has a comma inside and is
    // therefore quoted.
    ASSERT_EQ(lines.size(), 39u);
    EXPECT_EQ(lines[0], "item,winch1,winch2");
    EXPECT_EQ(lines[6], "Проектная группа крана:,E_d = 27000 (задано),");
    EXPECT_EQ(lines[7], "Проектная группа механизма:,D = 1000 (задано),M1 (группа)");
    // The crane has used 28,375 of 27,000 cycles; the mechanisms 1000 h of 1000 h and
    // 250 h of 100 h.
    EXPECT_EQ(lines[20], "\"Использовано ресурса крана, %:\",105.1,");
    // 27,000 - 28,375 would be -1375; what is left stops at 0.
    EXPECT_EQ(lines[21], "Остаток эквивалентных циклов:,0,");
    EXPECT_EQ(lines[26], "Состояние крана:,ресурс исчерпан,");
    // The readout of 2003-12-01 lies before 2003-12-31, from which the duty is counted. No time
    // has passed, so there is no rate to forecast from, and the field gives the reason instead of
    // a month.
    EXPECT_EQ(lines[25], "Прогноз исчерпания ресурса крана:,считано в месяц установки,");
    // Winch 1 stands at exactly 1000 h of 1000 h: reaching the limit already counts as used up,
    // not just passing it.
    EXPECT_EQ(lines[37], "Состояние механизма:,ресурс исчерпан,ресурс исчерпан");
}

// Figures that come from the key alone stay, those that need a limit are left empty, and the
// forecasts name the missing group. The number of lines does not change, so a line keeps its place
// with or without a design.
TEST(DumpLifeTest, NoDesignLeavesTheDesignFiguresEmptyAndSaysWhatIsMissing)
{
    const ToolResult r = Life({"--as-of", "2013-12-01"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[5], "Проектная группа крана:\tне задана\t");
    EXPECT_EQ(lines[16], "Использовано эквивалентных циклов E:\t28375.0\t");
    // The label and both tabs remain, so an unknown share is an empty field and not a 0.
    EXPECT_EQ(lines[19], "Использовано ресурса крана, %:\t\t");
    EXPECT_EQ(lines[24], "Прогноз исчерпания ресурса крана:\tне задана проектная группа крана\t");
    // Each winch names its own missing group, since one may have a design while the other has
    // none.
    EXPECT_EQ(lines[35], "Прогноз исчерпания ресурса механизма:\tне задана проектная группа "
                         "механизма лебёдки 1\tне задана проектная группа механизма лебёдки 2");
}

TEST(DumpLifeTest, PriorDutyAndCalendarRule)
{
    // Before the limiter 10,000 cycles, 200 h and 100 h, taken x 1.25: 12,500, 250 h,
    // 125 h. A tower crane made 2003-12-10, the month the limiter was installed, is due
    // 2013-12-10, less than a year on.
    const ToolResult r = Life({"--crane-group", "A5", "--winch1-group", "M5", "--winch2-classes",
                               "T5/L1", "--prior", "10000/200/100", "--f1", "1.25", "--made",
                               "2003-12-10", "--kind", "tower", "--as-of", "2013-12-01"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 38u);
    // The input lines repeat the duty as typed, before the factor; the multiplied 12500.0 appears
    // further down, in the line of what came before the limiter.
    EXPECT_EQ(lines[7], "Наработка до ограничителя, E:\t10000 циклов, f1 = 1.25\t");
    EXPECT_EQ(lines[8], "Наработка до ограничителя, S, ч:\t200\t100");
    EXPECT_EQ(lines[9], "Вид крана:\tбашенный кран, 10 лет\t");
    EXPECT_EQ(lines[10], "Дата изготовления крана:\t2003-12-10\t");
    EXPECT_EQ(lines[11], "Специальная оценка по сроку службы:\tдо 2013-12-10, меньше года\t");
    // 28,375 + 12,500 = 40,875 of 125,000: 32.7 %; the rest 84,125 at the limiter's 89,000
    // cycles per 28,375: 263,863.4.
    EXPECT_EQ(lines[16], "Использовано эквивалентных циклов E:\t40875.0\t");
    EXPECT_EQ(lines[17], "Из них до ограничителя, x f1:\t12500.0\t");
    EXPECT_EQ(lines[19], "Использовано ресурса крана, %:\t32.7\t");
    EXPECT_EQ(lines[21], "Остаток рабочих циклов при Kp:\t263863\t");
    // The rate stays the limiter's own, 2.3 %; 3623 x 112,500 / 28,375 = 14,364.3 days
    // after 2003-12-31: 2043-04-29.
    EXPECT_EQ(lines[22], "Расход ресурса крана, % в год:\t2.3\t");
    EXPECT_EQ(lines[24], "Прогноз исчерпания ресурса крана:\t2043-04\t");
    // 1250 h of 1600 h, 375 h of 787.5 h; 3623 x 1350 / 1000 = 4891.05 days: 2017-05-22.
    EXPECT_EQ(lines[27], "Использовано эквивалентных часов S:\t1250.0\t375.0");
    // 1250 / 1600 is 78.125 % and 375 / 787.5 is 47.62 %. The prior hours are in both, multiplied
    // by f1.
    EXPECT_EQ(lines[30], "Использовано ресурса механизма, %:\t78.1\t47.6");
    // Cuts the line at its second tab, so the forecast of winch 1 is compared and that of winch 2
    // is left out.
    EXPECT_EQ(lines[35].substr(0, lines[35].find('\t', lines[35].find('\t') + 1)),
              "Прогноз исчерпания ресурса механизма:\t2017-05");
}

TEST(DumpLifeTest, WrongDesignsDatesAndFormatsAreUsageErrors)
{
    // Each row breaks one rule and leaves the rest valid: A5 is right for a crane but not for a
    // winch, 2013-02-30 has the right form but is no day of the calendar, and 65536 is one above
    // the largest capacity. The row with --f1 1.6 brings a valid --prior, as without it the
    // message would be that --f1 requires --prior.
    const struct {
        std::vector<std::string> options;
        const char *message;
    } cases[] = {
        {{"--crane-group", "A9"}, "--crane-group принимает от A1 до A8, а не \"A9\""},
        {{"--crane-group", "C5/Q2"}, "--crane-group принимает от A1 до A8, а не \"C5/Q2\""},
        {{"--winch1-group", "A5"}, "--winch1-group принимает от M1 до M8, а не \"A5\""},
        {{"--winch2-classes", "T5L2"},
         "--winch2-classes принимает от T0/L1 до T9/L4, а не \"T5L2\""},
        {{"--crane-cycles", "0"},
         "--crane-cycles принимает целое число от 1 до 1000000000, а не \"0\""},
        {{"--crane-group", "A5", "--crane-classes", "C5/Q2"},
         "--crane-group и --crane-classes задают один и тот же проект"},
        {{"--as-of", "2013-02-30"}, "--as-of принимает дату YYYY-MM-DD, а не \"2013-02-30\""},
        {{"--as-of", "13-12-01"}, "--as-of принимает дату YYYY-MM-DD, а не \"13-12-01\""},
        {{"--format", "xml"}, "--format — text или csv, а не \"xml\""},
        {{"--crane-capacity", "0"},
         "--crane-capacity принимает целое число от 1 до 65535, а не \"0\""},
        {{"--crane-capacity", "65536"},
         "--crane-capacity принимает целое число от 1 до 65535, а не \"65536\""},
        {{"--crane-capacity", "1.5"},
         "--crane-capacity принимает целое число от 1 до 65535, а не \"1.5\""},
        {{"--prior", "10/0"},
         "--prior принимает E/S1/S2: циклы и часы лебёдок до ограничителя, а не \"10/0\""},
        {{"--prior", "0/0/0"},
         "--prior принимает E/S1/S2: циклы и часы лебёдок до ограничителя, а не \"0/0/0\""},
        {{"--prior", "10/0/0", "--f1", "1.6"},
         "--f1 принимает коэффициент от 1.00 до 1.50, а не \"1.6\""},
        {{"--f1", "1.20"}, "--f1 требует --prior"},
        {{"--made", "2004-02-30"}, "--made принимает дату YYYY-MM-DD, а не \"2004-02-30\""},
        {{"--kind", "bridge"}, "--kind принимает tower, loader, mobile или other, а не \"bridge\""},
    };
    for (const auto &c : cases) {
        const ToolResult r = Life(c.options);
        // Code 2 means a wrong command line. The key itself is good here, so the refusal can come
        // from the options alone.
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_EQ(r.out, "");
        // The first line of the error text is the message; what may follow it is not compared.
        // at() throws on an empty output, which fails the test instead of reading past the end.
        EXPECT_EQ(SplitLines(r.err).at(0), c.message);
    }
    const ToolResult missing = RunTool(kDump, {"life", "/nonexistent/key.512"});
    // The command line is right and the file is missing, so the code is 1 and not 2. The error
    // text is compared whole: nothing may follow the message.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "Файл не удается открыть !\n");
}

} // namespace
} // namespace ostrevik::testing
