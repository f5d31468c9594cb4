// ostrevik-dump's reports as PDF, read back by poppler.
#include "PdfReportCheck.h"
#include "PopplerPdf.h"
#include "ToolRun.h"

#include "BlockRangeReport.h"
#include "LongTermReport.h"
#include "ReportFrame.h"

#include "DecodedBlock.h"
#include "KeyImage.h"
#include "RingOrder.h"
#include "Sha256.h"
#include "SummaryTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include <sys/stat.h>

namespace ostrevik::testing
{
namespace
{

namespace fs = std::filesystem;

const std::string kDump = OSTREVIK_DUMP_PATH;
const fs::path kKey = fs::path(OSTREVIK_SAMPLES_DIR) / "crane-partial.512";

using MakeReport =
    std::function<void(ReportDocument &, const KeyImage &, std::chrono::year_month_day)>;

struct PdfCase {
    const char *name;                   // the test's name
    std::vector<std::string> arguments; // after the key file, --out added
    const char *outName;
    MakeReport make;
};

std::string ReadFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Qt wants a private runtime folder, as a desktop session gives it.
std::vector<std::string> QtEnvironment()
{
    const fs::path runtime = fs::path(::testing::TempDir()) / "pdf-runtime";
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    return {"LC_ALL=C", "XDG_RUNTIME_DIR=" + runtime.string()};
}

class ReportPdfCommandTest : public ::testing::TestWithParam<PdfCase>
{
};

TEST_P(ReportPdfCommandTest, WritesTheReportAsPdfByTheName)
{
    const PdfCase &c = GetParam();
    const std::optional<KeyImage> key = ReadImageFile(kKey);
    ASSERT_TRUE(key);
    const fs::path out = fs::path(::testing::TempDir()) / c.outName;
    fs::remove(out);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin() + 1, kKey.string());
    arguments.insert(arguments.end(), {"--out", out.string()});

    const std::chrono::year_month_day before = LocalDate();
    const ToolResult result = RunTool(kDump, arguments, QtEnvironment());
    const std::chrono::year_month_day after = LocalDate();
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(out).rfind("%PDF-", 0), 0u);

    const std::vector<std::string> pages = PopplerPdf(out).pageTexts();
    ReportDocument expected;
    c.make(expected, *key, before);
    std::string mismatch = PdfReportMismatch(pages, expected);
    if (!mismatch.empty()) {
        // The run went over midnight.
        c.make(expected, *key, after);
        mismatch = PdfReportMismatch(pages, expected);
    }
    EXPECT_EQ(mismatch, "");
    // The key it was made of is named in the information, not in the text.
    const std::string sha256 = Sha256Hex(key->bytes());
    EXPECT_NE(PopplerPdf(out).info().find("ostrevik-key sha256=" + sha256), std::string::npos);
    for (const std::string &page : pages)
        EXPECT_EQ(page.find(sha256), std::string::npos);
    // Of a PDF, the check reads the key back from there and tells whether it is the key given.
    const ToolResult checked =
        RunTool(kDump, {"report", "check", out.string(), "--key", kKey.string()}, QtEnvironment());
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_EQ(checked.out, "key matches\n");
    fs::remove(out);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ReportPdfCommandTest,
    ::testing::Values(
        PdfCase{"Report1",
                {"report1", "--name", "КБ-403 № 17", "--signature", "Иванов И. И."},
                "dump-report1.pdf",
                [](ReportDocument &d, const KeyImage &key, std::chrono::year_month_day date) {
                    WriteLongTermReport(d, {"КБ-403 № 17", "Иванов И. И."}, date,
                                        BuildSummaryTable(key, "."), key);
                }},
        PdfCase{"Report2SuffixInCapitals",
                {"report2", "--from", "100", "--to", "400"},
                "dump-report2.PDF",
                [](ReportDocument &d, const KeyImage &key, std::chrono::year_month_day date) {
                    const KeyImage records = UnrollRing(key);
                    const WinchScales scales = DeriveWinchScales(key);
                    WriteBlockRangeReport(d, {}, date, 100, 400, [&](int i) {
                        return DecodeBlock(records, scales, i).texts;
                    });
                }}),
    [](const ::testing::TestParamInfo<PdfCase> &info) { return std::string(info.param.name); });

TEST(ReportPdfCommandErrors, UnwritablePdfKeepsTheExistingFile)
{
    const fs::path existing = WriteTempFile("existing.pdf", "old", 3);
    const fs::path target = existing / "report.pdf"; // a folder that is a file
    for (const char *command : {"report1", "report2"}) {
        const ToolResult result =
            RunTool(kDump, {command, kKey.string(), "--out", target.string()}, QtEnvironment());
        EXPECT_EQ(result.exitCode, 1) << command;
        EXPECT_EQ(result.err, "Cannot create file " + fs::absolute(target).string() + "\n");
        EXPECT_EQ(ReadFile(existing), "old");
    }
}

} // namespace
} // namespace ostrevik::testing
