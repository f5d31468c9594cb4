// ostrevik-dump chart: the charts as pictures for batch work, run as the engineers run it.
// Built where the tool has its Qt commands; the PDF is read back in the chart suites.
#ifdef OSTREVIK_DUMP_QT

#include "ImageBuilder.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace ostrevik::testing
{
namespace
{

namespace fs = std::filesystem;

const std::string kDump = OSTREVIK_DUMP_PATH;

// Writes a key of 40 records to a temporary file. Winch 2 has a gNom of 0 and still has records of
// its own, so both charts have to be drawn from a key with that zero in it.
fs::path KeyFile()
{
    ImageBuilder b;
    b.calibration(2, {.gNom = 0}).blockCount(40).cycles(1, {9, 7, 5, 3, 1});
    // Raw loads climb from 1000 to 3340 in steps of 60. Records 0, 5, ... 35 carry 0x40, the flag
    // of winch 2, which gives that winch 8 of the 40.
    for (int i = 0; i < 40; ++i)
        b.record(i, {.rawLoad = static_cast<std::uint16_t>(1000 + 60 * i),
                     .flags = static_cast<std::uint8_t>(i % 5 == 0 ? 0x40 : 0)});
    return WriteTempFile("chart.512", b.image().bytes().data(), b.image().bytes().size());
}

// A file that cannot be opened reads as an empty string, so a missing picture fails the callers'
// checks of size or signature.
std::string ReadFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Takes the most significant byte first: 00 00 07 08 gives 7 * 256 + 8 = 1800. Without the cast to
// unsigned char, a byte of 0x80 or more would be sign-extended where char is signed and would
// overwrite the bits already gathered.
std::uint32_t BigEndian32(const std::string &bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = v << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return v;
}

// Removes what an earlier run left at the path, so a picture found there afterwards comes from the
// run under test. A path with no file is no error for fs::remove.
fs::path OutPath(const std::string &name)
{
    const fs::path path = fs::path(::testing::TempDir()) / name;
    fs::remove(path);
    return path;
}

TEST(DumpChartTest, WritesEitherChartAsAPngOfTheWindowsSizeAtTwiceItsPixels)
{
    const fs::path key = KeyFile();
    for (const char *chart : {"spectrum", "records"}) {
        const fs::path out = OutPath(std::string(chart) + ".png");
        const ToolResult result =
            RunTool(kDump, {"chart", chart, key.string(), "--out", out.string()});
        ASSERT_EQ(result.exitCode, 0) << chart << ": " << result.err;
        EXPECT_EQ(result.out, "");
        const std::string png = ReadFile(out);
        // The signature takes bytes 0 to 7, the first chunk's length 8 to 11, its type 12 to 15,
        // and width and height 16 to 23. Stopping here on a shorter file keeps substr and at()
        // below from throwing.
        ASSERT_GT(png.size(), 24u) << chart;
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << chart;
        EXPECT_EQ(png.substr(12, 4), "IHDR") << chart;
        // 1800 by 1040 is 900 by 520 doubled in each direction.
        EXPECT_EQ(BigEndian32(png, 16), 1800u) << chart;
        EXPECT_EQ(BigEndian32(png, 20), 1040u) << chart;
    }
}

// A user's QT_QPA_PLATFORM (xcb, set for a desktop) where there is no display, over ssh or
// from cron: the tool still draws, offscreen.
TEST(DumpChartTest, DrawsWithoutADisplayWhateverPlatformTheEnvironmentNames)
{
    const fs::path key = KeyFile();
    const fs::path out = OutPath("no-display.png");
    const ToolResult result =
        RunTool(kDump, {"chart", "spectrum", key.string(), "--out", out.string()},
                {"LC_ALL=C", "QT_QPA_PLATFORM=xcb"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(out).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

struct ChartFailure {
    const char *name;
    std::vector<std::string> arguments; // "FILE" the key, "OUT" a writable picture path
    int exitCode;
    std::string firstErrorLine;
};

void PrintTo(const ChartFailure &c, std::ostream *os)
{
    *os << c.name;
}

class DumpChartFailureTest : public ::testing::TestWithParam<ChartFailure>
{
};

TEST_P(DumpChartFailureTest, ExitsWithItsCodeAndMessageAndWritesNothing)
{
    const ChartFailure &c = GetParam();
    const fs::path out = OutPath("failed.png");
    std::vector<std::string> arguments = c.arguments;
    for (std::string &a : arguments) {
        // A placeholder must be the whole argument, so a literal such as chart.svg reaches the
        // tool unchanged. The key is written here, when the case runs, and nothing is created for
        // NOKEY or NOFOLDER.
        if (a == "FILE")
            a = KeyFile().string();
        else if (a == "OUT")
            a = out.string();
        else if (a == "NOKEY")
            a = (fs::path(::testing::TempDir()) / "no-such-key.512").string();
        else if (a == "NOFOLDER")
            a = (fs::path(::testing::TempDir()) / "no-such-folder" / "chart.png").string();
    }
    const ToolResult result = RunTool(kDump, arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.out, "");
    // Qt may say a word of its own before the message once it has started.
    const std::vector<std::string> lines = SplitLines(result.err);
    // The expected text has to begin a line, not fill it, which lets the FolderMissing case stop
    // after "Cannot create file ".
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string &line) {
        return line.starts_with(c.firstErrorLine);
    })) << result.err;
    // Code 2 answers a command line the tool does not accept and brings the usage text with it;
    // code 1 answers a key or picture file that fails.
    if (c.exitCode == 2) {
        EXPECT_NE(result.err.find("использование:\n  ostrevik-dump chart "), std::string::npos)
            << result.err;
    }
    EXPECT_FALSE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DumpChartFailureTest,
    ::testing::Values(
        ChartFailure{"NoChart", {"chart"}, 2, "график — spectrum или records"},
        ChartFailure{"UnknownChart",
                     {"chart", "pie", "FILE", "--out", "OUT"},
                     2,
                     "график — spectrum или records"},
        ChartFailure{
            "NoOut", {"chart", "spectrum", "FILE"}, 2, "--out задаёт файл рисунка (.png или .pdf)"},
        ChartFailure{"OtherSuffix",
                     {"chart", "records", "FILE", "--out", "chart.svg"},
                     2,
                     "имя --out должно кончаться на .png или .pdf, а не \"chart.svg\""},
        ChartFailure{"NoFile", {"chart", "records", "--out", "OUT"}, 2, "не задан файл ключа"},
        ChartFailure{"MissingKey",
                     {"chart", "records", "NOKEY", "--out", "OUT"},
                     1,
                     "Файл не удается открыть !"},
        ChartFailure{"FolderMissing",
                     {"chart", "spectrum", "FILE", "--out", "NOFOLDER"},
                     1,
                     "Cannot create file "}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace ostrevik::testing

#endif
