// ostrevik-dump's reports as PDF, read back by poppler, and the check of every report kind in
// both formats.
#include "PdfReportCheck.h"
#include "PopplerPdf.h"
#include "ToolRun.h"

#include "BlockRangeReport.h"
#include "LongTermReport.h"
#include "PdfReportWriter.h"
#include "ReportFileFormat.h"
#include "ReportFrame.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "ServiceLifeReport.h"

#include "CraneAssessment.h"
#include "DesignClassification.h"

#include "DecodedBlock.h"
#include "KeyImage.h"
#include "RingOrder.h"
#include "Sha256.h"
#include "SummaryTable.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>

#include <sys/stat.h>

namespace ostrevik::testing
{
namespace
{

namespace fs = std::filesystem;

// Both paths are built into the test by macros, so the cases run the tool of this build against
// one sample key.
const std::string kDump = OSTREVIK_DUMP_PATH;
const fs::path kKey = fs::path(OSTREVIK_SAMPLES_DIR) / "crane-partial.512";

using MakeReport =
    std::function<void(ReportDocument &, const KeyImage &, std::chrono::year_month_day)>;

// One command line and, in make, the same report built in the test's own process. The two have to
// ask for the same header and range, as the test compares their texts.
struct PdfCase {
    // Also used as the suffix of the test's name, so it has to be unique and made of characters a
    // test name may hold.
    const char *name;                   // the test's name
    // The first entry has to be the subcommand, because the key's path is inserted right behind
    // it.
    std::vector<std::string> arguments; // after the key file, --out added
    const char *outName;
    MakeReport make;
};

// A file that can't be opened reads as an empty string, so a missing output fails the caller's
// comparison instead of throwing.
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
    // This list replaces RunTool's default environment as a whole, so LC_ALL=C has to be given
    // again here.
    return {"LC_ALL=C", "XDG_RUNTIME_DIR=" + runtime.string()};
}

class ReportPdfCommandTest : public ::testing::TestWithParam<PdfCase>
{
};

// The expected text comes from the library's own report writers, not from a stored file, so a
// change of wording needs no new sample here.
TEST_P(ReportPdfCommandTest, WritesTheReportAsPdfByTheName)
{
    const PdfCase &c = GetParam();
    const std::optional<KeyImage> key = ReadImageFile(kKey);
    ASSERT_TRUE(key);
    const fs::path out = fs::path(::testing::TempDir()) / c.outName;
    // Removing a leftover first proves that the file read below was written by this run.
    fs::remove(out);
    std::vector<std::string> arguments = c.arguments;
    // The arguments become, for the second case: report2, the key's path, --from 100 --to 400,
    // --out and the output path.
    arguments.insert(arguments.begin() + 1, kKey.string());
    arguments.insert(arguments.end(), {"--out", out.string()});

    // The report bears the day it was made, and midnight may fall during the run. Reading the date
    // on both sides of the run brackets the one the tool used.
    const std::chrono::year_month_day before = LocalDate();
    const ToolResult result = RunTool(kDump, arguments, QtEnvironment());
    const std::chrono::year_month_day after = LocalDate();
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    // Anything on the error stream fails the test, including a warning Qt prints while it starts.
    EXPECT_EQ(result.err, "");
    // rfind with position 0 can match at the very start only, which makes it a test for the
    // prefix.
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
    // An empty string stands for agreement; comparing with it prints the difference when there is
    // one.
    EXPECT_EQ(mismatch, "");
    // The key it was made of is named in the information, not in the text.
    const std::string sha256 = Sha256Hex(key->bytes());
    EXPECT_NE(PopplerPdf(out).info().find("ostrevik-key sha256=" + sha256), std::string::npos);
    for (const std::string &page : pages)
        EXPECT_EQ(page.find(sha256), std::string::npos);
    fs::remove(out);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ReportPdfCommandTest,
    ::testing::Values(
        PdfCase{"Report1",
                {"report1", "--name", "КБ-403 № 17", "--signature", "Иванов И. И."},
                "dump-report1.pdf",
                [](ReportDocument &d, const KeyImage &key, std::chrono::year_month_day date) {
                    // These literals repeat --name and --signature above and have to be changed
                    // along with them.
                    WriteLongTermReport(d, {"КБ-403 № 17", "Иванов И. И."}, date,
                                        BuildSummaryTable(key, "."), key);
                }},
        PdfCase{"Report2SuffixInCapitals",
                {"report2", "--from", "100", "--to", "400"},
                "dump-report2.PDF",
                [](ReportDocument &d, const KeyImage &key, std::chrono::year_month_day date) {
                    // The blocks are decoded from the unrolled ring, while the scales are derived
                    // from the key as it was read. The callback below refers to both locals, so it
                    // is usable only until this lambda returns.
                    const KeyImage records = UnrollRing(key);
                    const WinchScales scales = DeriveWinchScales(key);
                    // The empty header matches a command line without --name and --signature; 100
                    // and 400 repeat --from and --to.
                    WriteBlockRangeReport(d, {}, date, 100, 400, [&](int i) {
                        return DecodeBlock(records, scales, i).texts;
                    });
                }}),
    [](const ::testing::TestParamInfo<PdfCase> &info) { return std::string(info.param.name); });

TEST(ReportPdfCommandErrors, UnwritablePdfKeepsTheExistingFile)
{
    const fs::path existing = WriteTempFile("existing.pdf", "old", 3);
    // A path below a regular file can't be created by any user, so the failure doesn't hang on
    // permissions, which would not stop root.
    const fs::path target = existing / "report.pdf"; // a folder that is a file
    for (const char *command : {"report1", "report2"}) {
        const ToolResult result =
            RunTool(kDump, {command, kKey.string(), "--out", target.string()}, QtEnvironment());
        EXPECT_EQ(result.exitCode, 1) << command;
        // The message names the absolute path, whatever form was given to --out.
        EXPECT_EQ(result.err, "Cannot create file " + fs::absolute(target).string() + "\n");
        EXPECT_EQ(ReadFile(existing), "old");
    }
}

} // namespace
} // namespace ostrevik::testing

namespace ostrevik::testing
{
namespace
{

// The PDF writer the windows save with, which needs a QGuiApplication of its own here.
void SavePdf(const ReportDocument &document, const fs::path &path)
{
    // The application keeps a reference to argc and the pointers of argv for its whole life, so
    // they are static. The strings are writable arrays because argv takes char pointers, and argc
    // leaves out the closing null.
    static int argc = 3;
    static char name[] = "pdf_tool_tests";
    static char platformOption[] = "-platform";
    static char platform[] = "offscreen";
    static char *argv[] = {name, platformOption, platform, nullptr};
    // Made at the first save and kept for the later ones, since a process can have only one
    // application object. The offscreen platform needs no display.
    if (!QCoreApplication::instance())
        new QGuiApplication(argc, argv);
    PdfReportWriter::save(document, path);
}

// Report 3 as "Ресурс" makes it for the sample key: a design, the readout date and where it
// came from, Russian decimals.
ReportDocument Report3(const KeyImage &key)
{
    // The key supplies the starting inputs; the design and the readout are then set over them
    // before the assessment is made.
    CraneLifeInputs inputs = KeyLifeInputs(key);
    inputs.design = *ParseDesignClassification("crane=A5;winch1=M5;winch2=T5/L1;kind=tower");
    // A fixed day, month before day, keeps the assessed life from depending on when the test runs.
    inputs.readout = std::chrono::year{2026} / 5 / 4;
    inputs.readoutOrigin = kTypedReadoutOrigin;
    const CraneAssessment crane = AssessCrane(inputs);
    ReportDocument document;
    WriteServiceLifeReport(
        document, {"КБ-403 № 17", ""}, LocalDate(),
        {key, crane, DesignOriginText(DesignOrigin::Typed, "в этом сеансе"), ","});
    return document;
}

// One report kind; each is run once per file format.
struct CheckCase {
    const char *name;
    std::vector<std::string> command; // the tool's, key and --out added; empty: report 3
    // Compared as a prefix, and the first line that starts with it is taken.
    const char *figureLine;           // the line whose last digit is changed
};

class ReportCheckFormatsTest
    : public ::testing::TestWithParam<std::tuple<CheckCase, ReportFileFormat>>
{
protected:
    void SetUp() override
    {
        const auto &[c, format] = GetParam();
        // Case and format are both part of the name, as in check-Report2.pdf, so no two cases
        // share a file. The suffix also tells the tool which format to write.
        m_out =
            fs::path(::testing::TempDir()) /
            (std::string("check-") + c.name + (format == ReportFileFormat::Pdf ? ".pdf" : ".rtf"));
        fs::remove(m_out);
    }
    // Runs after a failed ASSERT too, so the file goes in either case.
    void TearDown() override { fs::remove(m_out); }

    // The report as the tool or the window writes it, and the document of its lines.
    ReportDocument write(const KeyImage &key)
    {
        const auto &[c, format] = GetParam();
        // Report 3 is saved in this process by the writers themselves, so its document is at hand
        // and needs no reading back.
        if (c.command.empty()) {
            const ReportDocument document = Report3(key);
            if (format == ReportFileFormat::Pdf)
                SavePdf(document, m_out);
            else
                RtfWriter::save(document, m_out);
            return document;
        }
        // The other reports exist only as the tool's output, so a second copy is made as RTF and
        // read back into a document. Adding the suffix to the full name, as in
        // check-Report1.rtf.rtf, keeps it apart from m_out even when that is RTF.
        const fs::path rtf = m_out.string() + ".rtf";
        std::vector<std::string> command = c.command;
        command.insert(command.begin() + 1, kKey.string());
        for (const fs::path &out : {rtf, m_out}) {
            std::vector<std::string> run = command;
            run.insert(run.end(), {"--out", out.string()});
            const ToolResult made = RunTool(kDump, run, QtEnvironment());
            EXPECT_EQ(made.exitCode, 0) << made.err;
        }
        const std::optional<ReportDocument> document = RtfReader::read(ReadFile(rtf));
        fs::remove(rtf);
        // ASSERT can't be used in a function that returns a value. After a failure here an empty
        // document is returned, and the caller's search for its figure line stops the test.
        EXPECT_TRUE(document);
        return document.value_or(ReportDocument{});
    }
    // Checks whatever m_out holds at the moment: first the report as written, then the altered one
    // put in its place.
    ToolResult check() const
    {
        return RunTool(kDump, {"report", "check", m_out.string(), "--key", kKey.string()},
                       QtEnvironment());
    }

    fs::path m_out;
};

// A line as a PDF shows it: its words, one space between them.
std::string Shown(const std::string &line, ReportFileFormat format)
{
    // Lines from RTF keep their spacing, so only PDF lines are reduced to words.
    if (format != ReportFileFormat::Pdf)
        return line;
    std::string out;
    for (const std::string &word : PopplerPdf::wordsOf(line))
        out += (out.empty() ? "" : " ") + word;
    return out;
}

TEST_P(ReportCheckFormatsTest, UntouchedMatchesAndAChangedFigureIsNamed)
{
    const auto &[c, format] = GetParam();
    const std::optional<KeyImage> key = ReadImageFile(kKey);
    ASSERT_TRUE(key);
    ReportDocument document = write(*key);
    const ToolResult untouched = check();
    EXPECT_EQ(untouched.exitCode, 0) << untouched.err << untouched.out;
    EXPECT_EQ(untouched.out, "matches\n");

    // The same report with one figure changed in its text, its metadata kept.
    std::vector<ReportLine> lines = document.lines();
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const ReportLine &l) {
        return l.text.starts_with(c.figureLine);
    });
    ASSERT_NE(line, lines.end()) << c.figureLine;
    const std::string original = line->text;
    const std::size_t digit = original.find_last_of("0123456789");
    ASSERT_NE(digit, std::string::npos);
    // A 9 becomes 8, since the character after '9' is a colon; another digit goes up by one, so 4
    // becomes 5. The line keeps its length and differs in one character.
    line->text[digit] = original[digit] == '9' ? '8' : static_cast<char>(original[digit] + 1);
    ReportDocument changed;
    for (const ReportLine &l : lines) {
        // Both settings go in before appendLine, so that the line is added under its own style.
        changed.setBold(l.bold);
        changed.setKeepWithNext(l.keepWithNext);
        changed.appendLine(l.text);
    }
    // Page and key are not part of the lines. Without copying them the new file would differ from
    // the first in more than the digit.
    changed.setPage(document.page());
    changed.setKey(document.key());
    if (format == ReportFileFormat::Pdf)
        SavePdf(changed, m_out);
    else
        RtfWriter::save(changed, m_out);
    const ToolResult result = check();
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.err, "the report differs from its key\n");
    // The minus line is what the file says, the plus line what the key gives: where the key's last
    // digit is 7, the minus line has 8.
    EXPECT_EQ(result.out, "-" + Shown(line->text, format) + "\n+" + Shown(original, format) + "\n");
}

// The range 100 to 140 of the second case takes in 102, so the line it looks for can be there. The
// empty command of the third selects Report3.
const CheckCase kCheckCases[] = {
    {"Report1", {"report1", "--name", "КБ-403 № 17"}, "Суммарное число рабочих циклов:"},
    {"Report2", {"report2", "--from", "100", "--to", "140", "--signature", ""}, "0102 "},
    {"Report3", {}, "Рабочих циклов C:"},
};

INSTANTIATE_TEST_SUITE_P(
    KindsAndFormats, ReportCheckFormatsTest,
    ::testing::Combine(::testing::ValuesIn(kCheckCases),
                       ::testing::Values(ReportFileFormat::Rtf, ReportFileFormat::Pdf)),
    [](const ::testing::TestParamInfo<std::tuple<CheckCase, ReportFileFormat>> &info) {
        // Three kinds in two formats give six tests, named Report1Rtf, Report1Pdf and so on.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == ReportFileFormat::Pdf ? "Pdf" : "Rtf");
    });

} // namespace
} // namespace ostrevik::testing
