/*
 * Drives the program's main window with real clicks, keys and files, and checks its layout, its
 * keyboard handling and what it shows after a key is loaded, refused or read. Each test builds a
 * fresh MainWindowFixture, whose load() queues a path as the dialog's answer and clicks the file
 * button, so a load takes the user's route. The expected texts come from the decoding functions
 * applied to the same image, and the tests compare them with the cells. Tests that depend on focus
 * or on visible rows show the window first, because its controls have no final state before that.
 */
#include "Images.h"
#include "MainWindowFixture.h"

#include "InterfaceFont.h"
#include "SummaryTable.h"
#include "TextGrid.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

using ostrevik::testing::ImageBuilder;
using namespace Qt::StringLiterals;

namespace
{

// Builds the table with a comma as decimal separator, which matches the Russian locale that the
// fixture sets. Column 0 gives the labels, 1 the first winch and any other number the second.
QStringList SummaryTexts(const ostrevik::KeyImage &image, int column)
{
    QStringList texts;
    for (const ostrevik::SummaryRow &row : ostrevik::BuildSummaryTable(image, ",")) {
        const std::string &text = column == 0 ? row.label : column == 1 ? row.winch1 : row.winch2;
        texts << QString::fromStdString(text);
    }
    return texts;
}

// The Base colour tells the state of a grid: the button colour before a load, white once an image
// has been taken.
QColor Background(const QTableWidget &grid)
{
    return grid.palette().color(QPalette::Base);
}

// What a load leaves behind and what a refused file must keep.
struct WindowState {
    // One list for each column of the summary grid: labels, winch 1, winch 2.
    QStringList summary[3];
    QStringList block;
    // The 9 by 3 calibration cells row by row, so cell (r, c) stands at 3 * r + c; cell (2, 1) is
    // entry 7.
    QStringList calibration;
    int position, maximum;
    bool trackBar, report, menu;
    QColor background;
    ostrevik::KeyImage image;

    // Taking a snapshot is not passive: it fills the calibration window anew from the main
    // window's current image. Two snapshots therefore compare what the user would see on opening
    // that window at each moment.
    static WindowState of(MainWindowFixture &f)
    {
        WindowState s{};
        for (int c = 0; c < 3; ++c)
            s.summary[c] = f.summaryColumn(c);
        s.block = f.shownBlock();
        // Has to come before the cells are read, or they would hold whatever was shown there last.
        f.calibration->showCalibration(f.main->keyImage());
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 3; ++c)
                s.calibration << f.calibration->cell(r, c);
        s.position = f.main->TrackBar_Sel->position();
        s.maximum = f.main->TrackBar_Sel->maximum();
        s.trackBar = f.main->TrackBar_Sel->isEnabled();
        s.report = f.main->Button_Rp->isEnabled();
        s.menu = f.main->N1->isEnabled();
        s.background = Background(*f.main->StringGrid_D);
        s.image = f.main->keyImage();
        return s;
    }
    // A failed QCOMPARE returns from this function alone: the test is marked as failed, but its
    // caller goes on with the next line.
    void compare(const WindowState &o) const
    {
        for (int c = 0; c < 3; ++c)
            QCOMPARE(summary[c], o.summary[c]);
        QCOMPARE(block, o.block);
        QCOMPARE(calibration, o.calibration);
        QCOMPARE(position, o.position);
        QCOMPARE(maximum, o.maximum);
        QCOMPARE(trackBar, o.trackBar);
        QCOMPARE(report, o.report);
        QCOMPARE(menu, o.menu);
        QCOMPARE(background, o.background);
        QVERIFY(image == o.image);
    }
};

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name without that ending; Qt
// Test runs the latter once for each row.
class MainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void layoutIsTheDesignedOne();
    void tabOrderFollowsTheDesign();
    void escapeKeepsTheMainWindowOpen();
    void rightClickAnywhereOpensTheCalibrationMenu_data();
    void rightClickAnywhereOpensTheCalibrationMenu();
    void enterOnAGridOrTheTrackBarClicksNoButton_data();
    void enterOnAGridOrTheTrackBarClicksNoButton();
    void tabLeavesATextGridForTheNextControl_data();
    void tabLeavesATextGridForTheNextControl();
    void gridsShowWholeRowsOfSixteenPixelsPlusTheirLine_data();
    void gridsShowWholeRowsOfSixteenPixelsPlusTheirLine();

    void openFileOutcomes_data();
    void openFileOutcomes();
    void openDialogAsksForKeyImages();
    void refusedFileAfterAGoodOneChangesNothing_data();
    void refusedFileAfterAGoodOneChangesNothing();

    void gridsShowTheDecodedImage();
    void factorsUseTheLocaleSeparator_data();
    void factorsUseTheLocaleSeparator();
    void fullRingIsBrowsedInRecordingOrderAndKeptAsRead();

    void emptyRecordAreaDecodesNothing();
    void singleBlockImage();
    void countAboveTheRecordAreaIsBounded();
    void undecodableFirstBlockStillCompletesTheLoad_data();
    void undecodableFirstBlockStillCompletesTheLoad();

    void clearViewEmptiesValuesWithoutDecoding_data();
    void clearViewEmptiesValuesWithoutDecoding();
    void keyImageSetByAKeyReadIsDecodedAsItStands();

    void summaryGridReachesEveryRowByKeyboardAndWheel();
};

// Pins the window as it stands before any load. The numbers are exact pixels, so a change of font,
// frame or cell size shows up here first.
void MainWindowTest::layoutIsTheDesignedOne()
{
    MainWindowFixture f;
    TForm_Main &m = *f.main;
    QCOMPARE(m.windowTitle(), QStringLiteral(" Дешифратор  ВЕКСАР  v.4"));
    QCOMPARE(m.size(), QSize(526, 265));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(m.minimumSize(), m.maximumSize());
    QVERIFY(!(m.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // The font the cells were measured for is one the system has, not a stand-in of other
    // widths that cuts the labels.
    QCOMPARE(m.font(), InterfaceFont());
    QCOMPARE(QFontInfo(m.font()).family(), InterfaceFont().family());

    const struct {
        QWidget *widget;
        QRect place;
    } controls[] = {
        {m.StringGrid_D, {2, 5, 316, 258}},    {m.Button_LFile, {330, 234, 55, 25}},
        {m.Button_Key, {394, 234, 59, 25}},    {m.Button_Rp, {461, 234, 57, 25}},
        {m.Bevel3, {323, 229, 201, 34}},       {m.StringGrid_O, {322, 5, 202, 173}},
        {m.TrackBar_Sel, {316, 181, 215, 24}}, {m.StaticText_SelT, {323, 207, 201, 17}},
    };
    // Places are left, top, width and height in the window. The three buttons lie inside the
    // bevel: it spans y from 229 to 262, they span 234 to 258.
    for (const auto &c : controls)
        QCOMPARE(c.widget->geometry(), c.place);

    QCOMPARE(m.Button_LFile->text(), QStringLiteral("Файл"));
    QCOMPARE(m.Button_Key->text(), QStringLiteral("Ключ"));
    QCOMPARE(m.Button_Rp->text(), QStringLiteral("Отчет"));
    QCOMPARE(m.StaticText_SelT->text(), QStringLiteral("Навигация ( Home / End / Pg / Cur ) :"));
    QCOMPARE(m.N1->text(), QStringLiteral("Данные юстировки"));

    const struct {
        QTableWidget *grid;
        int rows;
        QList<int> widths;
    } grids[] = {{m.StringGrid_D, 28, {185, 63, 184}}, {m.StringGrid_O, 10, {116, 116}}};
    // The columns are wider together than their grids: 185 + 63 + 184 = 432 in a grid of 316, and
    // 232 in one of 202. With both scroll bars off, the rest is reached by moving the selection.
    for (const auto &g : grids) {
        QCOMPARE(g.grid->rowCount(), g.rows);
        QCOMPARE(g.grid->columnCount(), g.widths.size());
        for (int c = 0; c < g.widths.size(); ++c)
            QCOMPARE(g.grid->columnWidth(c), g.widths[c]);
        for (int r = 0; r < g.rows; ++r)
            QCOMPARE(g.grid->rowHeight(r), 17);
        QCOMPARE(g.grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(g.grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(g.grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(g.grid->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(Background(*g.grid), m.palette().color(QPalette::Button));
    }

    // At start: nothing loaded, only the file and key buttons usable.
    QVERIFY(m.Button_LFile->isEnabled());
    QVERIFY(m.Button_Key->isEnabled());
    QVERIFY(!m.Button_Rp->isEnabled());
    QVERIFY(!m.TrackBar_Sel->isEnabled());
    QVERIFY(!m.N1->isEnabled());
    // The range of 0 to 20 at start says nothing about blocks: the bar is disabled, and a load
    // sets the range from the image's own count.
    QCOMPARE(m.TrackBar_Sel->maximum(), 20);
    QCOMPARE(m.TrackBar_Sel->position(), 0);
    QCOMPARE(m.TrackBar_Sel->tickPosition(), QSlider::TicksBelow);
    QCOMPARE(m.TrackBar_Sel->thumbRect().width(), 15);
    QCOMPARE(m.LastBlockIndex(), 0);
}

// Walks the ring of focus widgets from the file button and keeps those that Tab can reach, then
// compares their order.
void MainWindowTest::tabOrderFollowsTheDesign()
{
    MainWindowFixture f;
    TForm_Main &m = *f.main;
    const QList<QWidget *> expected = {m.Button_LFile, m.TrackBar_Sel, m.StringGrid_D,
                                       m.Button_Key,   m.Button_Rp,    m.StringGrid_O};
    QList<QWidget *> chain;
    // The chain is a ring, so the walk ends after six finds or on coming back to the file button,
    // whichever is first.
    for (QWidget *w = m.Button_LFile->nextInFocusChain(); chain.size() < expected.size();
         w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w;
        if (w == m.Button_LFile)
            break;
    }
    // In the designed order the walk finds the five other controls and then the file button again
    // as the sixth. Putting it in front and dropping the last entry gives a list that starts with
    // it.
    chain.prepend(m.Button_LFile);
    chain.removeLast();
    QCOMPARE(chain, expected);
}

// A QDialog closes on Escape by default. The key is sent both to a button, from where it can
// travel up to the window, and to the window itself. Visibility is the telling check, since a
// result of 0 is also what a dialog has before it is closed.
void MainWindowTest::escapeKeepsTheMainWindowOpen()
{
    MainWindowFixture f;
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main));
    QTest::keyClick(f.main->Button_LFile, Qt::Key_Escape);
    QTest::keyClick(f.main, Qt::Key_Escape);
    QVERIFY(f.main->isVisible());
    QCOMPARE(f.main->result(), 0);
}

// A real right click, through the window as the platform delivers it: a disabled control
// (the report button before a load, the track bar after a key read) swallowed it.
void MainWindowTest::rightClickAnywhereOpensTheCalibrationMenu_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::newRow("at start") << false;
    QTest::newRow("after a load") << true;
}
// Clicks a point 3 pixels inside each control and catches the menu that comes up. The two rows
// cover the report button and the track bar both disabled and enabled.
void MainWindowTest::rightClickAnywhereOpensTheCalibrationMenu()
{
    QFETCH(bool, loaded);
    MainWindowFixture f;
    if (loaded)
        f.load(KeyWithBlocks(5));
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main));
    // Makes sure that the row really has the state it is named after, as the disabled controls are
    // the hard case.
    QCOMPARE(f.main->Button_Rp->isEnabled(), loaded);
    QCOMPARE(f.main->TrackBar_Sel->isEnabled(), loaded);
    // A grid's viewport covers its cells and is what receives a click there, so the viewports are
    // listed in place of the grids.
    const QList<QWidget *> places = {f.main->StringGrid_D->viewport(),
                                     f.main->StringGrid_O->viewport(),
                                     f.main->TrackBar_Sel,
                                     f.main->StaticText_SelT,
                                     f.main->Button_Key,
                                     f.main->Button_Rp,
                                     f.main->Bevel3};
    for (QWidget *place : places) {
        QWidget *opened = nullptr;
        // Scheduled before the click, because a menu may run its own event loop and hold up the
        // lines below until it closes. Closing it also frees the mouse for the next place.
        QTimer::singleShot(0, f.main, [&] {
            opened = QApplication::activePopupWidget();
            if (opened)
                opened->close();
        });
        // Sent to the window handle, so that Qt itself picks the receiving widget as it does for a
        // real click.
        QTest::mouseClick(f.main->windowHandle(), Qt::RightButton, {},
                          place->mapTo(f.main, QPoint(3, 3)));
        // Lets the timer fire when the menu did not block the click, and before `opened`, which
        // the timer writes to, goes out of scope.
        QTest::qWait(1);
        QVERIFY2(opened == f.main->PopupMenu_Sys, place->metaObject()->className());
    }
}

// Qt's dialog made the focused or last used button the default, so Enter anywhere opened
// the key window or the file dialog.
void MainWindowTest::enterOnAGridOrTheTrackBarClicksNoButton_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("usedBefore"); // the button focused before, -1 none
    // Three targets, each with no button used before and with each of the three buttons: twelve
    // rows.
    for (const char *target : {"StringGrid_D", "StringGrid_O", "TrackBar_Sel"}) {
        QTest::addRow("%s", target) << QString::fromLatin1(target) << -1;
        for (int used = 0; used < 3; ++used)
            QTest::addRow("%s after button %d", target, used)
                << QString::fromLatin1(target) << used;
    }
}
// Gives a button the focus, moves on to the target and presses both Enter keys there. No button
// may be clicked or be the default one afterwards.
void MainWindowTest::enterOnAGridOrTheTrackBarClicksNoButton()
{
    QFETCH(QString, target);
    QFETCH(int, usedBefore);
    MainWindowFixture f;
    // Without a loaded key the report button and the track bar are disabled and could not take the
    // focus. It comes before the spies, which would otherwise count the click on the file button.
    f.load(KeyWithBlocks(5));
    QVERIFY(f.showActive());
    TForm_Main &m = *f.main;
    const QList<QPushButton *> buttons = {m.Button_LFile, m.Button_Key, m.Button_Rp};
    // A QSignalSpy cannot be copied, so the list holds shared pointers to them.
    QList<std::shared_ptr<QSignalSpy>> clicks;
    for (QPushButton *button : buttons) {
        clicks << std::make_shared<QSignalSpy>(button, &QPushButton::clicked);
    }
    if (usedBefore >= 0)
        buttons[usedBefore]->setFocus();
    // Found by object name, so the names of these widgets have to equal those of their members.
    auto *widget = m.findChild<QWidget *>(target);
    QVERIFY(widget);
    widget->setFocus();
    QCOMPARE(QApplication::focusWidget(), widget);
    const int position = m.TrackBar_Sel->position();
    // Return is the key of the main block, Enter the one of the number pad.
    QTest::keyClick(widget, Qt::Key_Return);
    QTest::keyClick(widget, Qt::Key_Enter);
    for (int i = 0; i < buttons.size(); ++i) {
        QVERIFY(!buttons[i]->isDefault());
        QCOMPARE(clicks[i]->count(), 0);
    }
    // The one request is the load at the start of the test; a second would mean that Enter had
    // opened the dialog.
    QCOMPARE(f.dialogs.openRequests.size(), std::size_t{1});
    QCOMPARE(m.TrackBar_Sel->position(), position);
    QVERIFY(m.isVisible());
}

// Tab and Shift+Tab moved from cell to cell inside the grids and wrapped around, so the
// buttons were never reached and column 2 scrolled the labels away.
void MainWindowTest::tabLeavesATextGridForTheNextControl_data()
{
    // `next` holds the button's text, or the object name for a control that is no button. The
    // values follow the designed order as a ring: Tab from the block grid, the last control, comes
    // back to the file button.
    QTest::addColumn<QString>("grid");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QString>("next");
    QTest::newRow("summary grid, Tab") << u"StringGrid_D"_s << false << u"Ключ"_s;
    QTest::newRow("summary grid, Shift+Tab") << u"StringGrid_D"_s << true << u"TrackBar_Sel"_s;
    QTest::newRow("block grid, Tab") << u"StringGrid_O"_s << false << u"Файл"_s;
    QTest::newRow("block grid, Shift+Tab") << u"StringGrid_O"_s << true << u"Отчет"_s;
}
// Starts in the first cell, so that a Tab which moved within the grid would show in the current
// column or the scroll position.
void MainWindowTest::tabLeavesATextGridForTheNextControl()
{
    QFETCH(QString, grid);
    QFETCH(bool, backward);
    QFETCH(QString, next);
    MainWindowFixture f;
    // Enables the track bar and the report button. Tab passes over disabled controls, and two of
    // the rows expect to land on these.
    f.load(KeyWithBlocks(5));
    QVERIFY(f.showActive());
    TForm_Main &m = *f.main;
    auto *table = m.findChild<QTableWidget *>(grid);
    table->setFocus();
    table->setCurrentCell(0, 0);
    QTest::keyClick(table, Qt::Key_Tab, backward ? Qt::ShiftModifier : Qt::NoModifier);
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    const auto *button = qobject_cast<QPushButton *>(focused);
    QCOMPARE(button ? button->text() : focused->objectName(), next);
    QCOMPARE(table->currentColumn(), 0);
    QCOMPARE(table->horizontalScrollBar()->value(), 0);

    // The arrows still move the selection.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->currentRow(), 1);
}

// A row is 16 pixels and its grid line: the summary grid shows 15 whole rows, the block grid
// its ten without a strip below them.
void MainWindowTest::gridsShowWholeRowsOfSixteenPixelsPlusTheirLine_data()
{
    // The heights bear this out: 15 rows of 17 pixels take 255 of the summary grid's 258, and 10
    // rows take 170 of the block grid's 173.
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("wholeRows");
    QTest::newRow("summary grid") << u"StringGrid_D"_s << 15;
    QTest::newRow("block grid") << u"StringGrid_O"_s << 10;
}
// Counts the rows whose first cell lies entirely inside the viewport. The window is shown first,
// because the viewport has its real size only after layout.
void MainWindowTest::gridsShowWholeRowsOfSixteenPixelsPlusTheirLine()
{
    QFETCH(QString, grid);
    QFETCH(int, wholeRows);
    MainWindowFixture f;
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main));
    auto *table = f.main->findChild<QTableWidget *>(grid);
    const QRect area = table->viewport()->rect();
    int whole = 0;
    for (int r = 0; r < table->rowCount(); ++r)
        whole += area.contains(table->visualItemRect(table->item(r, 0))) ? 1 : 0;
    QCOMPARE(whole, wholeRows);
    QCOMPARE(table->rowViewportPosition(1), 17);
}

// A null array stands for a missing file, an empty one for a file of no bytes; they give different
// messages. The last row keeps just the first 107 bytes and still loads, so a short file is not
// refused for its length alone.
void MainWindowTest::openFileOutcomes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("loaded");

    const ostrevik::KeyImage good = KeyWithBlocks(30);
    const QByteArray goodBytes(reinterpret_cast<const char *>(good.bytes().data()),
                               static_cast<qsizetype>(good.bytes().size()));
    QTest::newRow("missing file") << QByteArray() << QStringLiteral("Файл не удается открыть !")
                                  << false;
    QTest::newRow("empty file, padded with FF")
        << QByteArray("") << QStringLiteral("Файл не верный !") << false;
    QTest::newRow("wrong version")
        << QByteArray("\xAA\x55\x03", 3) << QStringLiteral("Файл не верный !") << false;
    QTest::newRow("key image") << goodBytes << QString() << true;
    QTest::newRow("header only, records FF") << goodBytes.left(107) << QString() << true;
}

// A file either loads and changes everything listed here, or gives one message and leaves the
// window as at start.
void MainWindowTest::openFileOutcomes()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(bool, loaded);

    MainWindowFixture f;
    // Both spies are in place before the file is picked, because they record just the signals sent
    // after their creation.
    QSignalSpy imageLoaded(&f.current, &CurrentKey::loaded);
    QSignalSpy fileOpened(f.main, &TForm_Main::fileOpened);
    f.openBytes(content);

    if (message.isEmpty()) {
        QVERIFY(f.messages.messages.empty());
    } else {
        QCOMPARE(f.messages.messages.size(), std::size_t{1});
        QCOMPARE(f.messages.messages[0].caption, QStringLiteral("Ostrevik"));
        QCOMPARE(f.messages.messages[0].text, message);
        QCOMPARE(f.messages.messages[0].icon, MessageService::Icon::None);
    }
    QCOMPARE(imageLoaded.count(), loaded ? 1 : 0);
    QCOMPARE(f.main->Button_Rp->isEnabled(), loaded);
    QCOMPARE(f.main->N1->isEnabled(), loaded);
    QCOMPARE(f.main->TrackBar_Sel->isEnabled(), loaded);
    QCOMPARE(f.main->summaryCell(0, 0).isEmpty(), !loaded);
    QCOMPARE(Background(*f.main->StringGrid_D) == QColor(Qt::white), loaded);
    QCOMPARE(Background(*f.main->StringGrid_O) == QColor(Qt::white), loaded);
    QVERIFY(f.main->Button_LFile->isEnabled());
    QVERIFY(f.main->Button_Key->isEnabled());
    // Nothing but a passed check replaces the image of the run.
    QCOMPARE(f.main->keyImage() == ostrevik::KeyImage(), !loaded);
    // The archive hears of every file that loaded, with the bytes the load took.
    QCOMPARE(fileOpened.count(), loaded ? 1 : 0);
    if (loaded) {
        QVERIFY(fileOpened.at(0).at(0).value<ostrevik::KeyImage>() == f.main->keyImage());
        // The fixture numbers its files from 1, so the first file picked is picked1.512.
        QCOMPARE(fileOpened.at(0).at(1).toString(),
                 QDir(f.folder.path()).filePath(QStringLiteral("picked1.512")));
    }
}

// No answer is queued, which counts as cancelling: there is no message, and the controls stay as
// at start. The request itself is still recorded and shows the filter and the suffix.
void MainWindowTest::openDialogAsksForKeyImages()
{
    MainWindowFixture f;
    f.main->Button_LFile->click(); // cancelled
    QCOMPARE(f.dialogs.openRequests.size(), std::size_t{1});
    QCOMPARE(f.dialogs.openRequests[0].filter, QStringLiteral("Образ Key (*.512)"));
    QCOMPARE(f.dialogs.openRequests[0].defaultSuffix, QStringLiteral("512"));
    QVERIFY(f.messages.messages.empty());
    QVERIFY(!f.main->Button_Rp->isEnabled());
    QVERIFY(!f.main->N1->isEnabled());
    QVERIFY(!f.main->TrackBar_Sel->isEnabled());
}

// Three ways to fail, at different depths: the file does not open, its content lacks the
// signature, or the signature is there with a version that is not accepted.
void MainWindowTest::refusedFileAfterAGoodOneChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("cannot be opened") << QByteArray();
    QTest::newRow("no signature") << QByteArray(65536, '\x11');
    QTest::newRow("version 5") << QByteArray("\xAA\x55\x05", 3);
}

// Brings the window into a state unlike its start, takes a snapshot, lets a file be refused and
// compares.
void MainWindowTest::refusedFileAfterAGoodOneChangesNothing()
{
    QFETCH(QByteArray, content);
    MainWindowFixture f;
    ImageBuilder good = KeyWithBlocks(40);
    // An unusual value for winch 2, so that the calibration cells of this key differ from those of
    // a plain one.
    good.calibration(2, {.tNull = 12345});
    f.load(good);
    // A load puts the thumb at 0, so a position of 17 would be lost if the refused file reset the
    // view. The Right key below then leads to block 18.
    f.main->TrackBar_Sel->setPosition(17);
    const WindowState before = WindowState::of(f);

    f.openBytes(content);
    QCOMPARE(f.messages.messages.size(), std::size_t{1});
    WindowState::of(f).compare(before);
    // The browser still decodes the good file after the refusal.
    QTest::keyClick(f.main->TrackBar_Sel, Qt::Key_Right);
    QCOMPARE(f.shownBlock(), MainWindowFixture::expectedBlock(good, 18));
}

// Compares all the cells of both grids with the texts decoded from the image, then the range of
// the track bar and the scales kept for the winches.
void MainWindowTest::gridsShowTheDecodedImage()
{
    MainWindowFixture f;
    ImageBuilder image = KeyWithBlocks(25);
    // Differing values at the header's offsets, so that a cell filled from the wrong field would
    // not match by chance.
    image.u16(9, 1207).u8(3, 14).u8(4, 5).u8(5, 9).u8(6, 41);
    image.hoursMinutes(51, 4321, 17).hoursMinutes(54, 99, 3);
    image.calibration(2, {.gNom = 3200, .krPlspst = 4});
    f.load(image);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(f.summaryColumn(c), SummaryTexts(image, c));
    QCOMPARE(f.shownBlock(), MainWindowFixture::expectedBlock(image, 0));
    for (int r = 0; r < ostrevik::kBlockRows; ++r)
        QCOMPARE(CellText(*f.main->StringGrid_O, r, 0),
                 QString::fromUtf8(ostrevik::DecodedBlock::labels()[r]));
    // Blocks are counted from 0: 25 of them give a last index of 24, which is also the end of the
    // bar's range and selection.
    QCOMPARE(f.main->LastBlockIndex(), 24);
    QCOMPARE(f.main->TrackBar_Sel->maximum(), 24);
    QCOMPARE(f.main->TrackBar_Sel->selectionStart(), 0);
    QCOMPARE(f.main->TrackBar_Sel->selectionEnd(), 24);
    // A tick for each twentieth of the last index, in whole numbers: 24 / 20 = 1.
    QCOMPARE(f.main->TrackBar_Sel->tickFrequency(), 1);
    // Index 1 is winch 2. Its percent unit is a hundredth of the nominal value set above: 3200 /
    // 100 = 32.
    QCOMPARE(f.main->winchScales()[1].ReevingRatio, 4u);
    QCOMPARE(f.main->winchScales()[1].PercentUnit, 32.0f);
}

void MainWindowTest::factorsUseTheLocaleSeparator_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("separator");
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia) << QStringLiteral(",");
    QTest::newRow("C") << QLocale::c() << QStringLiteral(".");
}

// The expected texts are built with a comma, which is then replaced by the row's separator; for
// the Russian row this changes nothing.
void MainWindowTest::factorsUseTheLocaleSeparator()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, separator);
    MainWindowFixture f;
    // Replaces the locale set by the fixture, and does so before the load that fills the cells.
    f.main->setNumberLocale(locale);
    const ImageBuilder image = KeyWithBlocks(5);
    f.load(image);
    const QStringList shown = f.summaryColumn(1);
    QStringList expected = SummaryTexts(image, 1);
    for (int row : {9, 10, 20}) {
        expected[row].replace(u',', separator);
        QCOMPARE(shown[row], expected[row]);
    }
    // Proves that the row has a separator at all; without one the comparisons above would hold for
    // any locale.
    QVERIFY(shown[9].contains(separator));
}

// The window browses the records from the ring start onward but keeps the image with its bytes in
// the order read. Slot 100 carries day 1 + 100 % 28 = 17, month 1 + 100 / 28 = 4 and the time
// 1:40, so its date in block 0 proves that the order was unrolled.
void MainWindowTest::fullRingIsBrowsedInRecordingOrderAndKeptAsRead()
{
    MainWindowFixture f;
    ImageBuilder image = KeyWithBlocks(ostrevik::kMaxRecords);
    // Records are 12 bytes long and follow the header, so this is the address of slot 100.
    image.ringStart(static_cast<std::uint16_t>(ostrevik::kHeaderSize + 12 * 100));
    f.load(image);
    QVERIFY(f.main->keyImage() == image.image());
    QCOMPARE(f.main->LastBlockIndex(), ostrevik::kMaxRecords - 1);
    QCOMPARE(f.main->TrackBar_Sel->tickFrequency(), (ostrevik::kMaxRecords - 1) / 20);
    // Record 0 is the one recorded at the ring start, slot 100.
    QCOMPARE(f.main->blockCell(1), QStringLiteral("17-04 01:40:00"));
    QCOMPARE(f.shownBlock(), MainWindowFixture::expectedBlock(image, 0));
    QTest::keyClick(f.main->TrackBar_Sel, Qt::Key_End);
    QCOMPARE(f.shownBlock(), MainWindowFixture::expectedBlock(image, ostrevik::kMaxRecords - 1));
}

// A key without blocks is a valid load: the summary, the report and the calibration menu work, and
// just the browsing is off.
void MainWindowTest::emptyRecordAreaDecodesNothing()
{
    MainWindowFixture f;
    f.load(KeyWithBlocks(60));
    // Gives the bar a range and a position first, so that the zeros checked below come from the
    // second load and not from the start state.
    f.main->TrackBar_Sel->setPosition(33);
    f.load(KeyWithBlocks(0));
    // A count of 0 gives a last index of -1, which stands for no block. The bar cannot take that
    // as its maximum, so its range is 0 to 0.
    QCOMPARE(f.main->LastBlockIndex(), -1);
    QVERIFY(!f.main->TrackBar_Sel->isEnabled());
    QCOMPARE(f.main->TrackBar_Sel->minimum(), 0);
    QCOMPARE(f.main->TrackBar_Sel->maximum(), 0);
    QCOMPARE(f.main->TrackBar_Sel->position(), 0);
    QCOMPARE(f.shownBlock(), QStringList(QList<QString>(ostrevik::kBlockRows)));
    QVERIFY(f.messages.messages.empty());
    QVERIFY(f.main->Button_Rp->isEnabled());
    QVERIFY(f.main->N1->isEnabled());
    // This cell shows the block count, filled up with zeros to four digits.
    QCOMPARE(f.main->summaryCell(2, 1), QStringLiteral("0000"));
}

// One block and none both give the bar a range of 0 to 0; what tells them apart is that the bar is
// enabled here and the last index is 0 and not -1.
void MainWindowTest::singleBlockImage()
{
    MainWindowFixture f;
    const ImageBuilder image = KeyWithBlocks(1);
    f.load(image);
    QCOMPARE(f.main->LastBlockIndex(), 0);
    QCOMPARE(f.main->TrackBar_Sel->maximum(), 0);
    QCOMPARE(f.main->TrackBar_Sel->tickFrequency(), 0);
    QVERIFY(f.main->TrackBar_Sel->isEnabled());
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Right, Qt::Key_Left}) {
        // The thumb has nowhere to go, so the text alone shows whether the key press had the block
        // drawn again.
        SetCellText(*f.main->StringGrid_O, 0, 1, QStringLiteral("stale"));
        QTest::keyPress(f.main->TrackBar_Sel, key);
        QCOMPARE(f.shownBlock(), MainWindowFixture::expectedBlock(image, 0));
    }
}

// The image claims 60000 blocks and fills 20 slots. The summary shows the count as stored, while
// browsing stops at the last slot that the record area can hold.
void MainWindowTest::countAboveTheRecordAreaIsBounded()
{
    MainWindowFixture f;
    const ImageBuilder image = KeyWithBlocks(60000, 20);
    f.load(image);
    QCOMPARE(f.main->summaryCell(2, 1), QStringLiteral("60000"));
    QCOMPARE(f.main->LastBlockIndex(), ostrevik::kMaxRecords - 1);
    QTest::keyClick(f.main->TrackBar_Sel, Qt::Key_End);
    QCOMPARE(f.main->TrackBar_Sel->position(), ostrevik::kMaxRecords - 1);
    QCOMPARE(f.main->blockCell(0), QStringLiteral("5451"));
}

// The new image has 30 blocks, so the range becomes 0 to 29. A thumb at 45 is pushed inside by the
// new range itself, and that move must not bring up block 29, which belongs to winch 2 and would
// decode.
void MainWindowTest::undecodableFirstBlockStillCompletesTheLoad_data()
{
    QTest::addColumn<int>("thumb");
    QTest::newRow("thumb within the new range") << 10;
    QTest::newRow("thumb beyond it") << 45;
}

// An error while decoding the first block is reported once, and the load still runs to its end:
// range, buttons, summary and signal are as after any other load.
void MainWindowTest::undecodableFirstBlockStillCompletesTheLoad()
{
    QFETCH(int, thumb);
    MainWindowFixture f;
    f.load(KeyWithBlocks(50));
    f.main->TrackBar_Sel->setPosition(thumb);
    // Winch 1 (the even blocks) has no nominal capacity; winch 2 decodes.
    ImageBuilder image = KeyWithBlocks(30);
    image.calibration(1, {.gNom = 0});
    // Created after the first load, so the single signal counted below belongs to the second
    // image.
    QSignalSpy imageLoaded(&f.current, &CurrentKey::loaded);
    f.load(image);

    QCOMPARE(f.messages.messages.size(), std::size_t{1});
    QCOMPARE(f.messages.messages[0].caption, QStringLiteral("Ostrevik"));
    // Block 0 carries the zero point as its load: 0 ÷ 0.
    QCOMPARE(f.messages.messages[0].text, QStringLiteral("Invalid floating point operation."));
    QCOMPARE(f.messages.messages[0].icon, MessageService::Icon::Stop);
    QCOMPARE(f.summaryColumn(1), SummaryTexts(image, 1));
    // Block 0 stands under the thumb without texts; no other block is decoded instead.
    QCOMPARE(f.shownBlock(), QStringList(QList<QString>(ostrevik::kBlockRows)));
    QCOMPARE(CellText(*f.main->StringGrid_O, 0, 0), QStringLiteral("Блок:"));
    QCOMPARE(f.main->TrackBar_Sel->maximum(), 29);
    QCOMPARE(f.main->TrackBar_Sel->position(), 0);
    QVERIFY(f.main->TrackBar_Sel->isEnabled());
    QVERIFY(f.main->Button_Rp->isEnabled());
    QVERIFY(f.main->N1->isEnabled());
    QCOMPARE(imageLoaded.count(), 1);
    QCOMPARE(Background(*f.main->StringGrid_O), QColor(Qt::white));
}

// From 12 the thumb has to move to 0, and that move must not decode a block; from 0 there is no
// move at all.
void MainWindowTest::clearViewEmptiesValuesWithoutDecoding_data()
{
    QTest::addColumn<int>("thumb");
    QTest::newRow("thumb at 0") << 0;
    QTest::newRow("thumb elsewhere") << 12;
}

// After a key read the window shows labels without values, although it already holds the new
// image.
void MainWindowTest::clearViewEmptiesValuesWithoutDecoding()
{
    QFETCH(int, thumb);
    MainWindowFixture f;
    f.load(KeyWithBlocks(40));
    f.main->TrackBar_Sel->setPosition(thumb);
    const QStringList labels = f.summaryColumn(0);

    // A read key whose winch 1 cannot be decoded with anything.
    ImageBuilder read = KeyWithBlocks(40);
    // With both values at 0, decoding a block of winch 1 would bring up an error box, so the empty
    // message list shows that none was decoded.
    read.calibration(1, {.gTwo = 0, .gNom = 0});
    f.current.clear(read, ostrevik::KeySource::device("COM1"));

    QVERIFY(f.messages.messages.empty());
    QCOMPARE(f.summaryColumn(0), labels);
    QCOMPARE(f.summaryColumn(1), QStringList(QList<QString>(ostrevik::kSummaryRows)));
    QCOMPARE(f.summaryColumn(2), QStringList(QList<QString>(ostrevik::kSummaryRows)));
    QCOMPARE(f.shownBlock(), QStringList(QList<QString>(ostrevik::kBlockRows)));
    QCOMPARE(CellText(*f.main->StringGrid_O, 0, 0), QStringLiteral("Блок:"));
    QCOMPARE(f.main->TrackBar_Sel->position(), 0);
    // The report and the browsing are off after a read, while the calibration menu is on. The last
    // index is already that of the new image: 40 blocks, 39.
    QVERIFY(!f.main->TrackBar_Sel->isEnabled());
    QVERIFY(!f.main->Button_Rp->isEnabled());
    QVERIFY(f.main->N1->isEnabled());
    QCOMPARE(Background(*f.main->StringGrid_D), QColor(Qt::white));
    QCOMPARE(f.main->LastBlockIndex(), 39);
    QVERIFY(f.main->keyImage() == read.image());
}

// Unlike a file, an image set by a key read is taken in its own order, without unrolling. Block 3
// is slot 3, dated the 4th of month 1; unrolled from the ring start it would be slot 303, dated
// the 24th of month 11.
void MainWindowTest::keyImageSetByAKeyReadIsDecodedAsItStands()
{
    MainWindowFixture f;
    ImageBuilder ring = KeyWithBlocks(ostrevik::kMaxRecords);
    ring.ringStart(static_cast<std::uint16_t>(ostrevik::kHeaderSize + 12 * 300));
    f.load(ring);
    // The read key is a full ring too: its record 0 must not come from the old ring start
    // applied twice, nor from the old file.
    f.current.clear(ring, ostrevik::KeySource::device("COM1"));
    // The read left the bar without a move to make, so the test sets a range and moves the thumb
    // itself to have a block decoded.
    f.main->TrackBar_Sel->setRangeMaximum(10);
    f.main->TrackBar_Sel->setPosition(3);
    const auto asRead = ostrevik::DecodeBlock(ring, ostrevik::DeriveWinchScales(ring), 3);
    QCOMPARE(f.main->blockCell(1), QString::fromStdString(asRead.texts[1]));
    QVERIFY(f.main->keyImage() == ring.image());
}

// With the scroll bars off, keys and the wheel are the ways to the 13 rows below the 15 visible
// ones and to the last column.
void MainWindowTest::summaryGridReachesEveryRowByKeyboardAndWheel()
{
    MainWindowFixture f;
    f.load(KeyWithBlocks(5));
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main));
    QTableWidget &grid = *f.main->StringGrid_D;
    const QRect area = grid.viewport()->rect();
    const auto fullyVisible = [&](int row, int column) {
        return area.contains(grid.visualItemRect(grid.item(row, column)));
    };
    // Both parts are out of sight at first; otherwise the checks after the moves would prove
    // nothing.
    QVERIFY(!fullyVisible(27, 0));
    QVERIFY(!fullyVisible(0, 2));

    grid.setFocus();
    grid.setCurrentCell(0, 0);
    // From row 0, 27 presses reach row 27, the last of 28.
    for (int i = 0; i < 27; ++i)
        QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(grid.currentRow(), 27);
    QVERIFY(fullyVisible(27, 0));
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Right);
    QVERIFY(fullyVisible(27, 2));

    // Goes back to the first cell and the top, so that the wheel starts from a view in which the
    // last row is hidden.
    grid.setCurrentCell(0, 0);
    grid.scrollToTop();
    QVERIFY(!fullyVisible(27, 0));
    // An angle of -120 is one notch towards the user. Ten notches have to cover 13 rows, so one
    // row for each notch would not be enough.
    for (int i = 0; i < 10; ++i) {
        QWheelEvent wheel(QPointF(10, 10), grid.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &wheel);
    }
    QVERIFY(fullyVisible(27, 0));
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
