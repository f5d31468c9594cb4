// The report's pages as a PDF reader sees them: poppler reads back what the painter wrote.
#include "PdfReportCheck.h"
#include "PopplerPdf.h"
#include "ReportSample.h"

#include "LongTermReport.h"
#include "PdfReportWriter.h"
#include "ReportPainter.h"
#include "ServiceLifeReport.h"

#include "KeyImage.h"
#include "ServiceLife.h"
#include "SummaryTable.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPdfWriter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

// Makes ReportDocument a type QVariant can hold, which Qt Test needs to pass it from a data row to
// QFETCH.
Q_DECLARE_METATYPE(ostrevik::ReportDocument)

namespace
{

ostrevik::ReportDocument LongTermDocument(const ostrevik::ReportTexts &texts = {})
{
    const auto image = reportsample::sampleImage();
    ostrevik::ReportDocument document;
    ostrevik::WriteLongTermReport(document, texts, reportsample::kReportDate,
                                  ostrevik::BuildSummaryTable(image, ","), image);
    return document;
}

// An unreadable sample gives a default document instead of a failure here, because QVERIFY can
// only return from a void function. The callers' checks on lines or page counts then have to catch
// it.
ostrevik::ReportDocument FullRingDocument()
{
    const std::optional<ostrevik::KeyImage> image =
        ostrevik::ReadImageFile(OSTREVIK_FULL_RING_SAMPLE);
    if (!image)
        return {};
    return reportsample::blockRangeReport(*image, 0, ostrevik::kMaxRecords - 1,
                                          {"КБ-403 № 17", "Иванов И. И."});
}

// Report 3 of a crane of two winches, one design missing: its longest texts.
ostrevik::ReportDocument ServiceLifeDocument()
{
    reportsample::ImageBuilder b;
    b.u16(7, 12345).u16(9, 312).u16(21, 1000).u16(39, 500).u16(51, 3000);
    b.cycles(1, {0, 0, 0, 25000, 0}).loadTime(1, 4, 1000, 0);
    b.cycles(2, {0, 0, 64000, 0, 0}).loadTime(2, 2, 2000, 0);
    const ostrevik::KeyImage image = b;
    using ostrevik::DesignChoice;
    // The second winch's DesignChoice{} names no group: it is the missing design.
    const ostrevik::DesignClassification design{DesignChoice::ofGroup(8),
                                                {DesignChoice::ofGroup(5), DesignChoice{}}};
    const ostrevik::CraneAssessment life =
        reportsample::assessed(image, design, reportsample::kReportDate);
    ostrevik::ReportDocument document;
    ostrevik::WriteServiceLifeReport(
        document, {"КБ-403 № 17", "Иванов И. И."}, reportsample::kReportDate,
        {image, life, "сохранены ранее для этого крана в этом сеансе программы", ","});
    return document;
}

// Writes the document as PDF into the folder and gives the file.
QString WritePdf(const QTemporaryDir &folder, const ostrevik::ReportDocument &document)
{
    // The name is fixed, so a second call with the same folder overwrites the first file. A test
    // that writes twice must read the first PDF before it writes the next. The QFile closes on
    // return, so the bytes are on disk when poppler opens the path.
    const QString path = folder.filePath(u"report.pdf"_s);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(PdfReportWriter::toPdf(document));
    return path;
}

void AddReportRows()
{
    QTest::addColumn<ostrevik::ReportDocument>("document");
    QTest::newRow("long-term report") << LongTermDocument();
    QTest::newRow("block-range report of a full ring") << FullRingDocument();
}

} // namespace

// Each test builds its own documents and temporary folder, so the tests share no state and can run
// alone. The class is declared in a .cpp file with Q_OBJECT, which is why the moc output is
// included at the end.
class ReportPdfTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name: X_data runs first, then X runs once for each row it added.
    void pageTextWidensTabsToSixCharacterStops_data();
    void pageTextWidensTabsToSixCharacterStops();
    void pdfHoldsEveryLineInOrderUnderNumberedPages_data();
    void pdfHoldsEveryLineInOrderUnderNumberedPages();
    void wordsStandInTheirColumnsAboveThePageNumber_data();
    void wordsStandInTheirColumnsAboveThePageNumber();
    void embeddedFontIsTheMonospacedReportFontWithCyrillic();
    void lineWiderThanThePageGoesOnBelowWithinTheMargins();
    void pageRangesOfTheDevicePaintOnlyThosePages();
    void blockKeptTogetherGoesToTheNextPageWhole();
};

// The column names must match the QFETCH names in the test. A tab moves to the next multiple of
// six: from column 5 it fills one space to reach 6, while from column 6 it fills six to reach 12.
void ReportPdfTest::pageTextWidensTabsToSixCharacterStops_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("page");
    QTest::newRow("tab at the start") << u"\tx"_s << u"      x"_s;
    QTest::newRow("tab after five") << u"abcde\tx"_s << u"abcde x"_s;
    QTest::newRow("tab on a stop goes to the next") << u"abcdef\tx"_s << u"abcdef      x"_s;
    QTest::newRow("two tabs") << u"\t\tОтчет"_s << u"            Отчет"_s;
    QTest::newRow("Cyrillic counts one column a letter") << u"Дата:\t1"_s << u"Дата: 1"_s;
    // The pair takes two QChars but one column, so the tab fills five spaces; counting QChars
    // would give four.
    QTest::newRow("a pair of surrogates is one column") << u"😀\tx"_s << u"😀     x"_s;
    QTest::newRow("control characters become spaces") << u"a\nb\rc\x7f"_s << u"a b c "_s;
    QTest::newRow("empty") << QString() << QString();
}

void ReportPdfTest::pageTextWidensTabsToSixCharacterStops()
{
    QFETCH(QString, line);
    QFETCH(QString, page);
    QCOMPARE(ReportPainter::pageText(line), page);
}

void ReportPdfTest::pdfHoldsEveryLineInOrderUnderNumberedPages_data()
{
    AddReportRows();
}

// PdfReportMismatch gives an empty string when the pages agree with the document, otherwise the
// text shown on failure.
void ReportPdfTest::pdfHoldsEveryLineInOrderUnderNumberedPages()
{
    QFETCH(ostrevik::ReportDocument, document);
    QVERIFY(!document.lines().empty());
    const QTemporaryDir folder;
    const std::vector<std::string> pages =
        PopplerPdf(WritePdf(folder, document).toStdString()).pageTexts();
    QVERIFY(!pages.empty());
    const std::string mismatch = PdfReportMismatch(pages, document);
    QVERIFY2(mismatch.empty(), mismatch.c_str());
    // 5,466 lines cannot stand on one page; 41 can.
    QCOMPARE(pages.size() > 1, document.lines().size() > 100);
}

void ReportPdfTest::wordsStandInTheirColumnsAboveThePageNumber_data()
{
    AddReportRows();
    // Every line of report 3 fits the page: one row each, none going on below.
    QTest::newRow("service-life report") << ServiceLifeDocument();
}

// Works out from the document where each word should start, measures the left edge and glyph width
// from the PDF, then compares the two row by row. Each non-empty line must therefore take exactly
// one row: a wrapped line would put every later row out of step.
void ReportPdfTest::wordsStandInTheirColumnsAboveThePageNumber()
{
    QFETCH(ostrevik::ReportDocument, document);
    const QTemporaryDir folder;
    const std::vector<std::vector<PopplerPdf::Word>> shown =
        PopplerPdf(WritePdf(folder, document).toStdString()).rows();
    QVERIFY(!shown.empty());

    // The columns each line's words start at, in order of the non-empty lines: in a
    // monospaced font with a tab stop every six characters, as the RTF shows in Courier New.
    std::vector<std::vector<int>> columns;
    for (const ostrevik::ReportLine &line : document.lines()) {
        std::vector<int> starts;
        int column = 0;
        bool inWord = false;
        // Counts one column per QChar, which holds while the reports have no surrogate pairs. For
        // "ab\tc" the column is 2 at the tab and jumps to 6, so the starts are 0 and 6.
        for (const QChar c : QString::fromStdString(line.text)) {
            if (c == u'\t' || c == u' ') {
                column = c == u'\t' ? (column / 6 + 1) * 6 : column + 1;
                inWord = false;
                continue;
            }
            if (!inWord)
                starts.push_back(column);
            inWord = true;
            ++column;
        }
        // A line of blanks alone has no words and so no row in the PDF; adding it would shift the
        // comparison.
        if (!starts.empty())
            columns.push_back(starts);
    }
    // The smallest xMin of the document is taken as column 0, so at least one line has to start
    // there without an indent.
    double left = shown.front().front().xMin;
    double advance = 0;
    for (const auto &row : shown) {
        for (const PopplerPdf::Word &word : row) {
            left = std::min(left, word.xMin);
            // Every glyph of a monospaced font is as wide as any other.
            const double width = (word.xMax - word.xMin) / QString::fromStdString(word.text).size();
            // Zero means not measured yet: the first word sets the width and the others are held
            // to it.
            if (advance == 0)
                advance = width;
            QVERIFY2(std::abs(width - advance) < 0.01, word.text.c_str());
        }
    }
    // Each page's number stands within the bottom margin of A4, a free row above it.
    std::map<int, double> footerTops;
    // The footers are collected in a pass of their own because a page's text rows come before its
    // number. y grows downwards, so the footer's lower edge must stay above 842 - 56.6 = 785.4
    // points.
    for (const auto &row : shown) {
        if (row.front().text == "Страница") {
            footerTops[row.front().page] = row.front().yMin;
            QVERIFY(row.front().yMax < 842 - 56.6);
        }
    }
    // With pages counted from 1, the last row's page is the page count, so a page without a number
    // fails here.
    QCOMPARE(footerTops.size(), static_cast<std::size_t>(shown.back().front().page));
    std::size_t line = 0;
    for (const auto &shownLine : shown) {
        // The page numbers stand centred, not on the grid.
        if (shownLine.front().text == "Страница")
            continue;
        // The row's lower edge plus its own height may not pass the footer's top: a row 12 points
        // high ending at 750 needs the footer at 762 or lower.
        const PopplerPdf::Word &first = shownLine.front();
        QVERIFY2(first.yMax + (first.yMax - first.yMin) <= footerTops[first.page] + 0.01,
                 first.text.c_str());
        QVERIFY(line < columns.size());
        QCOMPARE(shownLine.size(), columns[line].size());
        for (std::size_t w = 0; w < shownLine.size(); ++w) {
            // With the left edge at 56.7 and glyphs 6 points wide, a word at 92.7 gives column 6.
            // The tolerance is a twentieth of a column.
            const double column = (shownLine[w].xMin - left) / advance;
            QVERIFY2(std::abs(column - columns[line][w]) < 0.05, shownLine[w].text.c_str());
        }
        ++line;
    }
    // Catches lines missing at the end, which the loop over the shown rows can't notice.
    QCOMPARE(line, columns.size());
}

void ReportPdfTest::embeddedFontIsTheMonospacedReportFontWithCyrillic()
{
    const QFont font = ReportPainter::reportFont();
    // QFontInfo tells the font actually matched, not the one asked for, so a substitute is what
    // gets checked.
    const QString family = QFontInfo(font).family();
    QVERIFY(QFontInfo(font).fixedPitch());
    QVERIFY(QFontDatabase::writingSystems(family).contains(QFontDatabase::Cyrillic));
    // Every letter of both reports has its own glyph in that font, none borrowed elsewhere.
    const QRawFont raw = QRawFont::fromFont(font);
    for (const ostrevik::ReportDocument &document : {LongTermDocument(), FullRingDocument()}) {
        // Tabs are exempt from the glyph check, since pageText turns them into spaces before
        // painting.
        for (const ostrevik::ReportLine &line : document.lines()) {
            for (const QChar c : QString::fromStdString(line.text))
                QVERIFY2(c == u'\t' || raw.supportsCharacter(c), qPrintable(QString(c)));
        }
    }

    const QTemporaryDir folder;
    const std::vector<PopplerPdf::Font> fonts =
        PopplerPdf(WritePdf(folder, LongTermDocument()).toStdString()).fonts();
    // The regular face and, for the title, the bold one, both embedded with their way back
    // to Unicode, so that the text can be searched and copied.
    const std::string name = QString(family).remove(u' ').toStdString();
    std::set<std::string> names;
    for (const PopplerPdf::Font &f : fonts) {
        QVERIFY2(f.embedded && f.unicode, f.name.c_str());
        QVERIFY2(f.name.rfind(name, 0) == 0, f.name.c_str());
        // Keeps what follows the family name: nothing for the regular face, the style for the bold
        // one. The set sorts the empty string first, so rbegin() is the bold face.
        names.insert(f.name.substr(name.size()));
    }
    QCOMPARE(names.size(), std::size_t{2});
    QVERIFY(names.count({}) == 1);
    QVERIFY(names.rbegin()->find("Bold") != std::string::npos);
}

void ReportPdfTest::lineWiderThanThePageGoesOnBelowWithinTheMargins()
{
    QString name;
    // Ten words of 6 characters and 35 of 7, spaces included, make 305, so the title runs from
    // Кран0 to Кран44. Breaks between such short words leave them whole, as the word-by-word
    // comparison needs.
    for (int i = 0; name.size() < 300; ++i)
        name += u"Кран%1 "_s.arg(i);
    const ostrevik::ReportDocument document = LongTermDocument({name.toStdString(), "Иванов"});
    const QTemporaryDir folder;
    const PopplerPdf pdf(WritePdf(folder, document).toStdString());
    const std::vector<std::vector<PopplerPdf::Word>> rows = pdf.rows();
    std::vector<std::string> shown;
    for (const auto &row : rows) {
        for (const PopplerPdf::Word &word : row) {
            // A4 is 595 points wide; the margins are 20 mm (56.7 points).
            QVERIFY2(word.xMax < 595 - 56.6, word.text.c_str());
            shown.push_back(word.text);
        }
    }
    std::vector<std::string> expected;
    for (const ostrevik::ReportLine &line : document.lines()) {
        for (std::string &word : PopplerPdf::wordsOf(line.text))
            expected.push_back(std::move(word));
    }
    // The whole report fits one page, so its footer words come once, after all the text.
    expected.insert(expected.end(), {"Страница", "1", "из", "1"});
    QCOMPARE(shown, expected);
    // The title takes several rows of its own.
    const auto titleRows = std::count_if(rows.begin(), rows.end(), [](const auto &row) {
        return row.front().text.rfind("Кран", 0) == 0;
    });
    QVERIFY(titleRows >= 4);
}

// Lines kept with the next (the crane's block of report 3) are not split by a page break:
// the block that would cross it starts the next page.
void ReportPdfTest::blockKeptTogetherGoesToTheNextPageWhole()
{
    const QTemporaryDir folder;
    ostrevik::ReportDocument plain;
    for (int i = 0; i < 200; ++i)
        plain.appendLine("L" + std::to_string(i));
    const std::vector<std::string> plainPages =
        PopplerPdf(WritePdf(folder, plain).toStdString()).pageTexts();
    QVERIFY(plainPages.size() > 1);
    // Counts words by their first byte. The footer is Cyrillic and digits, so it adds nothing for
    // 'L' or 'K'.
    const auto linesOn = [](const std::string &page, char first) {
        int count = 0;
        for (const std::string &word : PopplerPdf::wordsOf(page))
            count += word.front() == first ? 1 : 0;
        return count;
    };
    // The page's capacity is measured, not assumed, so the test follows changes of font or
    // margins. The first page is full because the 200 lines ran over to another.
    const int perPage = linesOn(plainPages[0], 'L');

    ostrevik::ReportDocument kept;
    for (int i = 0; i < perPage - 3; ++i)
        kept.appendLine("L" + std::to_string(i));
    // Three rows are left free on the first page, too few for the ten K lines. The flag applies to
    // lines appended after it is set; clearing it before K9 ends the block there, so K9 is not
    // tied to anything further.
    kept.setKeepWithNext(true);
    for (int i = 0; i < 10; ++i) {
        if (i == 9)
            kept.setKeepWithNext(false);
        kept.appendLine("K" + std::to_string(i));
    }
    const std::vector<std::string> pages =
        PopplerPdf(WritePdf(folder, kept).toStdString()).pageTexts();
    QCOMPARE(pages.size(), std::size_t{2});
    QCOMPARE(linesOn(pages[0], 'K'), 0);
    QCOMPARE(linesOn(pages[1], 'K'), 10);
}

void ReportPdfTest::pageRangesOfTheDevicePaintOnlyThosePages()
{
    const ostrevik::ReportDocument document = FullRingDocument();
    const QTemporaryDir folder;
    const std::vector<std::string> all =
        PopplerPdf(WritePdf(folder, document).toStdString()).pageTexts();
    QVERIFY(all.size() > 5);

    const QString path = folder.filePath(u"pages.pdf"_s);
    {
        // The inner block destroys the writer, which finishes the file before poppler opens it.
        QPdfWriter writer(path);
        // Paper and margins must give the same page breaks as the full PDF, or the page texts
        // below would differ.
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(ReportPainter::pageMargins(), QPageLayout::Millimeter);
        // Page numbers count from 1, so pages 2 and 3 are all[1] and all[2]. More than five pages
        // keeps the last one apart from that range, giving three pages in all.
        QPageRanges ranges;
        ranges.addRange(2, 3);
        ranges.addPage(static_cast<int>(all.size()));
        writer.setPageRanges(ranges);
        QVERIFY(ReportPainter::paint(document, writer));
    }
    const std::vector<std::string> some = PopplerPdf(path.toStdString()).pageTexts();
    QCOMPARE(some.size(), std::size_t{3});
    QCOMPARE(some[0], all[1]);
    QCOMPARE(some[1], all[2]);
    QCOMPARE(some[2], all.back());
}

// QTEST_MAIN creates the application object that Qt's font classes need before any test runs.
QTEST_MAIN(ReportPdfTest)
#include "ReportPdfTest.moc"
