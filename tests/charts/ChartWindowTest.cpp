// The chart window against the summary and the command-line decoder, and its link to the
// main window's block browser.
#include "ChartWindowFixture.h"
#include "ImageBuilder.h"
#include "SampleDump.h"
#include "SaveDialogDriver.h"

#include "QtFileDialogService.h"

#include "ChartText.h"

#include "FloatingPointError.h"
#include "LongTermSummary.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using ostrevik::testing::ImageBuilder;

namespace
{

QString Sample(const char *name)
{
    // OSTREVIK_SAMPLES has to be a macro for a plain string literal, because the compiler joins it
    // with "/" before QStringLiteral sees it.
    return QStringLiteral(OSTREVIK_SAMPLES "/") + QString::fromUtf8(name);
}

// 300 records of both winches; winch 2 has no nominal capacity, so every record of it is a
// gap. Loads run from 0 to 129 percent on winch 1, some of them overloads.
ostrevik::KeyImage GapKey()
{
    ImageBuilder b;
    b.calibration(2, {.gNom = 0}).blockCount(300).cycles(1, {5, 4, 3, 2, 1});
    // Winch 2 gets the records 3, 10, 17 and so on to 297. The load steps by i * 37 % 130; 37 and
    // 130 share no factor, so 130 records in a row have 130 different loads: record 1 gets 1000 +
    // 20 * 37 = 1740. The day stays within 1 to 28 and the hour within 0 to 23, so the dates are
    // valid ones.
    for (int i = 0; i < 300; ++i) {
        const bool winch2 = i % 7 == 3;
        b.record(i, {.day = static_cast<std::uint8_t>(1 + i % 28),
                     .month = 5,
                     .hour = static_cast<std::uint8_t>(i % 24),
                     .minute = 7,
                     .second = 30,
                     .rawLoad = static_cast<std::uint16_t>(1000 + 20 * (i * 37 % 130)),
                     .flags = static_cast<std::uint8_t>(winch2 ? 0x40 : 0)});
    }
    return b.image();
}

// The key file of a row: its sample, or without one the gap key written for the test.
QString KeyFile(const ChartWindowFixture &f, const QString &sample)
{
    // An empty sample name is the sign for the gap key. The file goes into the fixture's own
    // folder, so the fixture must exist before the path is asked for.
    return sample.isEmpty() ? WriteImageFile(QDir(f.folder.path()), u"gaps.512"_qs, GapKey())
                            : sample;
}

// The first record of the series that is an overload, or that does not decode; -1 for none.
int FirstIndex(const ostrevik::RecordSeries &series, bool (ostrevik::RecordPoint::*test)() const,
               bool wanted)
{
    // The test is a pointer to a member function, so one loop serves both searches: wanted = false
    // turns "decoded" into "does not decode". The result is the number stored in the point, not
    // its place in the vector.
    for (const ostrevik::RecordPoint &p : series.points) {
        if ((p.*test)() == wanted)
            return p.index;
    }
    return -1;
}

// In the gap key this is record 7: records 0 to 6 take the steps 0, 37, 74, 111, 18, 55 and 92,
// but 111 falls on record 3, a gap of winch 2. Record 7 has 259 % 130 = 129 on winch 1.
int FirstOverload(const ostrevik::RecordSeries &series)
{
    return FirstIndex(series, &ostrevik::RecordPoint::overload, true);
}

// In the gap key this is record 3, the first with i % 7 == 3.
int FirstGap(const ostrevik::RecordSeries &series)
{
    return FirstIndex(series, &ostrevik::RecordPoint::decoded, false);
}

} // namespace

// Every test builds its own ChartWindowFixture, so no window, key or queued dialog answer passes
// from one test to the next. A slot ending in _data supplies the rows for the test of the same
// name, which QtTest then runs once a row.
class ChartWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void barsEqualTheSummaryOfEverySample_data();
    void barsEqualTheSummaryOfEverySample();
    void recordSeriesEqualsTheDumpsBlocks_data();
    void recordSeriesEqualsTheDumpsBlocks();
    void clickOnAPointMovesTheBrowserToThatRecord_data();
    void clickOnAPointMovesTheBrowserToThatRecord();
    void clicksBesidePointsAndDragsMoveNothing();
    void hintsTellValuesDatesAndErrors();
    void sensorFaultsAreMarkedAndTold();
    void wheelZoomsAroundThePointerAndDragPansWithinTheRecords();
    void ceilingSpreadsTheWorkingLoadsAndKeepsWildOnesChoosable();
    void savedPngReadsBackAndCopyFillsTheClipboard();
    void saveIntoAMissingFolderShowsTheErrorAndWritesNothing();
    void savedChartHasTheFormatOfTheChosenEntryOrTypedName_data();
    void savedChartHasTheFormatOfTheChosenEntryOrTypedName();
    void aNewLoadRedrawsTheOpenWindow();
    void afterAKeyReadAClickLeavesTheClearedBrowserAlone();
    void anEmptyRecordAreaDrawsAndOffersNothingToChoose();
    void closingTheMainWindowEndsTheRunWhileTheChartsAreOpen();
};

void ChartWindowTest::barsEqualTheSummaryOfEverySample_data()
{
    QTest::addColumn<QString>("sample");
    for (const char *name : {"crane-new.512", "crane-partial.512", "crane-full-ring.512"})
        QTest::newRow(name) << Sample(name);
}

// The expected values come from a summary built here out of the image the main window holds; the
// bars come from the chart's own layout. The test compares values first, then geometry, then the
// hints.
void ChartWindowTest::barsEqualTheSummaryOfEverySample()
{
    QFETCH(QString, sample);
    ChartWindowFixture f;
    f.openPath(sample);
    QVERIFY(f.messages.messages.empty());
    QVERIFY(f.openCharts());
    const ostrevik::LongTermSummary summary = ostrevik::BuildSummary(f.main->keyImage(), ",");
    const ChartWidget &view = *f.charts.spectrumView;
    // The layout must use the widget's own rectangle and font: the hints below are asked at these
    // positions, and another size would put the bars elsewhere.
    const QRectF area(view.rect());
    const auto bars = f.charts.spectrumChart().bars(area, QFontMetricsF(view.font()));
    // Two panels, two winches and five bands make 2 * 2 * 5 = 20 bars, so a band with a count of
    // zero still has its bar.
    QCOMPARE(bars.size(), std::size_t{20});

    // One scale per panel: pixels per unit alike for every bar of it, bars on one baseline.
    double perUnit[2] = {0.0, 0.0};
    // -1 means that no bar of the panel has been seen yet, as 0 does for the scale above. The
    // first bar sets the baseline and the first bar with a height sets the scale; later ones are
    // compared with them.
    double baseline[2] = {-1.0, -1.0};
    for (const BandChart::Bar &bar : bars) {
        const int panel = bar.panel == BandChart::Panel::Cycles ? 0 : 1;
        // Winches and bands are numbered from 1 in the chart and from 0 in the summary's arrays.
        const ostrevik::WinchSummary &winch =
            summary.winch[static_cast<std::size_t>(bar.winch - 1)];
        const std::size_t band = static_cast<std::size_t>(bar.band - 1);
        const std::uint32_t expected =
            panel == 0 ? winch.CycleCount[band] : winch.LoadMinutes[band];
        QCOMPARE(bar.value, expected);
        QVERIFY(area.contains(bar.rect.topLeft()));
        if (baseline[panel] < 0)
            baseline[panel] = bar.rect.bottom();
        QCOMPARE(bar.rect.bottom(), baseline[panel]);
        if (expected == 0) {
            // A zero count must give a bar without height. It is kept away from the scale check,
            // where it would divide zero by zero.
            QCOMPARE(bar.rect.height(), 0.0);
        } else {
            // Height over value is the scale: a bar 50 pixels high for 100 and one 25 high for 50
            // both give 0.5. Comparing the quotient of two scales with 1 keeps the tolerance
            // independent of how large the values are.
            const double scale = bar.rect.height() / expected;
            if (perUnit[panel] == 0.0)
                perUnit[panel] = scale;
            QVERIFY2(std::abs(scale / perUnit[panel] - 1.0) < 1e-9, qPrintable(sample));
        }
        // The hint over the bar tells its winch, band and value.
        const QString hint = view.toolTipText(bar.rect.center().toPoint());
        // Bars of zero height are asked too; their centre lies on the baseline, and the hint has
        // to work there as well.
        QVERIFY2(hint.startsWith(QStringLiteral("Лебёдка %1, Q%2").arg(bar.winch).arg(bar.band)),
                 qPrintable(hint));
        QVERIFY2(hint.contains(WholeNumberText(expected)), qPrintable(hint));
    }
}

void ChartWindowTest::recordSeriesEqualsTheDumpsBlocks_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("gaps");
    for (const char *name : {"crane-new.512", "crane-partial.512", "crane-full-ring.512"})
        QTest::newRow(name) << Sample(name) << 0;
    // The empty name selects the gap key. Its winch 2 records run from 3 to 297 in steps of 7,
    // which makes (297 - 3) / 7 + 1 = 43 gaps.
    QTest::newRow("zero nominal capacity of winch 2") << QString() << 43;
}

// The command-line program decodes the same file in a process of its own, and its listing is
// compared with the chart's series record by record.
void ChartWindowTest::recordSeriesEqualsTheDumpsBlocks()
{
    QFETCH(QString, sample);
    QFETCH(int, gaps);
    ChartWindowFixture f;
    const QString key = KeyFile(f, sample);
    f.openPath(key);
    QVERIFY(f.messages.messages.empty());
    QVERIFY(f.openCharts());

    QStringList blocks =
        DumpLines(QStringLiteral(OSTREVIK_DUMP), {u"blocks"_qs, key, u"--format"_qs, u"csv"_qs});
    QVERIFY(!blocks.isEmpty());
    // The first line holds the column names. Without it the remaining lines match the points one
    // to one, gaps included.
    blocks.removeFirst();
    const ostrevik::RecordSeries &series = f.charts.recordChart().series();
    QCOMPARE(series.points.size(), std::size_t(blocks.size()));
    QCOMPARE(series.gaps, gaps);
    int overloads = 0;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        // A plain split is enough as long as no cell contains a comma; the check of the cell count
        // below would catch one that did.
        const QStringList cells = blocks[i].split(u',');
        const ostrevik::RecordPoint &p = series.points[static_cast<std::size_t>(i)];
        QCOMPARE(p.index, cells[0].toInt());
        QCOMPARE(cells.size(), ostrevik::kBlockRows);
        // An empty winch cell marks a block that does not decode; the cell before it then holds
        // the error text instead of the date. Such a record is skipped before the overloads are
        // counted.
        if (cells[2].isEmpty()) {
            // The decoder's listing names the failure where the block does not decode.
            QVERIFY(!p.decoded());
            QCOMPARE(QString::fromStdString(p.error), cells[1]);
            continue;
        }
        QVERIFY(p.decoded());
        QCOMPARE(*p.loadPercent, cells[3].toInt());
        QCOMPARE(QString::fromStdString(p.dateText), cells[1]);
        QCOMPARE(p.winch, cells[2].toInt());
        // A load of exactly 100 percent is no overload, 101 is one. The text in column 9 makes the
        // record an overload at any load.
        const bool overload = cells[3].toInt() > 100 || cells[9] == u"Защита";
        QCOMPARE(p.overload(), overload);
        overloads += overload;
    }
    QCOMPARE(series.overloads, overloads);
}

void ChartWindowTest::clickOnAPointMovesTheBrowserToThatRecord_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("zoomSteps");
    QTest::addColumn<int>("thumbBefore");
    // A thumbBefore of -1 leaves the slider as the load set it. The record is text because
    // "overload" can be turned into a number only once the series is loaded.
    QTest::newRow("first record") << QString() << u"0"_qs << 0 << -1;
    QTest::newRow("an overload") << QString() << u"overload"_qs << 0 << -1;
    QTest::newRow("last record") << QString() << u"299"_qs << 0 << -1;
    // A load puts the thumb back on block 0: a click on the record it stood on before must
    // bring that record into the grid.
    QTest::newRow("the thumb's record") << QString() << u"81"_qs << 0 << 81;
    // With 5452 records across the plot, neighbours can fall on the same pixel. Fourteen notches
    // spread them until a click can tell record 3001 from those beside it.
    QTest::newRow("full ring, zoomed in")
        << Sample("crane-full-ring.512") << u"3001"_qs << 14 << -1;
}

void ChartWindowTest::clickOnAPointMovesTheBrowserToThatRecord()
{
    QFETCH(QString, sample);
    QFETCH(QString, record);
    QFETCH(int, zoomSteps);
    QFETCH(int, thumbBefore);
    ChartWindowFixture f;
    const QString key = KeyFile(f, sample);
    f.openPath(key);
    if (thumbBefore >= 0) {
        f.main->TrackBar_Sel->setPosition(thumbBefore);
        // The same file is opened a second time after the thumb was moved, so the two checks that
        // follow prove that the load itself reset both the slider and the grid.
        f.openPath(key);
        QCOMPARE(f.main->TrackBar_Sel->position(), 0);
        QCOMPARE(f.main->blockCell(0), u"0000"_qs);
    }
    QVERIFY(f.openCharts());
    f.showRecords();
    const int index =
        record == u"overload" ? FirstOverload(f.charts.recordChart().series()) : record.toInt();
    QVERIFY(index >= 0);
    for (int i = 0; i < zoomSteps; ++i) {
        // The point is computed anew for each notch, because the zoom before it may have moved the
        // record by a rounding pixel.
        f.wheelAt(f.recordPoint(index), 120);
    }
    QTest::mouseClick(f.charts.recordView, Qt::LeftButton, {}, f.recordPoint(index));

    // The slider and the grid are checked separately: a thumb on the right record with the old
    // block still in the grid would be a failure.
    QCOMPARE(f.main->TrackBar_Sel->position(), index);
    QCOMPARE(f.shownBlock(), MainWindowFixture::expectedBlock(f.main->keyImage(), index));
    QVERIFY(f.messages.messages.empty());
}

void ChartWindowTest::clicksBesidePointsAndDragsMoveNothing()
{
    ChartWindowFixture f;
    QVERIFY(f.openRecordsOf(GapKey()));
    // The thumb stands on a record that none of the clicks below is aimed at, so a click wrongly
    // taken as a choice would show as a changed position.
    f.main->TrackBar_Sel->setPosition(5);
    const int gap = FirstGap(f.charts.recordChart().series());
    QVERIFY(gap >= 0);
    // A gap has no load that could give it a height. Only the horizontal place is taken from its
    // point; the height is chosen freely, 150 pixels above the middle.
    const QPoint onGap(f.recordPoint(gap).x(), f.recordArea().center().y() - 150);
    const QPoint highAbove(f.recordPoint(10).x(), static_cast<int>(f.recordArea().top()) + 60);
    for (const QPoint at : {onGap, highAbove})
        QTest::mouseClick(f.charts.recordView, Qt::LeftButton, {}, at);
    // A press on a point that ends as a drag pans and chooses nothing.
    QTest::mousePress(f.charts.recordView, Qt::LeftButton, {}, f.recordPoint(20));
    // The move has to come between press and release, since it is what turns the press on record
    // 20 into a drag.
    QTest::mouseMove(f.charts.recordView, f.recordPoint(20) + QPoint(60, 0));
    QTest::mouseRelease(f.charts.recordView, Qt::LeftButton, {}, f.recordPoint(20) + QPoint(60, 0));
    QCOMPARE(f.main->TrackBar_Sel->position(), 5);
    QCOMPARE(f.main->blockCell(0), u"0005"_qs);
    QVERIFY(f.messages.messages.empty());
}

void ChartWindowTest::hintsTellValuesDatesAndErrors()
{
    ChartWindowFixture f;
    QVERIFY(f.openRecordsOf(GapKey()));
    const ostrevik::RecordSeries &series = f.charts.recordChart().series();
    const int overload = FirstOverload(series);
    // The record number is used as the place in the vector, which relies on the series holding
    // record i at position i, gaps included.
    const ostrevik::RecordPoint &o = series.points[static_cast<std::size_t>(overload)];
    const QString overloadHint = f.charts.recordView->toolTipText(f.recordPoint(overload));
    QVERIFY2(overloadHint.contains(QString::fromStdString(o.dateText)), qPrintable(overloadHint));
    QVERIFY2(overloadHint.contains(QStringLiteral("Загрузка: %1 %").arg(*o.loadPercent)),
             qPrintable(overloadHint));
    QVERIFY2(overloadHint.contains(u"Перегрузка"_qs), qPrintable(overloadHint));
    // Record 0 has the lowest load of the gap key, step 0 of the 130, so its hint must lack the
    // overload line. This shows that the line is not simply in every hint.
    QVERIFY2(!f.charts.recordView->toolTipText(f.recordPoint(0)).contains(u"Перегрузка"_qs),
             "record 0 carries no load above nominal");

    const int gap = FirstGap(series);
    // The pointer is put near the top of the gap's column, away from the height of any particular
    // load: the hint has to answer to the column alone.
    const QPoint onGap(f.recordPoint(gap).x(), static_cast<int>(f.recordArea().top()) + 70);
    const QString gapHint = f.charts.recordView->toolTipText(onGap);
    // The number is padded with zeros to four digits, so gap 3 must read "Запись 0003".
    QVERIFY2(gapHint.contains(QStringLiteral("Запись %1").arg(gap, 4, 10, QChar(u'0'))),
             qPrintable(gapHint));
    QVERIFY2(gapHint.contains(
                 QString::fromUtf8(series.points[static_cast<std::size_t>(gap)].error.c_str())),
             qPrintable(gapHint));
    // The corner of the widget lies outside the plot, where there is no record to tell about.
    QVERIFY(f.charts.recordView->toolTipText(QPoint(2, 2)).isEmpty());
}

// A record whose sensor reported "Ошибка" carries its own mark, a wild load as well as a
// working one, and its hint says so; a sound record has neither.
void ChartWindowTest::sensorFaultsAreMarkedAndTold()
{
    // The bit in a record's flags that reports the sensor fault; the winch is chosen by another
    // bit, 0x40, as in the gap key.
    constexpr std::uint8_t kFault = 0x20;
    ImageBuilder b;
    b.blockCount(12);
    for (int i = 0; i < 12; ++i) {
        // Record 3 has a fault with a raw load of 20000, far above the rest, and record 8 has one
        // at 1000 + 40 * 8 = 1320, in the middle of the others.
        const bool fault = i == 3 || i == 8;
        b.record(i, {.day = 3,
                     .month = 4,
                     .hour = 10,
                     .minute = 5,
                     .second = static_cast<std::uint8_t>(i),
                     .rawLoad = static_cast<std::uint16_t>(i == 3 ? 20000 : 1000 + 40 * i),
                     .flags = static_cast<std::uint8_t>(fault ? kFault : 0)});
    }
    ChartWindowFixture f;
    QVERIFY(f.openRecordsOf(b.image()));
    const ostrevik::RecordSeries &series = f.charts.recordChart().series();
    QCOMPARE(series.sensorFaults, 2);
    // Record 3 is an overload as well, so the colour check below also proves that the fault's mark
    // stays visible on an overload.
    QVERIFY(series.points[3].overload());
    const QImage drawn = f.charts.recordView->grab().toImage();
    // The point is rounded to whole pixels, so the mark's colour is looked for in the 3 by 3
    // pixels around it. The match is exact: a pixel blended at the mark's edge does not count.
    // Widget positions serve directly as image positions, which presumes a device pixel ratio of
    // 1.
    const auto marked = [&](int index) {
        const QPoint at = f.recordPoint(index);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (drawn.pixelColor(at + QPoint(dx, dy)) == QColor(230, 140, 0))
                    return true;
        return false;
    };
    for (int i = 0; i < 12; ++i) {
        const bool fault = i == 3 || i == 8;
        QCOMPARE(series.points[static_cast<std::size_t>(i)].sensorFault, fault);
        // Comparing with the expected flag checks both directions: a missing mark fails, and so
        // does one on a sound record.
        QVERIFY2(marked(i) == fault, qPrintable(QString::number(i)));
        const QString hint = f.charts.recordView->toolTipText(f.recordPoint(i));
        QVERIFY2(hint.contains(u"Датчик: Ошибка"_qs) == fault, qPrintable(hint));
    }
}

void ChartWindowTest::wheelZoomsAroundThePointerAndDragPansWithinTheRecords()
{
    ChartWindowFixture f;
    f.openPath(Sample("crane-full-ring.512"));
    QVERIFY(f.openCharts());
    f.showRecords();
    RecordChart &chart = const_cast<RecordChart &>(f.charts.recordChart());
    QCOMPARE(chart.viewBegin(), 0.0);
    // The end of the view is one past the last record: 5452 records are numbered 0 to 5451.
    QCOMPARE(chart.viewEnd(), 5452.0);

    const QPoint at = f.recordPoint(4000);
    // 360 is three notches of 120 delivered in a single event. Together they must bring the view
    // below 0.6 * 5452, about 3271 records.
    f.wheelAt(at, 360);
    QVERIFY(chart.viewEnd() - chart.viewBegin() < 5452.0 * 0.6);
    // The record under the pointer stays there.
    QVERIFY(std::abs(f.recordPoint(4000).x() - at.x()) <= 1);

    // Dragging far to the left ends at the last record, never beyond.
    const QPoint from(static_cast<int>(f.recordArea().center().x()), 200);
    // Twenty moves of 100 pixels pull the records 2000 pixels to the left, in small steps as a
    // hand would, until the view meets its end.
    QTest::mousePress(f.charts.recordView, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 20; ++step)
        QTest::mouseMove(f.charts.recordView, from - QPoint(step * 100, 0));
    QTest::mouseRelease(f.charts.recordView, Qt::LeftButton, {}, from - QPoint(2000, 0));
    QCOMPARE(chart.viewEnd(), 5452.0);
    // The Home key must undo the zoom too, not just go to the start: the view's end stays at 5452
    // while its beginning returns to 0.
    QTest::keyClick(f.charts.recordView, Qt::Key_Home);
    QCOMPARE(chart.viewBegin(), 0.0);
    QCOMPARE(chart.viewEnd(), 5452.0);
    QVERIFY(f.messages.messages.empty());
}

void ChartWindowTest::ceilingSpreadsTheWorkingLoadsAndKeepsWildOnesChoosable()
{
    ChartWindowFixture f;
    f.openPath(Sample("crane-full-ring.512"));
    QVERIFY(f.openCharts());
    f.showRecords();
    // The record of the highest load, far above the ceiling, and one of a working load.
    const ostrevik::RecordSeries &series = f.charts.recordChart().series();
    // Starting at record 0 gives the comparison a valid load from the first step. Reading the
    // loads without asking whether they exist relies on this sample having no gaps.
    int wild = 0;
    int working = -1;
    for (const ostrevik::RecordPoint &p : series.points) {
        if (*p.loadPercent > *series.points[static_cast<std::size_t>(wild)].loadPercent)
            wild = p.index;
        if (working < 0 && *p.loadPercent >= 40 && *p.loadPercent <= 60)
            working = p.index;
    }
    const std::int32_t wildLoad = *series.points[static_cast<std::size_t>(wild)].loadPercent;
    // More than 400 percent is over twice the ceiling of 200, so the ceiling really has something
    // to cut off.
    QVERIFY(wildLoad > 400);
    QVERIFY(working >= 0);
    // The height is noted before the click, because the ceiling changes the scale and with it the
    // place of the same record.
    const int workingBefore = f.recordPoint(working).y();

    f.charts.ceilingButton->click();
    QCOMPARE(f.charts.recordChart().ceiling(), 200);
    // The working load stands higher above the baseline than before, the wild one on the
    // axis's end but still inside the plot, told with its true load and still choosable.
    QVERIFY(f.recordPoint(working).y() < workingBefore);
    // Heights on a widget grow downwards: a smaller y is higher up. The cut-off load must stay
    // below the upper edge and yet above the working load.
    QVERIFY(f.recordPoint(wild).y() > f.recordArea().top());
    QVERIFY(f.recordPoint(wild).y() < f.recordPoint(working).y());
    QVERIFY(f.charts.recordView->toolTipText(f.recordPoint(wild))
                .contains(QStringLiteral("Загрузка: %1 %").arg(wildLoad)));
    // The zoom separates the record from its neighbours in the full ring, so the click below can
    // mean no other one.
    for (int i = 0; i < 14; ++i)
        f.wheelAt(f.recordPoint(wild), 120);
    QTest::mouseClick(f.charts.recordView, Qt::LeftButton, {}, f.recordPoint(wild));
    QCOMPARE(f.main->TrackBar_Sel->position(), wild);

    f.charts.ceilingButton->click();
    // The button is a switch: the second click takes the ceiling away, and the chart then reports
    // none.
    QVERIFY(!f.charts.recordChart().ceiling());
    QVERIFY(f.messages.messages.empty());
}

void ChartWindowTest::savedPngReadsBackAndCopyFillsTheClipboard()
{
    ChartWindowFixture f;
    f.load(GapKey());
    QVERIFY(f.openCharts());
    for (QWidget *view : {static_cast<QWidget *>(f.charts.spectrumView),
                          static_cast<QWidget *>(f.charts.recordView)}) {
        // Saving and copying act on the tab that is shown, so the view has to be brought forward
        // before either button is pressed.
        f.charts.tabs->setCurrentWidget(view);
        const QString path = QDir(f.folder.path()).filePath(u"chart.png"_qs);
        // The answer is queued before the click, since the save asks for the file name while the
        // click is still being handled.
        f.dialogs.saveAnswers.push_back(path);
        f.charts.saveButton->click();
        const FileDialogRequest &request = f.dialogs.saveRequests.back();
        QCOMPARE(request.filter, u"Рисунок PNG (*.png)"_qs);
        QCOMPARE(request.defaultSuffix, u"png"_qs);
        QCOMPARE(request.moreFilters.size(), std::size_t{1});
        QCOMPARE(request.moreFilters[0].filter, u"Документ PDF (*.pdf)"_qs);
        QCOMPARE(request.moreFilters[0].defaultSuffix, u"pdf"_qs);
        const QImage saved(path);
        QVERIFY(!saved.isNull());
        // The file has twice the widget's size each way: a view of 900 by 520 would be saved as
        // 1800 by 1040.
        QCOMPARE(saved.size(), view->size() * 2);
        // Drawn, not blank: the winch-1 blue of the bars and of the load line is there.
        bool blue = false;
        // Every second pixel is enough at double size, where one widget pixel covers two by two.
        // Both loops end as soon as the blue is found.
        for (int y = 0; y < saved.height() && !blue; y += 2)
            for (int x = 0; x < saved.width() && !blue; x += 2)
                blue = saved.pixelColor(x, y) == QColor(31, 87, 160);
        QVERIFY(blue);

        f.charts.copyButton->click();
        const QImage copied = QGuiApplication::clipboard()->image();
        // The clipboard gets the picture at the screen's own resolution, not doubled like the
        // file.
        QCOMPARE(copied.size(), view->size() * view->devicePixelRatio());
    }
    QVERIFY(f.messages.messages.empty());
}

void ChartWindowTest::saveIntoAMissingFolderShowsTheErrorAndWritesNothing()
{
    ChartWindowFixture f;
    f.load(GapKey());
    QVERIFY(f.openCharts());
    // Nothing creates the folder "missing", so the file cannot be created.
    const QString path = QDir(f.folder.path()).filePath(u"missing/chart.png"_qs);
    f.dialogs.saveAnswers.push_back(path);
    f.charts.saveButton->click();
    QCOMPARE(f.messages.messages.size(), std::size_t{1});
    QCOMPARE(f.messages.messages[0].icon, MessageService::Icon::Stop);
    QVERIFY2(f.messages.messages[0].text.startsWith(u"Cannot create file"_qs),
             qPrintable(f.messages.messages[0].text));
    QVERIFY(!QFile::exists(path));
    // A cancelled dialog writes nothing and says nothing.
    f.charts.saveButton->click();
    // No second answer was queued, and an empty queue counts as a cancelled dialog. The count
    // stays at 1, the message of the failed save.
    QCOMPARE(f.messages.messages.size(), std::size_t{1});
}

void ChartWindowTest::savedChartHasTheFormatOfTheChosenEntryOrTypedName_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QByteArray>("start");
    // The escape ends before the P, which is no hexadecimal digit, so this is one byte 0x89
    // followed by the three letters.
    const QByteArray png("\x89PNG");
    const QByteArray pdf("%PDF-");
    QTest::newRow("PNG, no suffix") << 0 << u"chart"_qs << u"chart.png"_qs << png;
    QTest::newRow("PNG, PDF typed") << 0 << u"chart.pdf"_qs << u"chart.pdf"_qs << pdf;
    QTest::newRow("PDF, no suffix") << 1 << u"chart"_qs << u"chart.pdf"_qs << pdf;
    QTest::newRow("PDF, PNG typed") << 1 << u"chart.png"_qs << u"chart.png"_qs << png;
    // A suffix that names neither format is kept as part of the name, and the entry's own is
    // added: chart.txt becomes chart.txt.pdf.
    QTest::newRow("PDF, another suffix") << 1 << u"chart.txt"_qs << u"chart.txt.pdf"_qs << pdf;
}

// Through the program's own save dialog: PNG and PDF are two entries, and the file is what
// the chosen entry or the typed suffix says.
void ChartWindowTest::savedChartHasTheFormatOfTheChosenEntryOrTypedName()
{
    QFETCH(int, entry);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(QByteArray, start);
    ChartWindowFixture f;
    f.load(GapKey());
    // The fixture's scripted dialogs are replaced here by the program's real service, in a second
    // chart window that shares the fixture's current key.
    QtFileDialogService dialogs;
    ChartWindow charts(f.current, {f.messages, dialogs, f.errors});
    charts.open();
    QVERIFY(QTest::qWaitForWindowExposed(&charts));
    charts.tabs->setCurrentWidget(charts.recordView);

    SaveDialogSeen seen;
    // This must be arranged before the click, which does not return until the dialog has been
    // answered. What the dialog offered is read from "seen" afterwards.
    AnswerNextSaveDialog(seen, entry, QDir(f.folder.path()).filePath(typed));
    charts.saveButton->click();
    QCOMPARE(seen.entries, (QStringList{u"Рисунок PNG (*.png)"_qs, u"Документ PDF (*.pdf)"_qs}));
    QVERIFY(seen.answered);
    QVERIFY(f.messages.messages.empty());
    QFile file(QDir(f.folder.path()).filePath(saved));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QVERIFY(file.readAll().startsWith(start));
    // Exactly one file may exist: a leftover such as "chart" beside "chart.png" would mean that
    // the name was settled after something had already been written.
    QCOMPARE(QDir(f.folder.path()).entryList({u"chart*"_qs}, QDir::Files), QStringList{saved});
}

void ChartWindowTest::aNewLoadRedrawsTheOpenWindow()
{
    ChartWindowFixture f;
    QVERIFY(!f.chartsItem->isEnabled());
    f.load(GapKey());
    QVERIFY(f.chartsItem->isEnabled());
    QVERIFY(f.openCharts());
    QCOMPARE(f.charts.recordChart().series().points.size(), std::size_t{300});
    f.openPath(Sample("crane-full-ring.512"));
    // The window is not opened again between the two loads: the new count can come only from the
    // change of the current key.
    QCOMPARE(f.charts.recordChart().series().points.size(), std::size_t{5452});
    QCOMPARE(f.charts.recordChart().series().gaps, 0);
    // A refused file leaves the charts of the key the main window still shows.
    f.openBytes(QByteArray(65536, '\0'));
    QCOMPARE(f.charts.recordChart().series().points.size(), std::size_t{5452});
}

void ChartWindowTest::afterAKeyReadAClickLeavesTheClearedBrowserAlone()
{
    ChartWindowFixture f;
    QVERIFY(f.openRecordsOf(GapKey()));
    // The place is taken while the old key is still loaded; after the clearing there is no record
    // left to ask for.
    const QPoint record = f.recordPoint(10);
    f.current.clear(ImageBuilder().image(), ostrevik::KeySource::device("COM1"));
    // The chart of the old key is gone; a click where its record stood chooses nothing.
    QCOMPARE(f.charts.recordChart().series().points.size(), std::size_t{0});
    QTest::mouseClick(f.charts.recordView, Qt::LeftButton, {}, record);
    QCOMPARE(f.main->TrackBar_Sel->position(), 0);
    // An empty cell tells a cleared grid from one that shows block 0, which would read "0000". The
    // slider alone cannot tell them apart, as it stands at 0 in both cases.
    QCOMPARE(f.main->blockCell(0), QString());
    QVERIFY(f.messages.messages.empty());
}

void ChartWindowTest::anEmptyRecordAreaDrawsAndOffersNothingToChoose()
{
    ChartWindowFixture f;
    // The key has cycle counts but no records, so only the record chart is empty.
    QVERIFY(f.openRecordsOf(ImageBuilder().blockCount(0).cycles(2, {1, 2, 3, 4, 5})));
    QVERIFY(f.charts.recordChart().series().points.empty());
    const QPoint middle = f.recordArea().center().toPoint();
    QVERIFY(f.charts.recordView->toolTipText(middle).isEmpty());
    // The wheel and the click meet a view with no records in it, where neither may fail or move
    // the slider.
    f.wheelAt(middle, 120);
    QTest::mouseClick(f.charts.recordView, Qt::LeftButton, {}, middle);
    // Grabbing makes the widget paint itself, so the drawing code runs with an empty series too.
    QVERIFY(!f.charts.recordView->grab().isNull());
    QCOMPARE(f.main->TrackBar_Sel->position(), 0);
    QVERIFY(f.messages.messages.empty());
}

void ChartWindowTest::closingTheMainWindowEndsTheRunWhileTheChartsAreOpen()
{
    ChartWindowFixture f;
    f.load(GapKey());
    // The main window must really be on the screen, because closing it is what has to end the
    // event loop.
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main));
    QVERIFY(f.openCharts());
    bool stillRunning = false;
    // The delay of 0 lets the close happen in the loop's first round, after exec has started;
    // closed earlier, the window could not end a run that had not begun.
    QTimer::singleShot(0, f.main, [&] { f.main->close(); });
    // If the open chart window keeps the loop alive, this timer ends it after five seconds and
    // sets the flag, so the test fails instead of hanging.
    QTimer::singleShot(5000, qApp, [&] {
        stillRunning = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    QVERIFY(!stillRunning);
}

// The macro supplies the main function with the application object that the widgets need. The moc
// output is included after it because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(ChartWindowTest)
#include "ChartWindowTest.moc"
