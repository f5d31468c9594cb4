/*
 * Checks how the track bar steps through the blocks of a key image and what the main window then
 * shows. The first tests drive a bar on its own and log the positions its handler sees; the later
 * ones load built images into a whole main window and compare the displayed block. Two paths are
 * kept apart throughout: user input notifies even when the position stays the same and has handler
 * errors displayed, while setPosition notifies only on a change and passes errors to its caller.
 */
#include "Images.h"
#include "MainWindowFixture.h"

#include "FloatingPointError.h"
#include "NumberText.h"
#include "TextGrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <stdexcept>

using ostrevik::testing::ImageBuilder;

namespace
{

// A track bar on its own with a handler that records the position it is called at.
struct TrackBarFixture {
    // The order of these members matters: the error display is built on the message service and
    // the bar on the error display, and they are destroyed in reverse.
    FakeMessageService messages;
    ErrorDisplay errors{messages};
    BlockTrackBar bar{errors};
    std::vector<int> seen;

    explicit TrackBarFixture(int maximum, int position = 0)
    {
        bar.setRangeMaximum(maximum);
        bar.setPosition(position);
        // Installed after range and position are set, so seen starts empty and holds only what the
        // test itself causes.
        bar.setOnChange([this] { seen.push_back(bar.position()); });
        bar.resize(215, 24);
    }
};

// Delivers a left-button event at once, without the event queue. The position may lie outside the
// widget, which the drag test uses to go past the end of the bar; buttons is the set still held,
// empty on a release.
void SendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class BlockBrowserTest : public QObject
{
    Q_OBJECT
private slots:
    void keysMoveAndNotify_data();
    void keysMoveAndNotify();
    void codeNotifiesOnlyADifferentPosition_data();
    void codeNotifiesOnlyADifferentPosition();
    void codeSeesTheHandlersErrorUsersSeeItShown();
    void emptyRangeStaysAtZeroSmallerRangeTakesTheThumb();
    void channelClickMovesOnePageTowardIt_data();
    void channelClickMovesOnePageTowardIt();
    void wheelForwardGoesLower();

    void homeAtTheFirstBlockShowsItAgain();
    void loadPutsTheThumbOnBlockZero_data();
    void loadPutsTheThumbOnBlockZero();
    void draggingShowsEveryBlockUnderTheThumb();
    void undecodableBlockKeepsThePreviousOne_data();
    void undecodableBlockKeepsThePreviousOne();
};

void BlockBrowserTest::keysMoveAndNotify_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // A record area of 50 blocks: 0 to 49.
    QTest::newRow("Home at the first block") << 0 << int(Qt::Key_Home) << 0;
    // The rows from here imply steps of 1 and pages of 10, cut to the range: 5 - 10 stops at 0 and
    // 45 + 10 at 49.
    QTest::newRow("Home") << 30 << int(Qt::Key_Home) << 0;
    QTest::newRow("End") << 30 << int(Qt::Key_End) << 49;
    // Qt's slider by default raises the value on Page Up and Up; this bar lowers it on both.
    QTest::newRow("Page Up goes lower") << 30 << int(Qt::Key_PageUp) << 20;
    QTest::newRow("Page Up near the start") << 5 << int(Qt::Key_PageUp) << 0;
    QTest::newRow("Page Down goes higher") << 30 << int(Qt::Key_PageDown) << 40;
    QTest::newRow("Page Down at count - 5") << 45 << int(Qt::Key_PageDown) << 49;
    QTest::newRow("Left") << 30 << int(Qt::Key_Left) << 29;
    QTest::newRow("Up goes lower") << 30 << int(Qt::Key_Up) << 29;
    QTest::newRow("Right") << 30 << int(Qt::Key_Right) << 31;
    QTest::newRow("Down goes higher") << 30 << int(Qt::Key_Down) << 31;
    QTest::newRow("Left at the first block") << 0 << int(Qt::Key_Left) << 0;
    QTest::newRow("Right at the last block") << 49 << int(Qt::Key_Right) << 49;
}

void BlockBrowserTest::keysMoveAndNotify()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    TrackBarFixture f(49, start);
    QTest::keyPress(&f.bar, Qt::Key(key));
    QCOMPARE(f.bar.position(), expected);
    // Holds for Home at block 0 as well: a key press notifies even when the thumb doesn't move.
    QCOMPARE(f.seen, std::vector<int>{expected});
    // The release ends the action and is reported as well.
    QTest::keyRelease(&f.bar, Qt::Key(key));
    QCOMPARE(f.seen, (std::vector<int>{expected, expected}));
}

void BlockBrowserTest::codeNotifiesOnlyADifferentPosition_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("set");
    // The positions the handler must see; an empty list means it isn't called.
    QTest::addColumn<std::vector<int>>("seen");
    QTest::newRow("different") << 10 << 25 << std::vector<int>{25};
    QTest::newRow("same") << 10 << 10 << std::vector<int>{};
    QTest::newRow("above the maximum") << 10 << 500 << std::vector<int>{49};
    // 500 is first cut to 49 and then compared with the current position, so there is no change to
    // report.
    QTest::newRow("above the maximum, already there") << 49 << 500 << std::vector<int>{};
    QTest::newRow("below the minimum") << 10 << -3 << std::vector<int>{0};
}

void BlockBrowserTest::codeNotifiesOnlyADifferentPosition()
{
    QFETCH(int, start);
    QFETCH(int, set);
    QFETCH(std::vector<int>, seen);
    TrackBarFixture f(49, start);
    f.bar.setPosition(set);
    QCOMPARE(f.seen, seen);
}

void BlockBrowserTest::codeSeesTheHandlersErrorUsersSeeItShown()
{
    TrackBarFixture f(49, 10);
    f.bar.setOnChange([] { throw ostrevik::FloatingPointError::divisionByZero(); });
    // Called from code, the handler's exception comes out of setPosition and no message is shown.
    QVERIFY_THROWS_EXCEPTION(ostrevik::FloatingPointError, f.bar.setPosition(11));
    QVERIFY(f.messages.messages.empty());
    // The new position is in place before the handler runs and isn't taken back when it throws.
    QCOMPARE(f.bar.position(), 11);

    // The same handler throws again at 12, but after a key the error is displayed and doesn't
    // leave the event. No release is sent, as it would notify once more and add a second message.
    QTest::keyPress(&f.bar, Qt::Key_Right);
    QCOMPARE(f.bar.position(), 12);
    QCOMPARE(f.messages.messages.size(), std::size_t{1});
    QCOMPARE(f.messages.messages[0].text, QStringLiteral("Floating point division by zero."));
    QCOMPARE(f.messages.messages[0].icon, MessageService::Icon::Stop);
}

// Qt's slider would move the minimum down with a maximum of -1 and put the thumb at a
// negative block: an empty record area gets the range 0 to 0 instead, silently.
void BlockBrowserTest::emptyRangeStaysAtZeroSmallerRangeTakesTheThumb()
{
    TrackBarFixture f(20, 7);
    f.bar.setEmptyRange();
    QCOMPARE(f.bar.minimum(), 0);
    QCOMPARE(f.bar.maximum(), 0);
    QCOMPARE(f.bar.position(), 0);
    // The thumb went from 7 to 0 without a call to the handler.
    QVERIFY(f.seen.empty());
    f.bar.setRangeMaximum(20);
    f.bar.setPosition(7);
    // Setting 7 from 0 was a change and was logged, so the log is emptied before the next step.
    f.seen.clear();
    // A smaller range takes the thumb with it and says so.
    f.bar.setRangeMaximum(5);
    QCOMPARE(f.seen, std::vector<int>{5});
    // A larger range leaves the thumb where it is, so the log keeps its single entry.
    f.bar.setRangeMaximum(100);
    QCOMPARE(f.seen, std::vector<int>{5});
}

void BlockBrowserTest::channelClickMovesOnePageTowardIt_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("expected");
    // One page of 10 from the thumb at 25, whatever the distance of the click.
    QTest::newRow("right of the thumb") << true << 35;
    QTest::newRow("left of the thumb") << false << 15;
}

void BlockBrowserTest::channelClickMovesOnePageTowardIt()
{
    QFETCH(bool, right);
    QFETCH(int, expected);
    TrackBarFixture f(49, 25);
    f.bar.show();
    // The rectangles below are read once the window is on screen and its layout has settled.
    QVERIFY(QTest::qWaitForWindowExposed(&f.bar));
    const QRect channel = f.bar.channelRect();
    // Two pixels inside either end of the channel, at the height of the thumb, which is far from
    // there at 25 of 49.
    const QPoint at(right ? channel.right() - 2 : channel.left() + 2,
                    f.bar.thumbRect().center().y());
    QTest::mousePress(&f.bar, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(f.bar.position(), expected);
    QCOMPARE(f.seen, std::vector<int>{expected});
    QTest::mouseRelease(&f.bar, Qt::LeftButton, Qt::NoModifier, at);
    // The release is reported like that of a key, at the unchanged position.
    QCOMPARE(f.seen, (std::vector<int>{expected, expected}));
}

void BlockBrowserTest::wheelForwardGoesLower()
{
    TrackBarFixture f(49, 25);
    // A delta of 120 is one notch of a common wheel, positive when turned away from the user. Qt's
    // slider would go higher for it.
    for (int delta : {120, -120}) {
        f.seen.clear();
        const int before = f.bar.position();
        QWheelEvent wheel(QPointF(20, 10), f.bar.mapToGlobal(QPointF(20, 10)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&f.bar, &wheel);
        // Compares two conditions: forward must lower the position, backward must not.
        QCOMPARE(f.bar.position() < before, delta > 0);
        QCOMPARE(f.seen, std::vector<int>{f.bar.position()});
    }
}

void BlockBrowserTest::homeAtTheFirstBlockShowsItAgain()
{
    MainWindowFixture f;
    const ImageBuilder image = KeyWithBlocks(30);
    f.load(image);
    // A marker in the grid: it disappears only if the block is written again, which the unchanged
    // position alone wouldn't reveal.
    SetCellText(*f.main->StringGrid_O, 1, 1, QStringLiteral("stale"));
    QTest::keyPress(f.main->TrackBar_Sel, Qt::Key_Home);
    QCOMPARE(f.shownBlock(), MainWindowFixture::expectedBlock(image, 0));
    // Code setting the position it already has re-shows nothing.
    SetCellText(*f.main->StringGrid_O, 1, 1, QStringLiteral("stale"));
    f.main->TrackBar_Sel->setPosition(0);
    QCOMPARE(f.main->blockCell(1), QStringLiteral("stale"));
}

// A load that left the thumb where it was (at 80, say) showed block 0 under a thumb at 80
// until the user moved it.
void BlockBrowserTest::loadPutsTheThumbOnBlockZero_data()
{
    QTest::addColumn<int>("thumb");
    QTest::addColumn<int>("blocks");
    // The first load has 100 blocks, so thumbs at 80 and 99 are valid before the second load
    // replaces the range.
    QTest::newRow("larger image, thumb inside its range") << 80 << 200;
    QTest::newRow("smaller image, thumb beyond its range") << 80 << 50;
    QTest::newRow("same image, thumb at its last block") << 99 << 100;
    QTest::newRow("single block") << 80 << 1;
}
void BlockBrowserTest::loadPutsTheThumbOnBlockZero()
{
    QFETCH(int, thumb);
    QFETCH(int, blocks);
    MainWindowFixture f;
    f.load(KeyWithBlocks(100));
    f.main->TrackBar_Sel->setPosition(thumb);
    // Makes sure that the thumb's block is on display before the second load, or the checks below
    // would prove little. 80 is shown as "0080".
    QCOMPARE(f.main->blockCell(0), QString::fromStdString(ostrevik::PadNumber(thumb, 4)));

    const ImageBuilder image = KeyWithBlocks(blocks);
    f.load(image);
    QCOMPARE(f.main->TrackBar_Sel->maximum(), blocks - 1);
    QCOMPARE(f.main->TrackBar_Sel->position(), 0);
    QCOMPARE(f.shownBlock(), MainWindowFixture::expectedBlock(image, 0));
    // Whole-number division: 200 blocks give 199 / 20 = 9, 50 give 2, 100 give 4 and a single
    // block gives 0.
    QCOMPARE(f.main->TrackBar_Sel->tickFrequency(), (blocks - 1) / 20);
    QVERIFY(f.messages.messages.empty());
}

void BlockBrowserTest::draggingShowsEveryBlockUnderTheThumb()
{
    MainWindowFixture f;
    const ImageBuilder image = KeyWithBlocks(40);
    f.load(image);
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main));
    BlockTrackBar *bar = f.main->TrackBar_Sel;
    const QPoint start = bar->thumbRect().center();
    SendMouse(bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // The press has to grab the thumb; if it were taken as a click in the channel, the moves below
    // would drag nothing.
    QVERIFY(bar->isSliderDown());
    int last = 0;
    // Goes 10 pixels beyond the bar so that the last block is reached wherever the thumb was
    // grabbed.
    for (int x = start.x() + 3; x <= bar->width() + 10; x += 3) {
        SendMouse(bar, QEvent::MouseMove, QPoint(x, start.y()), Qt::LeftButton);
        QVERIFY(bar->position() >= last);
        last = bar->position();
        // The block must be shown during the drag, after each move and not just at the release.
        QCOMPARE(f.main->blockCell(0), QString::fromStdString(ostrevik::PadNumber(last, 4)));
    }
    QCOMPARE(last, 39);
    // The marker shows that the release displays the block again, though the position is still 39.
    SetCellText(*f.main->StringGrid_O, 1, 1, QStringLiteral("stale"));
    SendMouse(bar, QEvent::MouseButtonRelease, QPoint(bar->width() + 10, start.y()), Qt::NoButton);
    QCOMPARE(f.shownBlock(), MainWindowFixture::expectedBlock(image, 39));
    QCOMPARE(f.main->blockCell(0), QStringLiteral("0039"));
}

void BlockBrowserTest::undecodableBlockKeepsThePreviousOne_data()
{
    QTest::addColumn<int>("rawLoad");
    QTest::addColumn<QString>("text");
    // With a nominal capacity of 0, a load above the zero point divides a non-zero number by zero.
    // At the zero point it is zero by zero, which has a message of its own.
    QTest::newRow("load above the zero point")
        << 2000 << QStringLiteral("Floating point division by zero.");
    QTest::newRow("load at the zero point")
        << 1000 << QStringLiteral("Invalid floating point operation.");
}

void BlockBrowserTest::undecodableBlockKeepsThePreviousOne()
{
    QFETCH(int, rawLoad);
    QFETCH(QString, text);
    MainWindowFixture f;
    // Winch 2 has no nominal capacity; block 7 is the only one of winch 2.
    ImageBuilder image = KeyWithBlocks(20);
    for (int i = 0; i < 20; ++i) {
        ostrevik::testing::Record r;
        // A different day in each block makes neighbouring blocks differ in more than their
        // number, so a display left unchanged can't pass for the next one.
        r.day = static_cast<std::uint8_t>(i + 1);
        r.rawLoad = 1500;
        image.record(i, r);
    }
    // Replaces the whole record written by the loop. The others keep flags without 0x40 and so
    // stay decodable.
    image.record(7, {.rawLoad = static_cast<std::uint16_t>(rawLoad), .flags = 0x40});
    image.calibration(2, {.gNom = 0});
    f.load(image);
    f.main->TrackBar_Sel->setPosition(6);
    // Kept to compare with after the failed step.
    const QStringList six = f.shownBlock();
    QCOMPARE(six, MainWindowFixture::expectedBlock(image, 6));

    QTest::keyPress(f.main->TrackBar_Sel, Qt::Key_Right);
    // The thumb moves on to 7 although the display stays at block 6.
    QCOMPARE(f.main->TrackBar_Sel->position(), 7);
    QCOMPARE(f.messages.messages.size(), std::size_t{1});
    QCOMPARE(f.messages.messages[0].caption, QStringLiteral("Ostrevik"));
    QCOMPARE(f.messages.messages[0].text, text);
    QCOMPARE(f.messages.messages[0].icon, MessageService::Icon::Stop);
    QCOMPARE(f.shownBlock(), six);

    // Code walking onto the block gets the error itself (the block-range report does).
    f.main->TrackBar_Sel->setPosition(0);
    // Position 0 comes first because setting 7 while already at 7 would call no handler and throw
    // nothing.
    QVERIFY_THROWS_EXCEPTION(ostrevik::FloatingPointError, f.main->TrackBar_Sel->setPosition(7));
    // The failed call left the thumb at 7, so one step right leads to block 8, which shows that
    // browsing continues past the bad block.
    QTest::keyPress(f.main->TrackBar_Sel, Qt::Key_Right);
    QCOMPARE(f.shownBlock(), MainWindowFixture::expectedBlock(image, 8));
}

QTEST_MAIN(BlockBrowserTest)
#include "BlockBrowserTest.moc"
