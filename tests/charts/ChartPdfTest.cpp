// Charts saved as PDF, read back with poppler: one vector page of the window's size whose
// texts are text, and a rendering of it that shows the chart.
#include "ChartWindowFixture.h"

#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

namespace
{

struct Run {
    int exitCode = -1;
    QString out;
};

Run Program(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

// The page size pdfinfo reads, in points.
QSizeF PageSize(const QString &pdf)
{
    const QRegularExpression size(u"Page size:\\s+([0-9.]+) x ([0-9.]+) pts"_qs);
    const QRegularExpressionMatch match = size.match(Program(u"pdfinfo"_qs, {pdf}).out);
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toDouble(), match.captured(2).toDouble()};
}

// A page of `pixels` at 96 to the inch, to the point that a PDF page size is rounded to.
bool IsPageOf(const QSizeF &page, const QSizeF &pixels)
{
    return std::abs(page.width() - pixels.width() * 0.75) <= 1.0 &&
           std::abs(page.height() - pixels.height() * 0.75) <= 1.0;
}

// How many pixels of the rendered page are near the winch-1 blue.
int BluePixels(const QString &pdf, const QString &folder)
{
    const QString stem = QDir(folder).filePath(u"page"_qs);
    if (Program(u"pdftoppm"_qs, {u"-png"_qs, u"-r"_qs, u"96"_qs, u"-singlefile"_qs, pdf, stem})
            .exitCode != 0)
        return -1;
    const QImage page(stem + u".png"_qs);
    int count = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            count += std::abs(c.red() - 31) < 12 && std::abs(c.green() - 87) < 12 &&
                     std::abs(c.blue() - 160) < 12;
        }
    }
    return count;
}

} // namespace

class ChartPdfTest : public QObject
{
    Q_OBJECT
private slots:
    void windowSavesTheShownChartAsOneVectorPage_data();
    void windowSavesTheShownChartAsOneVectorPage();
    void dumpWritesTheChartsAsPdf_data();
    void dumpWritesTheChartsAsPdf();
};

void ChartPdfTest::windowSavesTheShownChartAsOneVectorPage_data()
{
    QTest::addColumn<bool>("records");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("label");
    QTest::newRow("spectrum") << false << u"Спектр нагрузки"_qs << u"Лебёдка 2"_qs;
    QTest::newRow("records") << true << u"Загрузка по записям"_qs << u"Номер записи"_qs;
}

void ChartPdfTest::windowSavesTheShownChartAsOneVectorPage()
{
    QFETCH(bool, records);
    QFETCH(QString, title);
    QFETCH(QString, label);
    ChartWindowFixture f;
    f.openPath(QStringLiteral(OSTREVIK_SAMPLES "/crane-full-ring.512"));
    QVERIFY(f.openCharts());
    if (records)
        f.showRecords();
    const QWidget &view = *f.charts.tabs->currentWidget();
    // The suffix the user typed chooses the format.
    const QString pdf = QDir(f.folder.path()).filePath(u"chart.PDF"_qs);
    f.dialogs.saveAnswers.push_back(pdf);
    f.charts.saveButton->click();
    QVERIFY(f.messages.messages.empty());

    const Run info = Program(u"pdfinfo"_qs, {pdf});
    QCOMPARE(info.exitCode, 0);
    QVERIFY2(info.out.contains(QRegularExpression(u"Pages:\\s+1\\n"_qs)), qPrintable(info.out));
    QVERIFY2(info.out.contains(title), qPrintable(info.out));
    // 96 logical pixels to the inch: the page has the window's proportions and size.
    QVERIFY(IsPageOf(PageSize(pdf), view.size()));
    const QString text = Program(u"pdftotext"_qs, {pdf, u"-"_qs}).out;
    QVERIFY2(text.contains(title) && text.contains(label), qPrintable(text));
    QVERIFY(BluePixels(pdf, f.folder.path()) > 200);
}

void ChartPdfTest::dumpWritesTheChartsAsPdf_data()
{
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QString>("title");
    QTest::newRow("spectrum") << u"spectrum"_qs << u"Спектр нагрузки"_qs;
    QTest::newRow("records") << u"records"_qs << u"Загрузка по записям"_qs;
}

void ChartPdfTest::dumpWritesTheChartsAsPdf()
{
    QFETCH(QString, chart);
    QFETCH(QString, title);
    QTemporaryDir folder;
    const QString pdf = QDir(folder.path()).filePath(chart + u".pdf"_qs);
    const Run dump =
        Program(QStringLiteral(OSTREVIK_DUMP),
                {u"chart"_qs, chart, QStringLiteral(OSTREVIK_SAMPLES "/crane-partial.512"),
                 u"--out"_qs, pdf});
    QCOMPARE(dump.exitCode, 0);
    QVERIFY(IsPageOf(PageSize(pdf), QSizeF(900, 520)));
    QVERIFY(Program(u"pdftotext"_qs, {pdf, u"-"_qs}).out.contains(title));
    QVERIFY(BluePixels(pdf, folder.path()) > 200);
}

QTEST_MAIN(ChartPdfTest)
#include "ChartPdfTest.moc"
