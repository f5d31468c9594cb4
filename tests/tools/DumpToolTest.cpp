#include "ImageBuilder.h"
#include "SummaryTable.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace ostrevik::testing
{
namespace
{

const std::string kDump = OSTREVIK_DUMP_PATH;
// The line end belongs to the text, because the cases with exit code 1 compare the whole of
// stderr.
const std::string kCannotOpen = "Файл не удается открыть !\n";
const std::string kNotAKey = "Файл не верный !\n";

// An ImageBuilder can be passed too, through its conversion to KeyImage. A temporary one lives
// until the call is over, and by then its bytes are in the file.
std::filesystem::path KeyFile(const KeyImage &image, const std::string &name)
{
    return WriteTempFile(name, image.bytes().data(), image.bytes().size());
}

// The block line of the block-range report for this record, at index 12.
const Record kReportExample{21, 5, 8, 7, 30, 0, 1, 42, 2500, 0x12, 0x08};
// The load is (2500 - 1000) / 20 = 75, the period 0, 1, 42 reads 00:01:42, the inputs byte 0x12 is
// written in binary as 00010010, and flag 0x08 turns the lock column from "Нет" to "Было".
const char *const kReportExampleLine =
    "0012  21-05 08:07:30  1  075  00:01:42  Норма   Нет   Было  00010010  Работа";

// Winch 1 calibrated as in the worked example (1 % = 20 counts above 1000); winch 2
// with TM_T_TWO equal to TM_T_NULL, so that none of its records can be decoded.
ImageBuilder BlocksImage(int count)
{
    ImageBuilder b;
    // The count goes into the header as given, even above kMaxRecords, so a test can claim more
    // records than the file has room for. It must fit 16 bits, as 60000 does.
    b.calibration(2, {.tNull = 700, .tTwo = 700}).blockCount(static_cast<std::uint16_t>(count));
    // The loop stops at the end of the record area whatever the count says. The remainders keep
    // days within 1 to 28, months within 1 to 12 and raw loads within 1000 to 2980. Record 10, for
    // example, is dated 11-11 with a raw load of 1200, which reads as 10 %.
    for (int i = 0; i < count && i < kMaxRecords; ++i)
        b.record(i, {static_cast<std::uint8_t>(1 + i % 28), static_cast<std::uint8_t>(1 + i % 12),
                     10, 0, 0, 0, 0, 5, static_cast<std::uint16_t>(1000 + 20 * (i % 100)), 0, 0});
    return b;
}

// The key behind the literal rows of the summary test and the separator cases. Bytes 3 to 6 hold
// month, day, hour and minute of the reading, so 5, 21, 8, 7 is shown as 21-05 08:07. The 312 at
// offset 9 is year and month in one number, 3 * 100 + 12, shown as 2003-12.
ImageBuilder SummaryImage()
{
    ImageBuilder b;
    b.u8(3, 5).u8(4, 21).u8(5, 8).u8(6, 7).u16(9, 312).blockCount(3);
    b.cycles(1, {100, 50, 20, 10, 2}).cycles(2, {32, 0, 0, 31, 0});
    b.loadTime(1, 1, 10000, 30).hoursMinutes(51, 1234, 5).hoursMinutes(54, 1200, 59);
    b.calibration(1, {.gNom = 8000, .krPlspst = 4}).calibration(2, {.gNom = 5000});
    return b;
}

// --- Failures --------------------------------------------------------------------------

enum class FileKind { Valid, Missing, Folder, Empty, WrongVersion, HeaderOnly };

// One run that must fail. The kind of file and the argument list are kept apart because the path
// is known only when the case runs; with no "FILE" among the arguments, the kind has no effect.
struct FailureCase {
    const char *name;
    FileKind file;
    std::vector<std::string> arguments; // "FILE" stands for the file
    int exitCode;
    std::string err; // the whole stderr, or its first line for usage errors
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class DumpFailureTest : public ::testing::TestWithParam<FailureCase>
{
};

// Makes the file of the given kind and returns its path. Missing gives a path at which nothing is
// written, and Folder gives the temporary folder itself, which exists but cannot be read as a key.
std::string FileFor(FileKind kind)
{
    switch (kind) {
    case FileKind::Valid:
        // Three records, so the range cases below count on blocks 0 to 2.
        return KeyFile(BlocksImage(3), "valid.512").string();
    case FileKind::Missing:
        return (std::filesystem::path(::testing::TempDir()) / "no-such-key.512").string();
    case FileKind::Folder:
        return ::testing::TempDir();
    case FileKind::Empty:
        return WriteTempFile("empty.512", "", 0).string();
    case FileKind::WrongVersion:
        // Byte 2 is the one that makes this key be refused; the rest of the image is the builder's
        // own.
        return KeyFile(ImageBuilder().u8(2, 0x03), "version3.512").string();
    case FileKind::HeaderOnly:
        return KeyFile(ImageBuilder().blockCount(0), "header.512").string();
    }
    // Each enumerator returns above; this gives the function a value for the path after the
    // switch.
    return {};
}

TEST_P(DumpFailureTest, ExitsWithItsCodeAndMessageAndPrintsNothing)
{
    const FailureCase &c = GetParam();
    std::vector<std::string> arguments = c.arguments;
    for (std::string &a : arguments) {
        // Each "FILE" is replaced, so the TwoFiles case passes the same path twice and is still
        // refused for the number of files.
        if (a == "FILE")
            a = FileFor(c.file);
    }
    const ToolResult result = RunTool(kDump, arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.out, "");
    if (c.exitCode == 2) {
        // The message comes first and the usage text after it, so the first line alone is
        // compared. With no arguments there is no message, and the usage heading is itself that
        // first line.
        EXPECT_EQ(SplitLines(result.err).at(0), c.err);
        EXPECT_NE(result.err.find("использование:\n  ostrevik-dump "), std::string::npos)
            << result.err;
    } else {
        EXPECT_EQ(result.err, c.err);
    }
}

// The range messages show how a bound left out is filled in: --to 3 alone is reported as --from 0
// --to 3, and --from -1 alone as --from -1 --to 2. The -1 is taken as the option's value, not as
// another option. With no records the last block is -1, so even --from 0 lies outside.
// RepeatedOption mixes "--to 1" with "--to=2" because both spellings count as the same option.
INSTANTIATE_TEST_SUITE_P(
    Cases, DumpFailureTest,
    ::testing::Values(
        FailureCase{"SummaryMissingFile", FileKind::Missing, {"summary", "FILE"}, 1, kCannotOpen},
        FailureCase{"BlocksMissingFile", FileKind::Missing, {"blocks", "FILE"}, 1, kCannotOpen},
        FailureCase{"CalibrationFolder", FileKind::Folder, {"calibration", "FILE"}, 1, kCannotOpen},
        FailureCase{"SummaryEmptyFile", FileKind::Empty, {"summary", "FILE"}, 1, kNotAKey},
        FailureCase{"BlocksWrongVersion", FileKind::WrongVersion, {"blocks", "FILE"}, 1, kNotAKey},
        FailureCase{"CalibrationWrongVersion",
                    FileKind::WrongVersion,
                    {"calibration", "FILE"},
                    1,
                    kNotAKey},
        FailureCase{"NoArguments", FileKind::Valid, {}, 2, "использование:"},
        FailureCase{"UnknownCommand",
                    FileKind::Valid,
                    {"report9", "FILE"},
                    2,
                    "неизвестная команда report9"},
        FailureCase{"NoFile", FileKind::Valid, {"summary"}, 2, "не задан файл ключа"},
        FailureCase{"TwoFiles",
                    FileKind::Valid,
                    {"calibration", "FILE", "FILE"},
                    2,
                    "задано больше одного файла ключа"},
        FailureCase{"UnknownOption",
                    FileKind::Valid,
                    {"calibration", "FILE", "--from", "1"},
                    2,
                    "неизвестный параметр --from"},
        FailureCase{"OptionWithoutValue",
                    FileKind::Valid,
                    {"blocks", "FILE", "--to"},
                    2,
                    "параметру --to нужно значение"},
        FailureCase{"RepeatedOption",
                    FileKind::Valid,
                    {"blocks", "FILE", "--to", "1", "--to=2"},
                    2,
                    "параметр --to задан дважды"},
        FailureCase{"NotANumber",
                    FileKind::Valid,
                    {"blocks", "FILE", "--from", "1x"},
                    2,
                    "параметру --from нужно целое число, а не \"1x\""},
        FailureCase{"UnknownFormat",
                    FileKind::Valid,
                    {"blocks", "FILE", "--format", "xml"},
                    2,
                    "--format — text или csv, а не \"xml\""},
        FailureCase{"RangeBeyondLastBlock",
                    FileKind::Valid,
                    {"blocks", "FILE", "--to", "3"},
                    2,
                    "блоки этого ключа — от 0 до 2; --from 0 --to 3 выходит за них"},
        FailureCase{"RangeBelowZero",
                    FileKind::Valid,
                    {"blocks", "FILE", "--from", "-1"},
                    2,
                    "блоки этого ключа — от 0 до 2; --from -1 --to 2 выходит за них"},
        FailureCase{"RangeReversed",
                    FileKind::Valid,
                    {"blocks", "FILE", "--from", "2", "--to", "1"},
                    2,
                    "блоки этого ключа — от 0 до 2; --from 2 --to 1 выходит за них"},
        FailureCase{"RangeOnEmptyRecordArea",
                    FileKind::HeaderOnly,
                    {"blocks", "FILE", "--from", "0"},
                    2,
                    "блоки этого ключа — от 0 до -1; --from 0 --to -1 выходит за них"},
        FailureCase{"EmptySeparator",
                    FileKind::Valid,
                    {"summary", "FILE", "--decimal-separator", ""},
                    2,
                    "--decimal-separator принимает \",\" или \".\""},
        FailureCase{"DigitAsSeparator",
                    FileKind::Valid,
                    {"summary", "FILE", "--decimal-separator", "5"},
                    2,
                    "--decimal-separator принимает \",\" или \".\""}),
    [](const auto &info) { return std::string(info.param.name); });

// --- summary ---------------------------------------------------------------------------

TEST(DumpSummaryTest, PrintsTheTwentyEightRowsOfTheSummaryGridAsThreeFields)
{
    const ImageBuilder image = SummaryImage();
    const ToolResult result = RunTool(kDump, {"summary", KeyFile(image, "summary.512").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = SplitLines(result.out);
    // The expected table is built in this process from the same image with a point as separator,
    // so the loop shows that the tool prints that table in full, one row a line.
    const SummaryTable expected = BuildSummaryTable(image.image(), ".");
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A row with no text for winch 2 still has its second tab, so it splits into three fields
        // with the last one empty.
        EXPECT_EQ(
            SplitTabs(lines[i]),
            (std::vector<std::string>{expected[i].label, expected[i].winch1, expected[i].winch2}));
        EXPECT_NE(lines[i].back(), ' ') << lines[i];
    }
    // The loop above would accept a mistake shared by the tool and BuildSummaryTable; these
    // literal rows pin the texts themselves.
    EXPECT_EQ(lines[0], "Дата установки ограничителя:\t2003-12\t");
    EXPECT_EQ(lines[1], "Дата считывания информации:\t21-05 08:07\t");
    EXPECT_EQ(lines[2], "Количество блоков:\t0003\t");
    // 100 + 50 + 20 + 10 + 2 = 182 cycles for winch 1 and 32 + 31 = 63 for winch 2.
    EXPECT_EQ(lines[8], "Суммарное число рабочих циклов:\t00182\t00063");
    EXPECT_EQ(lines[10], "Коэф-т распр-я нагрузки ' Kp ' :\t0.1656\t0.5");
    EXPECT_EQ(lines[14], "Суммарное время загрузки Q1:\t10000:30\t00000:00");
    EXPECT_EQ(lines[24], "Кратность полиспаста лебёдки:\t4\t2");
    EXPECT_EQ(lines[25], "Грузоподъемность при лебёдке:\t8000\t5000");
    EXPECT_EQ(lines[26], "Количество моточасов:\t01234:05\t");
    EXPECT_EQ(lines[27], "Моточас последней перегрузки:\t01200:59\t");
}

// The Russian locale is built into the build tree, since the machine may not have it.
bool RussianLocaleAvailable()
{
    // Worked out once in a process, at the first call; later cases reuse the answer without
    // running localedef again.
    static const bool available = [] {
        const std::filesystem::path dir = OSTREVIK_TEST_LOCALE_DIR;
        if (std::filesystem::exists(dir / "ru_RU.UTF-8"))
            return true;
        // The process id gives each test process a work folder of its own, so parallel runs do not
        // write into each other's locale.
        const std::filesystem::path work = dir.string() + "." + std::to_string(::getpid());
        std::filesystem::create_directories(work);
        const std::string command =
            "localedef -i ru_RU -f UTF-8 '" + (work / "ru_RU.UTF-8").string() + "' >/dev/null 2>&1";
        // localedef exits non-zero for mere warnings; the built locale is what counts.
        [[maybe_unused]] const int status = std::system(command.c_str());
        std::error_code ec;
        // The finished locale appears under its final name in one step, so no other process can
        // see it half built. If another process has already put its locale there, the rename fails
        // on the non-empty folder; the error goes into ec instead of being thrown, and the
        // leftover work folder is removed next.
        std::filesystem::rename(work, dir, ec); // another test process may have won
        std::filesystem::remove_all(work, ec);
        // Neither the exit status nor the result of the rename decides: the locale may have been
        // put there by this process or by another.
        return std::filesystem::exists(dir / "ru_RU.UTF-8");
    }();
    return available;
}

struct SeparatorCase {
    const char *name;
    std::vector<std::string> environment;
    std::vector<std::string> options;
    std::string kp; // the Kp row's winch-1 text
};

void PrintTo(const SeparatorCase &c, std::ostream *os)
{
    *os << c.name;
}

class DumpSeparatorTest : public ::testing::TestWithParam<SeparatorCase>
{
};

TEST_P(DumpSeparatorTest, FactorTextsTakeTheSeparatorOfTheLocaleOrTheOption)
{
    const SeparatorCase &c = GetParam();
    std::vector<std::string> environment = c.environment;
    // Cases that name ru_RU need the locale built by the tests, and LOCPATH tells the C library
    // where to find it. The break right after push_back is necessary, since growing the vector may
    // invalidate the iterators of this loop.
    for (const std::string &e : environment) {
        if (e.find("ru_RU") != std::string::npos) {
            // A machine that cannot build the locale skips the case, as its result would say
            // nothing about the tool.
            if (!RussianLocaleAvailable())
                GTEST_SKIP() << "localedef cannot build ru_RU.UTF-8 here";
            environment.push_back(std::string("LOCPATH=") + OSTREVIK_TEST_LOCALE_DIR);
            break;
        }
    }
    std::vector<std::string> arguments = {"summary",
                                          KeyFile(SummaryImage(), "separator.512").string()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolResult result = RunTool(kDump, arguments, environment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = SplitLines(result.out);
    ASSERT_EQ(lines.size(), 28u);
    EXPECT_EQ(SplitTabs(lines[10]).at(1), c.kp);
    // The separator is cut out of the expected Kp text: "0,1656" has 6 characters, so substr(1, 1)
    // is "," and row 9 must read "30,156". This holds while kp has four digits after a
    // one-character separator.
    EXPECT_EQ(SplitTabs(lines[9]).at(1), "30" + c.kp.substr(1, c.kp.size() - 5) + "156");
}

// LC_NUMERIC alone is enough to change the separator and LC_MESSAGES is not. A locale that is not
// installed leaves the point, and --decimal-separator wins over the locale in both directions.
INSTANTIATE_TEST_SUITE_P(
    Cases, DumpSeparatorTest,
    ::testing::Values(
        SeparatorCase{"CLocale", {"LC_ALL=C"}, {}, "0.1656"},
        SeparatorCase{"NoLocaleVariables", {}, {}, "0.1656"},
        SeparatorCase{"LocaleNotInstalled", {"LC_ALL=xx_XX.UTF-8"}, {}, "0.1656"},
        SeparatorCase{"RussianLocale", {"LC_ALL=ru_RU.UTF-8"}, {}, "0,1656"},
        SeparatorCase{"RussianNumericOnly", {"LC_NUMERIC=ru_RU.UTF-8"}, {}, "0,1656"},
        SeparatorCase{"RussianMessagesOnly", {"LC_MESSAGES=ru_RU.UTF-8"}, {}, "0.1656"},
        SeparatorCase{"OptionOverRussianLocale",
                      {"LC_ALL=ru_RU.UTF-8"},
                      {"--decimal-separator", "."},
                      "0.1656"},
        SeparatorCase{"OptionUnderCLocale", {"LC_ALL=C"}, {"--decimal-separator=,"}, "0,1656"}),
    [](const auto &info) { return std::string(info.param.name); });

// --- blocks ----------------------------------------------------------------------------

TEST(DumpBlocksTest, LinesAreTheReportLinesAndFailedBlocksShowTheirError)
{
    // Fourteen records make 13 the last block, so --from 10 without --to must list exactly 10 to
    // 13. Two of them cannot be decoded, yet each keeps its line and number, and the run still
    // ends with code 0 and an empty stderr.
    ImageBuilder image = BlocksImage(14);
    image.record(12, kReportExample);
    image.record(13, {.rawLoad = 700, .flags = 0x40});        // winch 2, 0 ÷ 0
    image.record(11, {.rawLoad = 900, .flags = 0x40 | 0x04}); // winch 2, x ÷ 0
    const ToolResult result =
        RunTool(kDump, {"blocks", KeyFile(image, "blocks.512").string(), "--from", "10"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(SplitLines(result.out),
              (std::vector<std::string>{
                  "0010  11-11 10:00:00  1  010  00:00:05  Норма   Нет   Нет   00000000  Работа",
                  "0011  Floating point division by zero",
                  kReportExampleLine,
                  "0013  Invalid floating point operation",
              }));
}

// Options for one run and the first and last block it must list, both included.
struct RangeCase {
    std::vector<std::string> options;
    int first;
    int last;
};

TEST(DumpBlocksTest, ListsTheBrowsableRangeBoundedByFromAndTo)
{
    const std::string file = KeyFile(BlocksImage(40), "range.512").string();
    // Between them the cases leave out either bound or both, use both spellings of an option, and
    // give --to before --from.
    const RangeCase cases[] = {
        {{}, 0, 39},
        {{"--from", "39"}, 39, 39},
        {{"--to", "0"}, 0, 0},
        {{"--from=5", "--to=7"}, 5, 7},
        {{"--to", "39", "--from", "38"}, 38, 39},
    };
    for (const RangeCase &c : cases) {
        std::vector<std::string> arguments = {"blocks", file};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolResult result = RunTool(kDump, arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::vector<std::string> lines = SplitLines(result.out);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.last - c.first + 1));
        // Compares the four-digit block number and the two spaces after it. The padding is worked
        // out for numbers of one or two digits, which covers the 40 blocks here; a longer key
        // would need another branch.
        for (int i = c.first; i <= c.last; ++i)
            EXPECT_EQ(lines[i - c.first].substr(0, 6),
                      (i < 10 ? "000" : "00") + std::to_string(i) + "  ");
    }
}

TEST(DumpBlocksTest, EmptyRecordAreaListsNothing)
{
    // Without bounds an empty key is a success with nothing to list, unlike the
    // RangeOnEmptyRecordArea case, where an explicit --from 0 is refused.
    const std::string file = KeyFile(ImageBuilder().blockCount(0), "none.512").string();
    const ToolResult text = RunTool(kDump, {"blocks", file});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out, "");
    // CSV output keeps its header even with no rows below it.
    const ToolResult csv = RunTool(kDump, {"blocks", file, "--format", "csv"});
    EXPECT_EQ(csv.exitCode, 0);
    EXPECT_EQ(csv.out, "block,date,winch,load,period,sensor,control,lock,inputs,relay\r\n");
}

TEST(DumpBlocksTest, CountAboveTheRecordAreaIsBoundedToTheRecordsThatExist)
{
    // The header claims 60000 blocks, but the file holds kMaxRecords = 5452 of them, so the last
    // one listed is 5451 and the count is not reported as an error.
    const ToolResult result =
        RunTool(kDump, {"blocks", KeyFile(BlocksImage(60000), "over.512").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = SplitLines(result.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kMaxRecords));
    EXPECT_EQ(lines.back().substr(0, 6), "5451  ");
}

TEST(DumpBlocksTest, FullRingIsListedInRecordingOrderFromRingStart)
{
    // Record 0 of the recording is physical slot 5000; the ring goes on at slot 0 after
    // the five bytes that complete no record.
    ImageBuilder image = BlocksImage(kMaxRecords);
    // The start is a byte offset in the file, not a slot number, and at slot 5000 it still fits 16
    // bits.
    image.ringStart(static_cast<std::uint16_t>(kHeaderSize + kRecordSize * 5000));
    image.record(5000, kReportExample).record(5451, {.day = 31, .month = 12, .rawLoad = 1000});
    // Recording 452 is made of those five bytes and the first seven of slot 0.
    image.u8(65531, 9).u8(65532, 9);
    const std::filesystem::path file = KeyFile(image, "ring.512");
    const ToolResult result = RunTool(kDump, {"blocks", file.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = SplitLines(result.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kMaxRecords));
    // The example line was written for index 12; its first four characters give way to 0000,
    // because blocks are numbered by their place in the recording and not by their slot.
    EXPECT_EQ(lines[0], "0000" + std::string(kReportExampleLine).substr(4));
    // 5000 + 451 = 5451, the last whole slot before the end of the file.
    EXPECT_EQ(lines[451].substr(0, 20), "0451  31-12 00:00:00");
    // The tail gives 9, 9, 0, 0, 0 as day, month and time. Slot 0 begins 1, 1, 10, 0, 0, 0, 0, so
    // its first three bytes become the period 01:01:10 and the other four a zero raw load, inputs
    // and flags. The load is then (0 - 1000) / 20 = -50. Changing record 0 of BlocksImage changes
    // this line.
    EXPECT_EQ(lines[452],
              "0452  09-09 00:00:00  1  -50  01:01:10  Норма   Нет   Нет   00000000  Работа");

    // The file itself stays as recorded.
    const ToolResult again = RunTool(kDump, {"blocks", file.string(), "--to", "0"});
    EXPECT_EQ(again.out, lines[0] + "\n");
}

TEST(DumpBlocksTest, CsvHasTheHeaderTrimmedTextsAndCrlfLineEnds)
{
    ImageBuilder image = BlocksImage(14);
    // A raw load of 701 on winch 2 is 1 ÷ 0, hence the division error in the second row.
    image.record(12, kReportExample).record(13, {.rawLoad = 701, .flags = 0x40 | 0x20});
    const ToolResult result = RunTool(
        kDump, {"blocks", KeyFile(image, "csv.512").string(), "--from", "12", "--format", "csv"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The padding of the text report is gone: "Нет" stands without its spaces. A block that cannot
    // be decoded puts its error in the date column and leaves the other eight empty, so each row
    // keeps ten fields.
    EXPECT_EQ(result.out, "block,date,winch,load,period,sensor,control,lock,inputs,relay\r\n"
                          "0012,21-05 08:07:30,1,075,00:01:42,Норма,Нет,Было,00010010,Работа\r\n"
                          "0013,Floating point division by zero,,,,,,,,\r\n");
}

// --- calibration -----------------------------------------------------------------------

TEST(DumpCalibrationTest, PrintsTheNineValuesOfBothWinchesAsStored)
{
    ImageBuilder image;
    // The values differ within each winch, so two rows exchanged would show. They also cover the
    // width: 5 is padded to 0005, while 12345 and 65535 print all five digits.
    image.calibration(1, {12345, 5, 0, 65535, 1, 10000, 11000, 4, 3});
    image.calibration(2, {600, 4200, 7, 2500, 100, 5000, 5500, 2, 0});
    // The calibration is read from the header, so the command must work on a key with no records.
    image.blockCount(0);
    const ToolResult result =
        RunTool(kDump, {"calibration", KeyFile(image, "calibration.512").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "TM_T_NULL\t12345\t0600\n"
                          "TM_T_TWO\t0005\t4200\n"
                          "TM_T_KOR\t0000\t0007\n"
                          "TM_G_TWO\t65535\t2500\n"
                          "TM_G_MIN\t0001\t0100\n"
                          "TM_G_NOM\t10000\t5000\n"
                          "TM_G_MAX\t11000\t5500\n"
                          "TM_KR_PLSPST\t0004\t0002\n"
                          "TM_POINT_POZ\t0003\t0000\n");
}

TEST(DumpCalibrationTest, ShortFileReadsItsMissingBytesAsFF)
{
    const ImageBuilder image;
    // 21 bytes keep offsets 0 to 20, which include the version byte at offset 2, so the file is
    // still accepted as a key.
    const std::filesystem::path file = WriteTempFile("short.512", image.image().bytes().data(), 21);
    const ToolResult result = RunTool(kDump, {"calibration", file.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = SplitLines(result.out);
    ASSERT_EQ(lines.size(), 9u);
    // A value whose two bytes are both missing reads as FF FF, which is 65535.
    EXPECT_EQ(lines[4], "TM_G_MIN\t0000\t65535"); // offsets 19 and 20 are in, 37 and 38 are not
    // For winch 1 this value starts at offset 21, the first one past the end, so both columns show
    // the fill.
    EXPECT_EQ(lines[5], "TM_G_NOM\t65535\t65535");
}

} // namespace
} // namespace ostrevik::testing
