/*
 * Compares the long-term, block-range and service-life reports with expected lines written out by
 * hand. A report is written into a ReportDocument, whose lines are then taken as plain strings and
 * set against a frame of seven head lines, a body and four tail lines; bold type is checked apart.
 * Columns are measured in characters rather than bytes, since the texts are Cyrillic in UTF-8. The
 * long-term and block-range tests read the sample key of reportsample, the service-life tests a
 * key of their own with round figures. The expected head holds a fixed date, so tests that use it
 * must pass reportsample::kReportDate.
 */
#include "BlockRangeReport.h"
#include "LongTermReport.h"
#include "ReportSample.h"
#include "ServiceLifeReport.h"

#include "DecodedBlock.h"
#include "FloatingPointError.h"
#include "NumberText.h"
#include "ServiceLife.h"
#include "Sha256.h"
#include "SummaryTable.h"

#include <gtest/gtest.h>

#include <regex>

#include <algorithm>
#include <climits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ostrevik;

namespace
{

using namespace std::string_literals;

// Drops the bold flag, so comparing these strings says nothing about bold type;
// expectOnlyTitleBold covers that.
std::vector<std::string> texts(const ReportDocument &document)
{
    std::vector<std::string> out;
    for (const ReportLine &line : document.lines())
        out.push_back(line.text);
    return out;
}

// Seven lines with the name at index 2, the index expectOnlyTitleBold relies on. The sevens in the
// line counts and offsets further down are this length, so a change here must be carried there.
std::vector<std::string> headLines(const std::string &name)
{
    return {"", "", "\t\t" + name, "", "\t\tОтчет за 2003-05-14", "", ""};
}

// Four lines; an empty signature still leaves the last one with its two tabs.
std::vector<std::string> tailLines(const std::string &signature)
{
    return {"", "", "", "\t\t" + signature};
}

// Takes its first list by value and extends that copy, so calls can be nested to put head, body
// and tail together without changing the lists passed in.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Uses EXPECT rather than ASSERT, so one run reports every line with the wrong weight.
void expectOnlyTitleBold(const ReportDocument &document)
{
    for (std::size_t i = 0; i < document.lines().size(); ++i)
        EXPECT_EQ(document.lines()[i].bold, i == 2) << "line " << i;
}

// Characters counted as code points, a tab advancing to the next multiple of six: the
// columns the lines take in the report's monospaced font.
std::size_t column(const std::string &utf8)
{
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte Cyrillic
    // letter counts once. Example: the limiter number label has 37 characters; its first tab goes
    // to (37 / 6 + 1) * 6 = 42 and its second to 48. A tab at a column that is already a multiple
    // of six still moves six on.
    std::size_t col = 0;
    for (unsigned char c : utf8) {
        if (c == '\t')
            col = (col / 6 + 1) * 6;
        else if ((c & 0xC0) != 0x80)
            ++col;
    }
    return col;
}

// Counts as column does but gives a tab no width of its own, which suits the block table, whose
// columns are set with spaces. The byte size would count Cyrillic letters twice.
std::size_t codePoints(const std::string &utf8)
{
    std::size_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

// The 30 lines between head and tail for the sample key. The value columns depend on the exact
// number of tabs after a label. The ratios can be followed from the lines above them:
// characteristic number 1 over 64 cycles is 0.015625, shown as 0,0156.
const std::vector<std::string> kSampleLongTermBody = {
    "Дата установки ограничителя:\t\t\t\t2021-05",
    "Дата считывания информации:\t\t\t\t14-05 08:30",
    "Версия формата данных:\t\t\t\t\t4",
    "Идентификационный номер ограничителя:\t\t12345",
    "Количество блоков информации:\t\t\t\t0012",
    "Циклов с загрузкой  Q1 = 05 - 24%:\t\t\t00064\t\t00000",
    "Циклов с загрузкой  Q2 = 25 - 49%:\t\t\t00000\t\t00000",
    "Циклов с загрузкой  Q3 = 50 - 74%:\t\t\t00000\t\t00000",
    "Циклов с загрузкой  Q4 = 75 - 99%:\t\t\t00000\t\t00008",
    "Циклов с загрузкой  Q5   >   100%:\t\t\t00000\t\t00000",
    "Суммарное число рабочих циклов:\t\t\t00064\t\t00008",
    "Характеристическое число:\t\t\t\t1\t8",
    "Коэффициент распределения нагрузки 'Kp':\t\t0,0156\t1",
    "Класс использования крана:\t\t\t\tC0\t\tC0",
    "Режим нагружения крана:\t\t\t\t\tQ0\t\tQ4",
    "Группа режима крана:\t\t\t\t\t--(--)\t2K(A2)",
    "Суммарное время загрузки Q1:\t\t\t\t00200:00\t00000:00",
    "Суммарное время загрузки Q2:\t\t\t\t00000:00\t00000:00",
    "Суммарное время загрузки Q3:\t\t\t\t00000:00\t00000:00",
    "Суммарное время загрузки Q4:\t\t\t\t00000:00\t00010:30",
    "Суммарное время загрузки Q5:\t\t\t\t00000:00\t00000:00",
    "Общее время загрузки:\t\t\t\t\t00200:00\t00010:30",
    "Коэффициент распределения нагрузки 'Km':\t\t0,0156\t1",
    "Класс использования механизма:\t\t\tT1\t\tT0",
    "Режим нагружения механизма:\t\t\t\tL1\t\tL4",
    "Группа режима механизма:\t\t\t\t--\t\tM2",
    "Кратность полиспаста лебёдки:\t\t\t\t2\t\t4",
    "Грузоподъемность при лебёдке:\t\t\t\t1000\t\t2000",
    "Количество моточасов:\t\t\t\t\t01234:05",
    "Моточас последней перегрузки:\t\t\t\t01000:30",
};

TEST(LongTermReport, SampleKeyGivesTheFortyOneLines)
{
    const auto image = reportsample::sampleImage();
    ReportDocument document;
    // This line is absent from the expected text, so the writer must empty the document before it
    // starts instead of adding to it.
    document.appendLine("Report");
    WriteLongTermReport(document, {}, reportsample::kReportDate,
                        ostrevik::BuildSummaryTable(image, ","), image);

    // The name and signature here are what the report prints when its texts are left at {}. An
    // empty string passed to the head or tail is printed as empty instead, as
    // EditTextsAreTakenUnchanged shows.
    const std::vector<std::string> expected =
        joined(joined(headLines("Наименование крана, его номер"), kSampleLongTermBody),
               tailLines("Подпись (ФИО)"));
    // Checks the expected list itself, 7 + 30 + 4, so that a line lost from the hand-written body
    // is not taken for a fault of the report.
    ASSERT_EQ(expected.size(), 41u);
    EXPECT_EQ(texts(document), expected);
    expectOnlyTitleBold(document);
}

// Every cell carries its own position, so a line that reads a wrong row or column, or a
// winch-2 cell that must stay out, shows in the text.
TEST(LongTermReport, EachLineTakesItsOwnCellsAndStartsItsValueAtColumn48)
{
    ostrevik::SummaryTable table;
    for (int r = 0; r < ostrevik::kSummaryRows; ++r)
        table[r] = {"label" + std::to_string(r), "r" + std::to_string(r) + "a",
                    "r" + std::to_string(r) + "b"};
    ReportDocument document;
    AppendLongTermBody(document, table, reportsample::sampleImage());

    // The third and fourth values come from the image, not the table, so from the fifth line on
    // the table row is two behind the line index: line index 4 shows row 2. Rows 0, 1, 2, 26 and
    // 27 give one value, and their second cell must not appear. One or two tabs between a pair is
    // part of the layout.
    const std::vector<std::string> values = {"r0a",          "r1a",          "4",
                                             "12345",        "r2a",          "r3a\t\tr3b",
                                             "r4a\t\tr4b",   "r5a\t\tr5b",   "r6a\t\tr6b",
                                             "r7a\t\tr7b",   "r8a\t\tr8b",   "r9a\tr9b",
                                             "r10a\tr10b",   "r11a\t\tr11b", "r12a\t\tr12b",
                                             "r13a\tr13b",   "r14a\tr14b",   "r15a\tr15b",
                                             "r16a\tr16b",   "r17a\tr17b",   "r18a\tr18b",
                                             "r19a\tr19b",   "r20a\tr20b",   "r21a\t\tr21b",
                                             "r22a\t\tr22b", "r23a\t\tr23b", "r24a\t\tr24b",
                                             "r25a\t\tr25b", "r26a",         "r27a"};
    ASSERT_EQ(document.lines().size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string &line = document.lines()[i].text;
        // Strictly greater, so that the subtraction below cannot wrap round and the label has at
        // least one character for back() to read.
        ASSERT_GT(line.size(), values[i].size()) << "line " << i + 1;
        const std::string label = line.substr(0, line.size() - values[i].size());
        EXPECT_EQ(line.substr(label.size()), values[i]) << "line " << i + 1;
        EXPECT_EQ(label.back(), '\t') << "line " << i + 1;
        // Column 48 is the eighth tab stop of six. The width of the label is measured with its
        // tabs, so a reworded label that crosses a tab stop needs a different number of tabs.
        EXPECT_EQ(column(label), 48u) << "line " << i + 1;
        EXPECT_EQ(line.find("label"), std::string::npos) << "grid labels are not copied";
    }
}

TEST(LongTermReport, LimiterNumberIsTheLittleEndianHeaderWord)
{
    // The low byte is at offset 7 and the high byte at 8: 0x30 * 256 + 0x39 = 12288 + 57 = 12345.
    // The row 0x01, 0x00 tells the byte order apart, as swapped bytes would give 256, and 0xFF,
    // 0xFF shows that the word is unsigned.
    const struct {
        std::uint8_t low, high;
        const char *text;
    } cases[] = {
        {0x39, 0x30, "12345"}, {0xFF, 0xFF, "65535"}, {0x00, 0x00, "0"}, {0x01, 0x00, "1"}};
    for (const auto &c : cases) {
        // A new sample for each row, so the bytes set for one case do not carry over into the
        // next.
        auto image = reportsample::sampleImage();
        image.u8(7, c.low).u8(8, c.high);
        ReportDocument document;
        AppendLongTermBody(document, ostrevik::BuildSummaryTable(image, ","), image);
        EXPECT_EQ(document.lines()[3].text, "Идентификационный номер ограничителя:\t\t"s + c.text);
    }
}

TEST(LongTermReport, EmptyCellsEndTheLineAfterTheTabs)
{
    // With all cells empty the tabs must remain: the Q1 line keeps three tabs up to column 48 and
    // the two that part its cells, five in all, and the characteristic number line keeps four and
    // one.
    ostrevik::SummaryTable table{};
    ReportDocument document;
    AppendLongTermBody(document, table, reportsample::sampleImage());
    EXPECT_EQ(document.lines()[0].text, "Дата установки ограничителя:\t\t\t\t");
    EXPECT_EQ(document.lines()[5].text, "Циклов с загрузкой  Q1 = 05 - 24%:\t\t\t\t\t");
    EXPECT_EQ(document.lines()[11].text, "Характеристическое число:\t\t\t\t\t");
}

TEST(ReportFrame, DateLineIsYearMonthDayWhateverTheDate)
{
    using namespace std::chrono;
    // The rows with one-digit months and days, and the year 987, show the zero padding to two and
    // four digits.
    const struct {
        year_month_day date;
        const char *text;
    } cases[] = {{2003y / 5 / 14, "2003-05-14"},
                 {1999y / 12 / 31, "1999-12-31"},
                 {2026y / 1 / 2, "2026-01-02"},
                 {987y / 10 / 9, "0987-10-09"}};
    for (const auto &c : cases)
        EXPECT_EQ(ReportDateText(c.date), c.text);
}

TEST(ReportFrame, LocalDateIsAValidDateOfThisCentury)
{
    // The result depends on the clock of the machine, so only its validity and a lower bound for
    // the year can be checked.
    const std::chrono::year_month_day today = LocalDate();
    EXPECT_TRUE(today.ok());
    EXPECT_GE(today.year(), std::chrono::year{2000});
}

TEST(ReportFrame, EditTextsAreTakenUnchanged)
{
    // Leading and trailing spaces stay and an empty signature is not replaced by a default text.
    // Head and tail are appended directly, with no body, so the title must be the bold line by
    // itself.
    ReportDocument document;
    AppendReportHead(document, "  padded  ", reportsample::kReportDate);
    AppendReportTail(document, "");
    EXPECT_EQ(texts(document), joined(headLines("  padded  "), tailLines("")));
    expectOnlyTitleBold(document);
}

TEST(BlockRangeReport, RangeCheckAcceptsExactlyBeginBelowEndBelowCount)
{
    // The rule is 0 <= begin < end < count, with the count read from its text. The text is read as
    // decimal: as octal, 0012 would be 10 and the end 11 would be refused. Whatever count is
    // stored, the last index accepted is 5451. As begin must be below end, a single block cannot
    // be chosen. In the INT_MIN to INT_MAX row, end + 1 or end - begin would overflow an int.
    const struct {
        int begin, end;
        const char *count;
        bool accepted;
    } cases[] = {
        {0, 11, "0012", true}, // the default range of the window
        {3, 5, "0012", true},
        {10, 11, "0012", true},
        {5, 5, "0012", false}, // begin equals end
        {0, 0, "0012", false},
        {-1, 5, "0012", false}, // begin below 0
        {0, -3, "0012", false},
        {6, 5, "0012", false},  // begin above end
        {0, 12, "0012", false}, // end equals the count
        {0, 13, "0012", false},
        {0, 0, "0001", false}, // a stored count of one: end preset to 0
        {0, 1, "0001", false},
        {0, 5, "", false},    // no count in the grid
        {0, 5, "abc", false}, // a count that is not a number
        {0, 5, "12x", false},
        {0, 5, "+12", true}, // read as the spin edits read their texts
        {0, 5, " 12 ", true},
        {0, 5, "+-12", false},
        {INT_MIN, INT_MAX, "5452", false},
        {0, 5451, "5452", true},
        {0, 5451, "6000", true}, // a stored count beyond the records that fit
        {0, 5452, "6000", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BlockRangeAccepted(c.begin, c.end, c.count), c.accepted)
            << c.begin << ".." << c.end << " of " << c.count;
}

// Stands in for the decoding side of the block report and records which blocks the report asks
// for.
class BlockRangeReportTest : public ::testing::Test
{
protected:
    BlockTexts decoder()
    {
        // The index is noted before decoding, so a block whose decoding throws is in visited too.
        // The lambda holds this and reads image and scales when it is called, so changes made
        // after the fixture was built count, and it must not outlive the fixture.
        return [this](int index) {
            visited.push_back(index);
            return ostrevik::DecodeBlock(image, scales, index).texts;
        };
    }

    // These members are initialised in the order of their declaration: image refers to the
    // builder's image and scales is computed from image, so the builder must stay first.
    reportsample::ImageBuilder builder = reportsample::sampleImage();
    const ostrevik::KeyImage &image = builder.image();
    // A computed value, unlike image: after a change of calibration through the builder it has to
    // be derived again.
    ostrevik::WinchScales scales = ostrevik::DeriveWinchScales(image);
    std::vector<int> visited;
};

TEST_F(BlockRangeReportTest, BlocksThreeToFiveGiveSeventeenLines)
{
    ReportDocument document;
    WriteBlockRangeReport(document, {"Кран", "Иванов"}, reportsample::kReportDate, 3, 5, decoder());
    // The rule is as wide as a block row, 76 characters.
    const std::string rule(76, '=');
    const std::vector<std::string> expected = joined(
        joined(headLines("Кран"),
               {rule, "Блок  Дата  Время     Л   %   Период    Датчик  Упр   Блкр  Контр.вх  Реле",
                rule,
                "0003  21-05 08:03:30  1  073  00:01:42  Норма   Нет   Было  00010010  Работа",
                "0004  22-06 23:59:58  2  150  02:03:04  Ошибка  Было  Нет   10100101  Защита",
                "0005  21-05 08:05:30  1  075  00:01:42  Норма   Нет   Было  00010010  Работа"}),
        tailLines("Иванов"));
    // Seven head lines, a header between two rules, three blocks and four tail lines: both ends of
    // the range are included.
    ASSERT_EQ(expected.size(), 17u);
    EXPECT_EQ(texts(document), expected);
    // Each block is decoded once, in ascending order, and no block outside the range is touched.
    EXPECT_EQ(visited, (std::vector<int>{3, 4, 5}));
    expectOnlyTitleBold(document);
}

TEST_F(BlockRangeReportTest, HeaderWordsStandOverTheirColumns)
{
    const std::string header(kBlockTableHeader);
    // Two fewer than a block row: the last column starts at 70, where the heading has four letters
    // and the values, such as Работа, have six.
    EXPECT_EQ(codePoints(header), 74u);
    const struct {
        const char *word;
        std::size_t column;
    } words[] = {{"Блок", 0},  {"Дата", 6},      {"Время", 12},  {"Л", 22},
                 {"%", 26},    {"Период", 30},   {"Датчик", 40}, {"Упр", 48},
                 {"Блкр", 54}, {"Контр.вх", 60}, {"Реле", 70}};
    for (const auto &w : words) {
        // The search gives a byte offset, so the text before it is counted in code points to get
        // the column. It is the first match that counts, and case matters: the capital Л does not
        // match the small л in Блок.
        const std::size_t at = header.find(w.word);
        ASSERT_NE(at, std::string::npos) << w.word;
        EXPECT_EQ(codePoints(header.substr(0, at)), w.column) << w.word;
    }
}

TEST_F(BlockRangeReportTest, DefaultRangeListsEveryBlockInOrder)
{
    ReportDocument document;
    ASSERT_TRUE(BlockRangeAccepted(0, 11, "0012"));
    WriteBlockRangeReport(document, {}, reportsample::kReportDate, 0, 11, decoder());
    // Head, table header, twelve blocks and tail; the first block is therefore at index 10.
    ASSERT_EQ(document.lines().size(), 7u + 3u + 12u + 4u);
    for (int i = 0; i < 12; ++i) {
        const std::string &line = document.lines()[10 + static_cast<std::size_t>(i)].text;
        // Cutting by bytes is right here because the number at the start of the row is plain ASCII
        // digits.
        EXPECT_EQ(line.substr(0, 4), ostrevik::PadNumber(i, 4));
        EXPECT_EQ(codePoints(line), 76u) << line;
    }
}

TEST_F(BlockRangeReportTest, DecodeErrorStopsTheReportKeepingTheLinesSoFar)
{
    // The fixture derived its scales before this change, so they are derived again below;
    // otherwise the decoder would go on with the old calibration and nothing would fail.
    builder.calibration(2, {.gTwo = 0}); // block 4 is winch 2: nothing to divide by
    scales = ostrevik::DeriveWinchScales(image);
    ReportDocument document;
    EXPECT_THROW(WriteBlockRangeReport(document, {}, reportsample::kReportDate, 2, 8, decoder()),
                 ostrevik::FloatingPointError);
    // Block 4 was asked for and threw; blocks 5 to 8 were not asked for, since the exception
    // leaves the report at once.
    EXPECT_EQ(visited, (std::vector<int>{2, 3, 4}));
    // Head, table header and blocks 2 and 3, with no tail: the writer neither rolls back its lines
    // nor closes the report when decoding throws.
    ASSERT_EQ(document.lines().size(), 7u + 3u + 2u);
    EXPECT_EQ(document.lines().back().text.substr(0, 4), "0003");
}

} // namespace

namespace
{

// Installed 2003-12, counted from 2003-12-31, read 2013-12-01 (3623 days). Winch 1 of
// capacity 1000: E 25,000 at Kp 1, S 1000 h at Km 1; winch 2 of capacity 500: E 27,000 at
// Kp 0.421875, S 250 h at Km 0.125. The motor ran 3000 h.
ostrevik::KeyImage LifeImage()
{
    reportsample::ImageBuilder b;
    b.u16(7, 12345).u16(9, 312).u16(21, 1000).u16(39, 500).u16(51, 3000);
    // Cycles in the fourth load class count in full, so 25,000 stay 25,000, and the same holds for
    // the 1000 h of load time.
    b.cycles(1, {0, 0, 0, 25000, 0}).loadTime(1, 4, 1000, 0);
    // The third class counts with 0.75 cubed: 64,000 x 0.421875 = 27,000 cycles. The second counts
    // with 0.5 cubed: 2000 h x 0.125 = 250 h. These factors are exact in binary, so the expected
    // figures carry no rounding noise.
    b.cycles(2, {0, 0, 64000, 0, 0}).loadTime(2, 2, 2000, 0);
    return b;
}

} // namespace

TEST(ServiceLifeReport, InputsDutyFiguresAndConclusionWithValuesAtColumn42WithinTheLine)
{
    using ostrevik::DesignChoice;
    const ostrevik::KeyImage image = LifeImage();
    // The crane gets a direct value, winch 1 a group and winch 2 nothing. The empty choice drives
    // the blank figures of winch 2 and the closing line on data that is lacking, while its cycles
    // still count towards the crane.
    const ostrevik::DesignClassification design{DesignChoice::ofValue(27000),
                                                {DesignChoice::ofGroup(5), DesignChoice{}}};
    // Passed in because the key's own clock reads 00-00 00:00 in this image.
    const std::chrono::year_month_day readout{std::chrono::year{2013}, std::chrono::month{12},
                                              std::chrono::day{1}};
    const ostrevik::CraneAssessment crane = reportsample::assessed(image, design, readout);
    ReportDocument document;
    // The third field is printed after the heading of the design data, the fourth is the decimal
    // separator. Note the two ways of shortening in the expected lines: Kp 0.421875 is cut to
    // 0,4218, while 105.09 % is rounded to 105,1.
    WriteServiceLifeReport(document, {"КБ-403 № 17", "Иванов И. И."}, reportsample::kReportDate,
                           {image, crane, "введены при этой оценке", ","});

    // A label, then tabs to column 42, then the value; a line without a value stands alone.
    const std::vector<std::pair<std::string, std::optional<std::string>>> body = {
        {"Оценка ресурса", std::nullopt},
        {"Метод: ISO 12482, контроль расчётного срока службы крана по записям", std::nullopt},
        {"регистратора нагрузок, коэффициент запаса 1,0.", std::nullopt},
        {"Кран: E = сумма по лебёдкам (G/G_кр)^3 x Kp x C против E_d.", std::nullopt},
        {"Механизм подъёма: S = Km x T против D.", std::nullopt},
        {"E_d и D группы - наибольшее произведение классов по клеткам группы;", std::nullopt},
        {"иначе по классам паспорта или заданы.", std::nullopt},
        {"Допущения:", std::nullopt},
        {"- установка ограничителя - в последний день месяца установки;", std::nullopt},
        {"- время под нагрузкой принято за время работы;", std::nullopt},
        {"- циклы сосчитаны автоматическим регистратором нагрузок.", std::nullopt},
        {"", std::nullopt},
        {"Идентификационный номер ограничителя:", "12345"},
        {"Дата установки ограничителя:", "2003-12"},
        {"Расход ресурса считается с:", "2003-12-31, конца месяца установки"},
        {"Дата считывания:", "2013-12-01"},
        {"Грузоподъёмность крана:", "не задана: наибольшая из лебёдок"},
        {"Проектная группа крана:", "E_d = 27000 (задано)"},
        {"Проектная группа механизма:", "лебёдка 1: M5 (группа)"},
        {"", "лебёдка 2: не задана"},
        {"Наработка до ограничителя, E:", "не задана"},
        {"Наработка до ограничителя, S, ч:", "не задана"},
        {"Вид крана:", "не задан"},
        {"Дата изготовления крана:", "не задана"},
        {"Специальная оценка по сроку службы:", "не заданы вид крана и дата"},
        {"", "изготовления"},
        {"Классы проектных значений:", "крана: задано"},
        {"", "лебёдка 1: T4/L3, T3/L4"},
        {"", "лебёдка 2: нет проектного значения"},
        {"Время считывания по часам ограничителя:", "00-00 00:00"},
        {"Расход с прошлого считывания от:", "нет прошлого считывания"},
        {"Проектные данные: введены при этой оценке", std::nullopt},
        {"", std::nullopt},
        {"Режим работы по записям регистратора:", std::nullopt},
        {"Рабочих циклов C:", "лебёдка 1: 25000"},
        {"", "лебёдка 2: 64000"},
        {"Коэффициент Kp:", "лебёдка 1: 1"},
        {"", "лебёдка 2: 0,4218"},
        {"Время под нагрузкой T, ч:мин:", "лебёдка 1: 01000:00"},
        {"", "лебёдка 2: 02000:00"},
        {"Коэффициент Km:", "лебёдка 1: 1"},
        {"", "лебёдка 2: 0,125"},
        {"Циклов с перегрузкой Q5 > 100 %:", "лебёдка 1: 0"},
        {"", "лебёдка 2: 0"},
        {"Моточасы, ч:мин:", "03000:00"},
        {"", std::nullopt},
        {"Кран (металлоконструкция), обе лебёдки вместе:", std::nullopt},
        {"Грузоподъёмность лебёдки G:", "лебёдка 1: 1000"},
        {"", "лебёдка 2: 500"},
        {"Грузоподъёмность крана G_кр:", "1000 (наибольшая)"},
        {"Kp x C лебёдки:", "лебёдка 1: 25000,0"},
        {"", "лебёдка 2: 27000,0"},
        // 27,000 x (500 / 1000)^3 = 3375
        {"Вклад в E крана, (G/G_кр)^3 x Kp x C:", "лебёдка 1: 25000,0"},
        {"", "лебёдка 2: 3375,0"},
        // 25,000 + 3375
        {"Использовано эквивалентных циклов E:", "28375,0"},
        {"Из них до ограничителя, x f1:", "0,0"},
        {"E_d, экв. циклов при полной нагрузке:", "27000"},
        // 28,375 / 27,000 = 105.09 %: nothing left
        {"Использовано ресурса крана, %:", "105,1"},
        {"Остаток эквивалентных циклов:", "0"},
        {"Остаток рабочих циклов при Kp:", "0"},
        // 105.09 % x 365.25 / 3623; 3623 x 27000 / 28375 = 3447.4 days on: 2013-06-14
        {"Расход ресурса крана, % в год:", "10,6"},
        {"Расход с прошлого считывания, % в год:", ""},
        {"Прогноз исчерпания ресурса крана:", "2013-06 (уже прошёл)"},
        {"Состояние крана:", "ресурс исчерпан"},
        {"Примечания:", ""},
        {"", std::nullopt},
        {"Лебёдка 1, механизм подъёма, по времени под нагрузкой:", std::nullopt},
        {"Использовано эквивалентных часов S:", "1000,0"},
        {"Из них до ограничителя, x f1:", "0,0"},
        // M5: T4/L3 and T3/L4, 1600 h; 1000 h of it is 62.5 %
        {"D, часов при полной нагрузке:", "1600"},
        {"Использовано ресурса механизма, %:", "62,5"},
        {"Остаток эквивалентных часов:", "600,0"},
        {"Остаток часов под нагрузкой при Km:", "600,0"},
        {"Расход ресурса механизма, % в год:", "6,3"},
        {"Расход с прошлого считывания, % в год:", ""},
        // 3623 x 1.6 = 5796.8 days on: 2019-11-15
        {"Прогноз исчерпания ресурса механизма:", "2019-11"},
        {"Состояние механизма:", "в пределах ресурса"},
        {"Примечания:", ""},
        {"", std::nullopt},
        {"Лебёдка 2, механизм подъёма, по времени под нагрузкой:", std::nullopt},
        {"Использовано эквивалентных часов S:", "250,0"},
        {"Из них до ограничителя, x f1:", "0,0"},
        {"D, часов при полной нагрузке:", ""},
        {"Использовано ресурса механизма, %:", ""},
        {"Остаток эквивалентных часов:", ""},
        {"Остаток часов под нагрузкой при Km:", ""},
        {"Расход ресурса механизма, % в год:", ""},
        {"Расход с прошлого считывания, % в год:", ""},
        {"Прогноз исчерпания ресурса механизма:", "не задана проектная группа механизма"},
        {"", "лебёдки 2"},
        {"Состояние механизма:", ""},
        {"Примечания:", ""},
        {"", std::nullopt},
        {"Заключение:", std::nullopt},
        {"Состояние: ресурс исчерпан.", std::nullopt},
        {"Кран: ресурс исчерпан.", std::nullopt},
        {"Перед дальнейшей работой нужна специальная оценка по ISO 12482.", std::nullopt},
        {"Не хватает данных: не задана проектная группа механизма лебёдки 2.", std::nullopt},
    };
    const std::vector<std::string> lines = texts(document);
    // The four tail lines are followed by an empty line and the key line. This has to be an
    // ASSERT, since the iterator arithmetic and the index 7 + i below rely on the size.
    ASSERT_EQ(lines.size(), 7 + body.size() + 4 + 2);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7), headLines("КБ-403 № 17"));
    EXPECT_EQ(std::vector<std::string>(lines.end() - 6, lines.end() - 2),
              tailLines("Иванов И. И."));
    // After the signature, the key it was made of, in print and in the metadata.
    const std::string sha256 = ostrevik::Sha256Hex(image.bytes());
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"", "Ключ SHA-256: " + sha256}));
    EXPECT_EQ(document.key().sha256, sha256);
    for (std::size_t i = 0; i < body.size(); ++i) {
        const auto &[label, value] = body[i];
        const std::string &line = lines[7 + i];
        SCOPED_TRACE(line);
        // Courier New 10 pt on A4 with 20 mm margins holds 80 characters.
        EXPECT_LE(column(line), 80u);
        // A line without a value is compared whole, so stray tabs or text after it fail.
        if (!value) {
            EXPECT_EQ(line, label);
            continue;
        }
        // An empty label marks a further line of the value above it. It matches trivially here,
        // and the line must then reach column 42 by tabs alone, seven of them.
        ASSERT_EQ(line.substr(0, label.size()), label);
        // When the value is empty the line ends in tabs and the search finds nothing; min turns
        // that into the end of the line, so the column is still checked and the value compares as
        // empty.
        const std::size_t valueAt =
            std::min(line.find_first_not_of('\t', label.size()), line.size());
        // The column check alone would let a label of exactly 42 characters run straight into its
        // value.
        EXPECT_GT(valueAt, label.size()) << "no tab after the label";
        EXPECT_EQ(column(line.substr(0, valueAt)), 42u);
        EXPECT_EQ(line.substr(valueAt), *value);
    }
    expectOnlyTitleBold(document);
}

TEST(ServiceLifeReport, EveryDecimalTakesTheOneSeparatorAndEveryLineFitsTheA4Line)
{
    using ostrevik::DesignChoice;
    const ostrevik::KeyImage image = LifeImage();
    // Covers the three ways of giving a design figure: by group, by classes and by value. The
    // value of 1 h against 250 h used by winch 2 makes a share of 25,000 %, a wide number for the
    // line length check.
    const ostrevik::DesignClassification design{
        DesignChoice::ofGroup(8), {DesignChoice::ofClasses(5, 1), DesignChoice::ofValue(1)}};
    const std::chrono::year_month_day readout{std::chrono::year{2004}, std::chrono::month{6},
                                              std::chrono::day{1}};
    const ostrevik::CraneAssessment crane = reportsample::assessed(image, design, readout);
    for (const char *separator : {",", "."}) {
        SCOPED_TRACE(separator);
        // Matches the separator that was not asked for, but only between two digits. Full stops at
        // the end of a sentence therefore do not match, nor do dates and times, which use hyphens
        // and colons.
        const std::regex other(std::string("[0-9]") + (separator[0] == ',' ? "\\." : ",") +
                               "[0-9]");
        ReportDocument document;
        // The origin text is too long for one line, so it has to be wrapped to pass the width
        // check.
        WriteServiceLifeReport(document, {"КБ-403 № 17", "Иванов И. И."}, reportsample::kReportDate,
                               {image, crane,
                                "сохранены ранее для этого крана в архиве ключей "
                                "на сервере предприятия",
                                separator});
        // Proves that a decimal with the requested separator was printed at all; without it the
        // loop would also pass on a report that has no decimals.
        bool factor = false;
        for (const std::string &line : texts(document)) {
            SCOPED_TRACE(line);
            EXPECT_FALSE(std::regex_search(line, other));
            EXPECT_LE(column(line), 80u);
            factor = factor || line.ends_with(std::string("запаса 1") + separator + "0.");
        }
        EXPECT_TRUE(factor);
    }
}

// The crane of LifeImage (E 28,375 on 2013-12-01, A5: 125,000) with 10,000 cycles before
// the limiter at f1 1.25, a tower crane made 2003-12-10, and an earlier readout on
// 2012-12-01 with winch 1 at 20,000: 5000 cycles in 365 days, 4.0 % a year against 2.3 %
// since installation. The rest, 125,000 - 40,875 = 84,125, at 5000 in 365 days is 6141
// days on: 2030-09-24.
TEST(ServiceLifeReport, PriorDutyCalendarRatesAndTheReadoutDateOriginFitTheA4Line)
{
    using ostrevik::DesignChoice;
    const ostrevik::KeyImage image = LifeImage();
    ostrevik::DesignClassification design{DesignChoice::ofGroup(5), {}};
    // Cycles, hours for each winch and the factor f1 in hundredths. 10,000 x 1.25 = 12,500 is
    // added to the recorded 28,375, giving 40,875. The yearly rate since installation leaves this
    // part out: 28,375 / 125,000 = 22.7 % over 3623 days is 2.3 % a year.
    design.prior = {10000, {200, 0}, 125};
    design.kind = ostrevik::CraneKind::Tower;
    // Ten years for a tower crane end on 2013-12-10, nine days after the readout, hence the
    // wording of less than a year.
    design.manufactured = std::chrono::year{2003} / 12 / 10;
    const ostrevik::LongTermSummary now = ostrevik::BuildSummary(image, ".");
    ostrevik::EarlierReadout earlier{now, std::chrono::year{2012} / 12 / 1, {}};
    // The earlier readout is a copy of the present one with only this number changed, so winch 2
    // adds nothing to the difference, which is 25,000 - 20,000 = 5000 cycles.
    earlier.summary.winch[0].CharacteristicNumber = 20000;
    ostrevik::CraneLifeInputs inputs = ostrevik::KeyLifeInputs(image);
    inputs.design = design;
    inputs.readout = std::chrono::year{2013} / 12 / 1;
    inputs.readoutOrigin = "по дате в архиве";
    inputs.earlier = earlier;
    // Assessed once, outside the loop: the separator affects only how the report is written, not
    // the figures.
    const ostrevik::CraneAssessment crane = ostrevik::AssessCrane(inputs);
    for (const char *separator : {",", "."}) {
        SCOPED_TRACE(separator);
        const std::string sep = separator;
        ReportDocument document;
        WriteServiceLifeReport(document, {"КБ-403 № 17", "Иванов И. И."}, reportsample::kReportDate,
                               {image, crane, "введены при этой оценке", separator});
        std::string joined;
        for (const std::string &line : texts(document)) {
            SCOPED_TRACE(line);
            EXPECT_LE(column(line), 80u);
            // The lines are strung together with spaces so that a phrase can be found wherever the
            // report happens to break it.
            joined += line + ' ';
        }
        // Wrapped values go on after the tabs of the value column.
        joined = std::regex_replace(joined, std::regex(" ?\t+"), " ");
        // The tabs after a label, and a line break followed by tabs, each become one space.
        // Sentences of the conclusion wrap without tabs and are already joined by the space added
        // above.
        for (const std::string &expected : {
                 // The plain literals are wrapped in std::string because the elements of this
                 // braced list must all have one type, and those built with sep are strings.
                 std::string("Дата считывания: 2013-12-01, по дате в архиве"),
                 "Наработка до ограничителя, E: 10000 циклов, f1 = 1" + sep + "25",
                 std::string("Наработка до ограничителя, S, ч: лебёдка 1: 200"),
                 std::string("Вид крана: башенный кран, 10 лет"),
                 std::string("Дата изготовления крана: 2003-12-10"),
                 std::string("Специальная оценка по сроку службы: до 2013-12-10, меньше года"),
                 "Использовано эквивалентных циклов E: 40875" + sep + "0",
                 "Из них до ограничителя, x f1: 12500" + sep + "0",
                 "Расход ресурса крана, % в год: 2" + sep + "3",
                 "Расход с прошлого считывания, % в год: 4" + sep + "0",
                 std::string("Расход с прошлого считывания от: 2012-12-01"),
                 std::string("Прогноз исчерпания ресурса крана: 2030-09, по расходу с прошлого "
                             "считывания"),
                 std::string("По сроку службы специальная оценка нужна до 2013-12-10, меньше чем "
                             "через год."),
             })
            EXPECT_NE(joined.find(expected), std::string::npos) << expected;
    }
}
