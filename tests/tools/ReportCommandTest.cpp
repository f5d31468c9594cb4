/*
 * Runs the report commands of the dump tool and compares their files byte for byte with what the
 * report library writes for the same key. ReportImage gives the key; the first fixture writes it
 * to disk, runs the tool and builds the expected document in this process. The second fixture
 * inherits the output path, has a report written, may change its text and then lets the tool check
 * it against a key file. Refusals are tested by exit code, message and, where a report could have
 * appeared, by the absence of the file. The path m_out is shared by all of these steps and is
 * cleared before and after each test.
 */
#include "ImageBuilder.h"
#include "ToolRun.h"

#include "BlockRangeReport.h"
#include "LongTermReport.h"
#include "RtfWriter.h"
#include "ServiceLifeReport.h"
#include "Sha256.h"

#include "CraneAssessment.h"
#include "DecodedBlock.h"
#include "DesignClassification.h"
#include "RingOrder.h"
#include "SummaryTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace ostrevik::testing
{
namespace
{

namespace fs = std::filesystem;

const std::string kDump = OSTREVIK_DUMP_PATH;

// Twelve blocks on winch 1 and, at index 4, one on winch 2, whose calibration the
// failure case takes away.
ImageBuilder ReportImage()
{
    ImageBuilder b;
    b.u8(7, 0x39).u8(8, 0x30).u16(9, 2105).blockCount(12);
    b.cycles(1, {64, 0, 0, 0, 0}).cycles(2, {0, 0, 0, 8, 0}).loadTime(1, 1, 200, 0);
    // The block number and the load, from 2400 to 2620 in steps of 20, differ from block to block,
    // so a report over the wrong range cannot come out equal. The last byte picks the winch: 0x40
    // at index 4 and 0x08 elsewhere.
    for (int i = 0; i < 12; ++i)
        b.record(i, {21, 5, 8, static_cast<std::uint8_t>(i), 30, 0, 1, 42,
                     static_cast<std::uint16_t>(1000 + 20 * (70 + i)), 0x12,
                     static_cast<std::uint8_t>(i == 4 ? 0x40 : 0x08)});
    return b;
}

std::string ReadFile(const fs::path &path)
{
    // Binary, so that line ends are compared as they were written. A file that does not open gives
    // an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ReportCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The name of the test is part of the file name, so tests running side by side do not
        // write to one file.
        m_out = fs::path(::testing::TempDir()) /
                (std::string("report-") +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".rtf");
        // A file left by an earlier run would make a refused command look as if it had written
        // one.
        fs::remove(m_out);
    }
    void TearDown() override { fs::remove(m_out); }

    ToolResult run(const KeyImage &image, std::vector<std::string> arguments)
    {
        const fs::path key = WriteTempFile(m_out.stem().string() + ".512", image.bytes().data(),
                                           image.bytes().size());
        // The key goes behind the command, so arguments must hold at least the command itself.
        arguments.insert(arguments.begin() + 1, key.string());
        return RunTool(kDump, arguments);
    }
    // The file holds the report as the window writes it, dated the day of the run, and names
    // the key it was made of in its information.
    // `named` is what the metadata names beside the key: the report's number, its blocks, the
    // separator of its figures (the C locale's here).
    void
    expectReport(const std::function<void(ReportDocument &, std::chrono::year_month_day)> &make,
                 const std::vector<std::string> &arguments, const KeyImage &image,
                 const std::string &named)
    {
        // The tool reads the clock itself, and midnight may pass during the run. The day is
        // therefore taken on both sides of it, and a report dated with either one is right.
        const std::chrono::year_month_day before = LocalDate();
        const ToolResult result = run(image, arguments);
        const std::chrono::year_month_day after = LocalDate();
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, "");
        const std::string written = ReadFile(m_out);
        const std::optional<ReportKey> key =
            ReportKey::parse("ostrevik-key sha256=" + Sha256Hex(image.bytes()) + " " + named);
        // The key is dereferenced below, so a line that does not parse must end the check here.
        ASSERT_TRUE(key);
        // Looked at apart from the full comparison, so that a wrong key line fails with the first
        // 300 bytes and not with two whole reports.
        EXPECT_NE(written.find("{\\info{\\doccomm " + key->text() + "}}"), std::string::npos)
            << written.substr(0, 300);
        ReportDocument expected;
        make(expected, before);
        expected.setKey(*key);
        // A mismatch gets one more try with the day after the run. If the day did not change, the
        // comparison below simply reports the difference.
        if (written != RtfWriter::toRtf(expected)) {
            make(expected, after);
            expected.setKey(*key);
        }
        EXPECT_EQ(written, RtfWriter::toRtf(expected));
    }

    fs::path m_out;
};

TEST_F(ReportCommandTest, Report1WritesTheLongTermReportWithTheWindowPresets)
{
    const ImageBuilder image = ReportImage();
    // The lambda holds the image by reference, which is sound because expectReport calls it before
    // it returns. The empty texts stand for a command line without --name and --signature.
    expectReport(
        [&](ReportDocument &d, std::chrono::year_month_day date) {
            WriteLongTermReport(d, {}, date, BuildSummaryTable(image, "."), image);
        },
        {"report1", "--out", m_out.string()}, image, "report=1 decimal=.");
}

TEST_F(ReportCommandTest, Report2WritesTheBlockRangeWithTheGivenTexts)
{
    const ImageBuilder image = ReportImage();
    // Braces and the backslash are control characters of RTF, and Ω is not in the Cyrillic code
    // page Windows-1251, so this name comes out right only if it is escaped.
    const ReportTexts texts{"Кран {КБ-403} \\ Ω", "Иванов И.И."};
    // Derived once for the whole key; the callback below then decodes the blocks one at a time, by
    // index.
    const WinchScales scales = DeriveWinchScales(image);
    expectReport(
        [&](ReportDocument &d, std::chrono::year_month_day date) {
            // Both ends belong to the range: 3 to 5 is three blocks, with the one of winch 2 in
            // the middle, and the key line names it as blocks=3-5.
            WriteBlockRangeReport(d, texts, date, 3, 5, [&](int i) {
                return DecodeBlock(UnrollRing(image), scales, i).texts;
            });
        },
        {"report2", "--from", "3", "--to", "5", "--out", m_out.string(), "--name", texts.name,
         "--signature", texts.signature},
        image, "report=2 blocks=3-5 decimal=.");
}

TEST_F(ReportCommandTest, Report2WithoutARangeTakesEveryBlock)
{
    const ImageBuilder image = ReportImage();
    const WinchScales scales = DeriveWinchScales(image);
    expectReport(
        [&](ReportDocument &d, std::chrono::year_month_day date) {
            // Twelve blocks have the indexes 0 to 11, and this is the range the tool must pick by
            // itself and record in the key line.
            WriteBlockRangeReport(d, {}, date, 0, 11, [&](int i) {
                return DecodeBlock(UnrollRing(image), scales, i).texts;
            });
        },
        {"report2", "--out", m_out.string()}, image, "report=2 blocks=0-11 decimal=.");
}

TEST_F(ReportCommandTest, RefusedRangesWriteNothing)
{
    // A range needs its end after its start: 4-4 and 0-0 hold a single block and 6-5 runs
    // backwards. -1 lies before the first block and 12 just past the last, 11.
    const struct {
        const char *from, *to;
    } ranges[] = {{"4", "4"}, {"-1", "5"}, {"0", "0"}, {"6", "5"}, {"0", "12"}};
    for (const auto &r : ranges) {
        const ToolResult result = run(
            ReportImage(), {"report2", "--from", r.from, "--to", r.to, "--out", m_out.string()});
        // The options are well formed and merely do not suit this key, so the code is 1, while a
        // missing --out gives 2.
        EXPECT_EQ(result.exitCode, 1) << r.from << ".." << r.to;
        EXPECT_EQ(result.err, "Неверные параметры !\n");
        EXPECT_FALSE(fs::exists(m_out));
    }
    // A key of one block has no range at all.
    const ToolResult single =
        run(ImageBuilder(ReportImage()).blockCount(1), {"report2", "--out", m_out.string()});
    // The default range of such a key would be 0 to 0, which is refused just like the typed one.
    EXPECT_EQ(single.exitCode, 1);
    EXPECT_EQ(single.err, "Неверные параметры !\n");
}

TEST_F(ReportCommandTest, UndecodableBlockEndsTheReportBeforeTheFile)
{
    ImageBuilder image = ReportImage();
    // With this value at zero, decoding a block of winch 2 divides by zero. The range 2 to 8 meets
    // that at index 4, after blocks 2 and 3 have decoded well, so the test shows that nothing is
    // written until the last block is done.
    image.calibration(2, {.gTwo = 0});
    const ToolResult result =
        run(image, {"report2", "--from", "2", "--to", "8", "--out", m_out.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Floating point division by zero\n");
    EXPECT_FALSE(fs::exists(m_out));
}

TEST_F(ReportCommandTest, UnwritableReportFileKeepsTheExistingOne)
{
    const fs::path existing = WriteTempFile("existing.rtf", "old", 3);
    // Nothing can be created below a plain file, whatever rights the user has, so the failure does
    // not depend on who runs the test.
    const fs::path target = existing / "report.rtf"; // a folder that is a file
    for (const char *command : {"report1", "report2"}) {
        const ToolResult result = run(ReportImage(), {command, "--out", target.string()});
        EXPECT_EQ(result.exitCode, 1) << command;
        // The message gives the absolute path, even where a relative one was typed.
        EXPECT_EQ(result.err, "Cannot create file " + fs::absolute(target).string() + "\n");
        EXPECT_EQ(ReadFile(existing), "old");
    }
}

TEST_F(ReportCommandTest, ReportWithoutOutputIsAUsageError)
{
    for (const char *command : {"report1", "report2"}) {
        const ToolResult result = run(ReportImage(), {command});
        // Refused as a wrong command line although the key is good: a report has no default file
        // name.
        EXPECT_EQ(result.exitCode, 2) << command;
        EXPECT_EQ(SplitLines(result.err).at(0), "--out задаёт файл отчёта");
    }
}

#ifndef OSTREVIK_DUMP_QT
// Without Qt there is no PDF: RTF under a ".pdf" name would be a file no PDF reader opens.
TEST_F(ReportCommandTest, PdfNameIsAUsageErrorWithoutQt)
{
    const fs::path pdf = fs::path(::testing::TempDir()) / "report.pdf";
    for (const char *command : {"report1", "report2"}) {
        const ToolResult result = run(ReportImage(), {command, "--out", pdf.string()});
        // The name alone decides: the command is refused for its ending, before any file is
        // created.
        EXPECT_EQ(result.exitCode, 2) << command;
        EXPECT_EQ(SplitLines(result.err).at(0),
                  "этот ostrevik-dump собран без Qt и не пишет PDF: --out X.rtf");
        EXPECT_FALSE(fs::exists(pdf));
    }
}
#endif

} // namespace
} // namespace ostrevik::testing

namespace ostrevik::testing
{
namespace
{

class ReportCheckTest : public ReportCommandTest
{
protected:
    // The report the tool writes, then checked against the key file it names.
    // Named after the test: the suites' tests run in parallel, each in a process of its own.
    fs::path keyFile(const KeyImage &image, const char *name = "check")
    {
        // The name tells apart two keys of one test, as "check" and "other" in the test of a wrong
        // key.
        return WriteTempFile(std::string(name) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 ".512",
                             image.bytes().data(), image.bytes().size());
    }
    ToolResult check(const fs::path &key)
    {
        // Needs a report at m_out, so a test writes one first.
        return RunTool(kDump, {"report", "check", m_out.string(), "--key", key.string()});
    }
    // Replaces the first match in the report. The assertion makes sure that there was one, as
    // otherwise a test would go on to check an unchanged file.
    void rewrite(const std::string &from, const std::string &to)
    {
        std::string rtf = ReadFile(m_out);
        const std::size_t at = rtf.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        rtf.replace(at, from.size(), to);
        // The stream is a temporary and closes at the end of the statement, so the tool that runs
        // next reads the whole file.
        std::ofstream(m_out, std::ios::binary) << rtf;
    }
};

TEST_F(ReportCheckTest, UntouchedReportsMatchWithTheirOwnNameSignatureAndDate)
{
    const ImageBuilder image = ReportImage();
    const fs::path key = keyFile(image);
    // These commands carry the key path themselves instead of going through run(), since the check
    // afterwards needs the same key file.
    const std::vector<std::vector<std::string>> commands = {
        {"report1", key.string(), "--out", m_out.string()},
        {"report2", key.string(), "--from", "3", "--to", "5", "--out", m_out.string(), "--name",
         "Кран {КБ-403} \\ Ω", "--signature", "Иванов И.И."},
        {"report2", key.string(), "--out", m_out.string()},
    };
    for (const std::vector<std::string> &command : commands) {
        // The number of arguments tells the two report2 rows apart: 12 with the range and texts, 4
        // without.
        SCOPED_TRACE(command[0] + " " + std::to_string(command.size()));
        ASSERT_EQ(RunTool(kDump, command).exitCode, 0);
        // The date is the user's too: an earlier report still matches.
        rewrite("\\'e7\\'e0 " + ReportDateText(LocalDate()), "\\'e7\\'e0 1999-01-02");
        const ToolResult result = check(key);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, "matches\n");
    }
}

TEST_F(ReportCheckTest, AChangedFigureIsNamedOldAndNew)
{
    const ImageBuilder image = ReportImage();
    const fs::path key = keyFile(image);
    ASSERT_EQ(RunTool(kDump, {"report1", key.string(), "--out", m_out.string()}).exitCode, 0);
    // Winch 1's cycles at the lightest loads, 64, made 65 in the text.
    rewrite("\\tab 00064\\tab", "\\tab 00065\\tab");
    const ToolResult result = check(key);
    // A difference is a result and not a wrong command line: the code is 1, the error text says
    // so, and the lines themselves go to the standard output.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("differs"), std::string::npos);
    // One changed line gives two: the report's, marked -, and the one worked out again from the
    // key, marked +. More lines would mean that untouched text was called different.
    ASSERT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2) << result.out;
    EXPECT_EQ(result.out.front(), '-');
    // The match runs over the line end into the +, which proves that 65 stands in the old line and
    // comes first. The tabs of the RTF are printed as real tabs.
    EXPECT_NE(result.out.find("00065\t\t00000\n+"), std::string::npos) << result.out;
    EXPECT_TRUE(result.out.ends_with("00064\t\t00000\n")) << result.out;
}

TEST_F(ReportCheckTest, WrongOrMissingKeyIsRefused)
{
    const ImageBuilder image = ReportImage();
    const fs::path key = keyFile(image);
    ASSERT_EQ(RunTool(kDump, {"report1", key.string(), "--out", m_out.string()}).exitCode, 0);
    ImageBuilder other = ReportImage();
    // One changed value is enough for another SHA-256, and that is what ties a report to its key.
    other.u16(9, 2106);
    const ToolResult wrong = check(keyFile(other, "other"));
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.err.find("is not the report's"), std::string::npos) << wrong.err;
    // The message gives the digest of the key the report was made from, by which the right file
    // can be found.
    EXPECT_NE(wrong.err.find(Sha256Hex(image.image().bytes())), std::string::npos) << wrong.err;
    // No line is compared once the key is known to be the wrong one.
    EXPECT_EQ(wrong.out, "");

    const ToolResult noKey = RunTool(kDump, {"report", "check", m_out.string()});
    // Without --key the command line is incomplete, hence 2. Below, the key file itself is passed
    // as the report: the command line is complete and the content is wrong, hence 1.
    EXPECT_EQ(noKey.exitCode, 2);
    const ToolResult notAReport =
        RunTool(kDump, {"report", "check", key.string(), "--key", key.string()});
    EXPECT_EQ(notAReport.exitCode, 1);
    EXPECT_NE(notAReport.err.find("is not a report"), std::string::npos) << notAReport.err;
}

// Report 3 counts from an earlier readout that a key file does not give: the check says what
// it cannot check rather than call the report wrong or right.
TEST_F(ReportCheckTest, Report3FromAnEarlierReadoutNeedsTheArchive)
{
    const ImageBuilder image = ReportImage();
    ImageBuilder before = ReportImage();
    // The earlier readout has 32 of the later 64 cycles, so its digest differs from that of the
    // key and the message can be seen to name the right one.
    before.cycles(1, {32, 0, 0, 0, 0});
    CraneLifeInputs inputs = KeyLifeInputs(image);
    // Winch 2 is left without a design. The result is dereferenced at once, so this text has to
    // parse.
    inputs.design = *ParseDesignClassification("crane=A5;winch1=M5;winch2=");
    inputs.readout = std::chrono::year{2026} / 5 / 4;
    inputs.earlier = EarlierReadoutOf({before.image(), std::chrono::year{2025} / 5 / 4});
    ReportDocument document;
    WriteServiceLifeReport(document, {}, LocalDate(),
                           {image, AssessCrane(inputs), "не заданы", "."});
    // Saved through the library and not by the tool, because the document depends on the earlier
    // readout set above.
    RtfWriter::save(document, m_out);
#ifdef OSTREVIK_DUMP_QT
    // The hint about the archive belongs to the build with Qt; without it the message ends before
    // the hint.
    const std::string archiveChecks = " (--archive ADDRESS checks them)";
#else
    const std::string archiveChecks;
#endif
    const ToolResult result = check(keyFile(image));
    // The key matches and nothing was found wrong, so the code is 0; the text carries the limits
    // of the check.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "key matches; report 3 counts from the earlier readout " +
                              Sha256Hex(before.image().bytes()) +
                              " of 2025-05-04, which --key does not give: its figures are not "
                              "checked" +
                              archiveChecks + "\n");
}

} // namespace
} // namespace ostrevik::testing
