// LibreOffice Writer reads the RTF the reports write and is asked what it found: the
// converted document's paragraphs, their text, font, size and weight.
#include "BlockRangeReport.h"
#include "LongTermReport.h"
#include "PopplerPdf.h"
#include "ReportSample.h"
#include "RtfWriter.h"
#include "ServiceLifeReport.h"

#include "DecodedBlock.h"
#include "ServiceLife.h"
#include "SummaryTable.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace ostrevik;

namespace
{

namespace fs = std::filesystem;

// One `<w:p>` of the converted document. An empty runProperties means that the paragraph holds
// neither text nor tabs, while an empty string in it stands for a run with text but no properties
// of its own.
struct Paragraph {
    std::string text;
    std::vector<std::string> runProperties; // rPr of each run that carries text
};

// Within single quotes the shell expands nothing, so a path with spaces or dollar signs arrives as
// it is. A quote inside closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string shellQuoted(const std::string &s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the command through the shell and collects its standard output until the end. The exit
// status is dropped, so a command that fails without output looks the same as one with nothing to
// say; both give an empty string.
std::string commandOutput(const std::string &command)
{
    // The deleter calls pclose, which closes the pipe and waits for the child on every way out of
    // the function.
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return {};
    std::string out;
    std::array<char, 4096> buffer;
    // The buffer is appended by the count that was read, not as a C string, so zero bytes in the
    // output survive.
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        out.append(buffer.data(), n);
    return out;
}

// Decodes the five named entities in one pass from left to right. What has been decoded is not
// looked at again, so "&amp;lt;" gives the text "&lt;" and not "<". Anything else, numeric
// references included, is copied unchanged.
std::string unescapeXml(std::string_view s)
{
    static const std::pair<std::string_view, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        bool replaced = false;
        for (const auto &[entity, c] : entities) {
            // substr shortens itself at the end of the text, so an entity cut off there compares
            // unequal instead of reading past the end.
            if (s.substr(i, entity.size()) == entity) {
                out += c;
                i += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += s[i++];
    }
    return out;
}

// The position after the element that starts at `from` with the tag name `name`: "<w:p>"
// or "<w:p ...>", never "<w:pPr>".
std::size_t findElement(std::string_view xml, std::string_view name, std::size_t from)
{
    // The result is the index of the '<' itself, so a caller that wants the next element has to
    // search again from one further on.
    const std::string open = "<" + std::string(name);
    for (std::size_t at = xml.find(open, from); at != std::string_view::npos;
         at = xml.find(open, at + 1)) {
        const char next = xml[at + open.size()];
        // The character after the name decides: "<w:t" also begins "<w:tab/>", and "<w:r" also
        // begins "<w:rPr>". The slash admits an empty element such as "<w:p/>".
        if (next == '>' || next == ' ' || next == '/')
            return at;
    }
    return std::string_view::npos;
}

// The content between the opening tag found at `at` and the next closing tag of that name. `at`
// has to come from a successful findElement, since npos is not handled here.
std::string_view elementBody(std::string_view xml, std::string_view name, std::size_t at)
{
    const std::size_t start = xml.find('>', at);
    // An element closed in its own tag has no closing tag. Searching for one would run on into the
    // following element and return its content.
    if (xml[start - 1] == '/')
        return {};
    const std::size_t end = xml.find("</" + std::string(name) + ">", start);
    return xml.substr(start + 1, end - start - 1);
}

// Walks the XML in document order: paragraphs, the runs in each, then the text and tab elements in
// each run. Empty paragraphs are kept, so that index i here matches line i of the report.
std::vector<Paragraph> paragraphs(std::string_view xml)
{
    std::vector<Paragraph> out;
    for (std::size_t p = findElement(xml, "w:p", 0); p != std::string_view::npos;
         p = findElement(xml, "w:p", p + 1)) {
        const std::string_view para = elementBody(xml, "w:p", p);
        Paragraph paragraph;
        for (std::size_t r = findElement(para, "w:r", 0); r != std::string_view::npos;
             r = findElement(para, "w:r", r + 1)) {
            const std::string_view run = elementBody(para, "w:r", r);
            const std::size_t rPr = findElement(run, "w:rPr", 0);
            const std::string_view properties =
                rPr == std::string_view::npos ? std::string_view{} : elementBody(run, "w:rPr", rPr);
            bool hasText = false;
            for (std::size_t i = 0; i < run.size();) {
                // The nearest text and the nearest tab are both looked up from i, because a run
                // may mix them: text "a", a tab and text "b" in one run must give "a\tb" in that
                // order.
                const std::size_t t = findElement(run, "w:t", i);
                const std::size_t tab = run.find("<w:tab/>", i);
                if (t == std::string_view::npos && tab == std::string_view::npos)
                    break;
                hasText = true;
                // npos is the largest value of its type, so this comparison also chooses rightly
                // when just one of the two was found.
                if (tab < t) {
                    paragraph.text += '\t';
                    i = tab + 1;
                } else {
                    paragraph.text += unescapeXml(elementBody(run, "w:t", t));
                    i = t + 1;
                }
            }
            // A run with neither text nor tab is left out, so its font and weight are not judged
            // and an empty line shows no runs at all.
            if (hasText)
                paragraph.runProperties.emplace_back(properties);
        }
        out.push_back(std::move(paragraph));
    }
    return out;
}

// Bold may be spelled with or without a value. An element that switches bold off, with the value
// "false" or "0", matches none of the three forms, and neither does "<w:bCs/>".
bool isBold(std::string_view rPr)
{
    return rPr.find("<w:b/>") != std::string_view::npos ||
           rPr.find("<w:b w:val=\"true\"/>") != std::string_view::npos ||
           rPr.find("<w:b w:val=\"1\"/>") != std::string_view::npos;
}

// Builds the three reports and converts them once for the whole suite, since starting the word
// processor is the slow part. The tests only read the shared static members and the files in
// s_dir, so their order does not matter.
class WordProcessorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The process number keeps test processes that run at the same time apart; the removal
        // below clears what an earlier process of the same number may have left.
        s_dir = fs::temp_directory_path() / ("ostrevik-writer-" + std::to_string(getpid()));
        fs::remove_all(s_dir);
        fs::create_directories(s_dir / "out");

        const auto image = reportsample::sampleImage();
        const ReportTexts texts{kName, kSignature};
        WriteLongTermReport(s_report1, texts, reportsample::kReportDate,
                            ostrevik::BuildSummaryTable(image, ","), image);
        const ostrevik::WinchScales scales = ostrevik::DeriveWinchScales(image);
        WriteBlockRangeReport(s_report2, texts, reportsample::kReportDate, 3, 5,
                              [&](int i) { return ostrevik::DecodeBlock(image, scales, i).texts; });
        using ostrevik::DesignChoice;
        // The choices are made in three different ways, by group, by classes and by value, so that
        // report 3 is built from a mixed design.
        const ostrevik::DesignClassification design{
            DesignChoice::ofGroup(8), {DesignChoice::ofClasses(5, 1), DesignChoice::ofValue(1)}};
        const ostrevik::CraneAssessment life =
            reportsample::assessed(image, design, reportsample::kReportDate);
        WriteServiceLifeReport(
            s_report3, texts, reportsample::kReportDate,
            {image, life, "сохранены ранее для этого крана в этом сеансе программы", ","});
        // The converter names its output after the input, so these base names are the ones that
        // part() and the PDF test look for in "out".
        RtfWriter::save(s_report1, s_dir / "report1.rtf");
        RtfWriter::save(s_report2, s_dir / "report2.rtf");
        RtfWriter::save(s_report3, s_dir / "report3.rtf");

        // Its own profile, so that parallel runs and a desktop session do not meet. The
        // exit code says nothing (it is 0 for unreadable input): the content is judged.
        const std::string command =
            "soffice " +
            shellQuoted("-env:UserInstallation=file://" + (s_dir / "profile").string()) +
            " --headless --convert-to docx --outdir " + shellQuoted((s_dir / "out").string()) +
            " " + shellQuoted((s_dir / "report1.rtf").string()) + " " +
            shellQuoted((s_dir / "report2.rtf").string()) + " " +
            shellQuoted((s_dir / "report3.rtf").string()) + " >/dev/null 2>&1";
        // system() returns after the converter has ended, so the second call below can use the
        // same profile without meeting the first.
        [[maybe_unused]] const int ignored = std::system(command.c_str());
        // Report 3 once more, laid out by the word processor on its pages.
        const std::string pdf =
            "soffice " +
            shellQuoted("-env:UserInstallation=file://" + (s_dir / "profile").string()) +
            " --headless --convert-to pdf --outdir " + shellQuoted((s_dir / "out").string()) + " " +
            shellQuoted((s_dir / "report3.rtf").string()) + " >/dev/null 2>&1";
        [[maybe_unused]] const int ignoredPdf = std::system(pdf.c_str());
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    // A .docx is a ZIP archive, and unzip -p writes the named member to standard output. The
    // member name goes to the shell unquoted, so it has to be a plain fixed name.
    static std::string part(const std::string &report, const std::string &name)
    {
        return commandOutput(
            "unzip -p " + shellQuoted((s_dir / "out" / (report + ".docx")).string()) + " " + name);
    }

    // Compares the converted document with the report line by line. An ASSERT here leaves only
    // this helper, not the test that called it.
    static void expectAsWritten(const ReportDocument &document, const std::string &report)
    {
        ASSERT_TRUE(fs::exists(s_dir / "out" / (report + ".docx")))
            << "soffice (libreoffice-writer-nogui, installed by tools/setup-deps.sh test) made no "
               "document of "
            << report;
        const std::string xml = part(report, "word/document.xml");
        EXPECT_EQ(xml.find("<w:tabs>"), std::string::npos) << "tab stops of its own";
        const std::vector<Paragraph> got = paragraphs(xml);
        // The loop indexes both lists with i, so a difference in length has to stop the comparison
        // here.
        ASSERT_EQ(got.size(), document.lines().size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            const ReportLine &line = document.lines()[i];
            EXPECT_EQ(got[i].text, line.text) << "paragraph " << i;
            EXPECT_EQ(got[i].runProperties.empty(), line.text.empty()) << "paragraph " << i;
            for (const std::string &rPr : got[i].runProperties) {
                EXPECT_NE(rPr.find("w:ascii=\"Courier New\""), std::string::npos)
                    << "paragraph " << i << ": " << rPr;
                // w:sz counts half points, as \fs does in RTF: 20 is a size of 10 points.
                EXPECT_NE(rPr.find("<w:sz w:val=\"20\"/>"), std::string::npos)
                    << "paragraph " << i << ": " << rPr;
                // Index 2, the third line, is the title, and bold is expected there and nowhere
                // else.
                EXPECT_EQ(isBold(rPr), i == 2) << "paragraph " << i << ": " << rPr;
            }
        }
        // The text relies on the default tab stops, and 720 twips put one at every half inch.
        EXPECT_NE(part(report, "word/settings.xml").find("<w:defaultTabStop w:val=\"720\"/>"),
                  std::string::npos);
    }

    static constexpr const char *kName = "Кран \\ {КБ-403} Latin Ω 中 😀 € №5";
    // Unescaped, these braces and control words would close a group, switch bold off and start a
    // new paragraph, and the paragraph count or text would no longer match.
    static constexpr const char *kSignature = "Иванов И.И. }{\\b0 \\par";
    static inline fs::path s_dir;
    // Kept after saving, so that the tests compare the conversion with the very documents that
    // were written.
    static inline ReportDocument s_report1;
    static inline ReportDocument s_report2;
    static inline ReportDocument s_report3;
};

TEST_F(WordProcessorTest, LongTermReportOpensWithItsLinesFontAndBoldTitle)
{
    expectAsWritten(s_report1, "report1");
}

TEST_F(WordProcessorTest, BlockRangeReportOpensWithItsLinesFontAndBoldTitle)
{
    expectAsWritten(s_report2, "report2");
}

TEST_F(WordProcessorTest, ServiceLifeReportOpensWithItsLinesFontAndBoldTitle)
{
    expectAsWritten(s_report3, "report3");
}

} // namespace

namespace
{

TEST_F(WordProcessorTest, ServiceLifeReportStandsOnA4With20MmMarginsEveryLineOnOneRow)
{
    const std::string xml = part("report3", "word/document.xml");
    // A4 is 11,906 by 16,838 twips; 20 mm are 1134.
    EXPECT_NE(xml.find("<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"), std::string::npos) << xml;
    for (const char *margin :
         {"w:left=\"1134\"", "w:right=\"1134\"", "w:top=\"1134\"", "w:bottom=\"1134\""})
        EXPECT_NE(xml.find(margin), std::string::npos) << margin;

    // The word processor's own layout: each line that holds words is one row of the page,
    // its words in order, none carried over to a row below.
    const fs::path pdf = s_dir / "out" / "report3.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << "soffice made no PDF of report 3";
    // Lines without words are left out, because they leave no row of words on the page.
    std::vector<std::vector<std::string>> expected;
    for (const ReportLine &line : s_report3.lines()) {
        const std::vector<std::string> words = PopplerPdf::wordsOf(line.text);
        if (!words.empty())
            expected.push_back(words);
    }
    std::vector<std::vector<std::string>> shown;
    for (const auto &row : PopplerPdf(pdf).rows()) {
        std::vector<std::string> words;
        for (const PopplerPdf::Word &word : row)
            words.push_back(word.text);
        shown.push_back(words);
    }
    // A line carried over to a second row makes shown longer than expected, so wrapping is already
    // caught here, before rows are compared by index.
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], expected[i]) << "row " << i;
}

// 11906 is the A4 width that report 3 sets. Its absence shows that the page of report 3 does not
// spread to the other two.
TEST_F(WordProcessorTest, ReportsOfTheRecorderKeepTheWordProcessorsOwnPage)
{
    for (const char *report : {"report1", "report2"})
        EXPECT_EQ(part(report, "word/document.xml").find("w:w=\"11906\""), std::string::npos)
            << report;
}

} // namespace
