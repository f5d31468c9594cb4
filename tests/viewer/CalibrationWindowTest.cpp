/*
 * Checks the window that lists the calibration values of both winches: its fixed layout, its texts
 * and its place below the main window. The layout tests build the window alone, the others open it
 * from the main window through the action N1. Triggering N1 doesn't return until the window is
 * closed, so these tests first queue a zero timer, which fires while the window is open, records
 * what is needed and closes it.
 */
#include "Images.h"
#include "MainWindowFixture.h"

#include "Placement.h"

#include <QTableWidget>
#include <QTimer>

using ostrevik::testing::Calibration;
using ostrevik::testing::ImageBuilder;

class CalibrationWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void windowIsTheDesignedOne();
    void gridFillsTheWindowAndTakesNoEnter();
    void cellsShowTheCurrentImage_data();
    void cellsShowTheCurrentImage();
    void opensBelowTheMainWindowWhereverItIs();
};

void CalibrationWindowTest::windowIsTheDesignedOne()
{
    TForm_SInfo window;
    QCOMPARE(window.windowTitle(), QStringLiteral(" Данные юстировки"));
    QCOMPARE(window.size(), QSize(206, 156));
    // Equal minimum and maximum sizes keep the user from resizing the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.StringGrid_S->geometry(), QRect(0, 0, 206, 156));
    QCOMPARE(window.StringGrid_S->rowCount(), 9);
    const int widths[] = {113, 45, 54};
    for (int c = 0; c < 3; ++c)
        QCOMPARE(window.StringGrid_S->columnWidth(c), widths[c]);
    for (int r = 0; r < 9; ++r)
        QCOMPARE(window.StringGrid_S->rowHeight(r), 17);
    QCOMPARE(window.StringGrid_S->palette().color(QPalette::Base), QColor(Qt::white));
}

// Rows of 16 pixels plus their line fill the window: nine whole rows and no strip below
// them that a tenth could stand in. Enter on the grid clicks nothing and leaves it open.
void CalibrationWindowTest::gridFillsTheWindowAndTakesNoEnter()
{
    TForm_SInfo window;
    window.show();
    window.activateWindow();
    // Key events depend on focus, which the grid can have only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTableWidget &grid = *window.StringGrid_S;
    const QRect area = grid.viewport()->rect();
    for (int r = 0; r < 9; ++r)
        QVERIFY(area.contains(grid.visualItemRect(grid.item(r, 0))));
    // Nine rows of 17 pixels take 153 of the 156 pixels of the grid, which leaves 3.
    QVERIFY(area.height() - grid.rowViewportPosition(8) - grid.rowHeight(8) < 4);

    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Return);
    // Qt has separate codes for the main Return key and the Enter of the keypad, and a dialog's
    // default button reacts to both.
    QTest::keyClick(&grid, Qt::Key_Enter);
    QVERIFY(window.isVisible());
    // Accepting the dialog would have set 1. A rejection also gives 0, so the visibility check
    // above is needed as well.
    QCOMPARE(window.result(), 0);
}

void CalibrationWindowTest::cellsShowTheCurrentImage_data()
{
    QTest::addColumn<Calibration>("winch1");
    QTest::addColumn<Calibration>("winch2");
    QTest::addColumn<QStringList>("values1");
    QTest::addColumn<QStringList>("values2");
    const Calibration zero{0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Values are padded with zeros to four digits.
    const QStringList zeros(9, QStringLiteral("0000"));
    QTest::newRow("all zero") << zero << zero << zeros << zeros;
    // Different values in all rows and both columns, so that a swapped row or winch shows. 5
    // becomes "0005", while 12345 and 65535 are longer than four digits and must not be cut.
    QTest::newRow("each value its own")
        << Calibration{5, 12345, 65535, 500, 1, 1000, 1200, 2, 99}
        << Calibration{1, 2, 3, 4, 5, 6, 7, 8, 9}
        << QStringList{u"0005"_qs, u"12345"_qs, u"65535"_qs, u"0500"_qs, u"0001"_qs,
                       u"1000"_qs, u"1200"_qs,  u"0002"_qs,  u"0099"_qs}
        << QStringList{u"0001"_qs, u"0002"_qs, u"0003"_qs, u"0004"_qs, u"0005"_qs,
                       u"0006"_qs, u"0007"_qs, u"0008"_qs, u"0009"_qs};
}

void CalibrationWindowTest::cellsShowTheCurrentImage()
{
    QFETCH(Calibration, winch1);
    QFETCH(Calibration, winch2);
    QFETCH(QStringList, values1);
    QFETCH(QStringList, values2);
    // Row captions in the order of the values in Calibration; the rows of the data function rely
    // on the same order.
    const QStringList names = {u"TM_T_NULL"_qs, u"TM_T_TWO"_qs,     u"TM_T_KOR"_qs,
                               u"TM_G_TWO"_qs,  u"TM_G_MIN"_qs,     u"TM_G_NOM"_qs,
                               u"TM_G_MAX"_qs,  u"TM_KR_PLSPST"_qs, u"TM_POINT_POZ"_qs};
    MainWindowFixture f;
    f.load(KeyWithBlocks(3));
    // The window shows what the image holds when it opens: here a key read since the load.
    ImageBuilder read = KeyWithBlocks(3);
    read.calibration(1, winch1).calibration(2, winch2);
    // Swaps the current image without a second load in the main window, so values remembered from
    // that load would show up as wrong.
    f.current.clear(read, ostrevik::KeySource::device("COM1"));
    // Stale texts of an earlier opening must all be replaced.
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 3; ++c)
            f.calibration->StringGrid_S->item(r, c)->setText(QStringLiteral("old"));

    // One list per column: captions, winch 1, winch 2.
    QStringList shown[3];
    // Has to be queued before the trigger below, which blocks until this lambda rejects the
    // window. The local lists it refers to live on until then.
    QTimer::singleShot(0, f.calibration, [&] {
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 3; ++c)
                shown[c] << f.calibration->cell(r, c);
        // Ends the window's event loop; without it the trigger would never return.
        f.calibration->reject();
    });
    f.main->N1->trigger();
    QCOMPARE(shown[0], names);
    QCOMPARE(shown[1], values1);
    QCOMPARE(shown[2], values2);
}

void CalibrationWindowTest::opensBelowTheMainWindowWhereverItIs()
{
    MainWindowFixture f;
    f.load(KeyWithBlocks(3));
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main));
    // Two places, so that a position fixed in advance or kept from the first opening fails.
    for (QPoint at : {QPoint(195, 119), QPoint(40, 300)}) {
        f.main->move(at);
        QPoint opened;
        QTimer::singleShot(0, f.calibration, [&] {
            // Read while the window is open, since its place is set for this opening.
            opened = f.calibration->frameGeometry().topLeft();
            f.calibration->reject();
        });
        f.main->N1->trigger();
        const QRect main = f.main->frameGeometry();
        // Uses left + width because QRect::right() is one less, for historical reasons in Qt. The
        // right edges of the two frames meet, and the window starts on the first pixel row below
        // the main one.
        QCOMPARE(opened, QPoint(main.left() + main.width() - f.calibration->frameGeometry().width(),
                                main.top() + main.height()));
    }
}

QTEST_MAIN(CalibrationWindowTest)
#include "CalibrationWindowTest.moc"
