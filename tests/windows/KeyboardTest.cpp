// The keys every window shares: Enter and Return press the button with the focus and nothing
// else, Shift+F10 opens the context menu the Menu key opens, Esc closes a window.
#include "ImageBuilder.h"
#include "ImageFiles.h"
#include "ProgramFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace
{

// What a key brought up: the first modal window (other than the window the key was pressed
// in) and the first popup menu seen while it was handled, each closed at once so that the
// key's handler returns. Only compared, never used: a closed menu may be gone.
struct Seen {
    const QWidget *modal = nullptr;
    const QWidget *popup = nullptr;
    // Copied while the menu is open, since the popup pointer may not be followed later.
    QString popupFirstItem;
    std::size_t openRequests = 0;
    std::size_t saveRequests = 0;
};

// The table is built before any program exists, so a row holds functions that find its window and
// control in the program of its own run.
struct KeyCase {
    const char *name;
    // The window shown and the control given the focus.
    std::function<QWidget &(OstrevikProgram &)> window;
    std::function<QWidget &(OstrevikProgram &)> control;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<void(OstrevikProgram &, const Seen &)> check;
};

QWidget &Main(OstrevikProgram &p)
{
    return p.Form_Main;
}
QWidget &Report(OstrevikProgram &p)
{
    return p.Form_Report;
}

// Fits only rows that press their key in the main window, because it also requires that window to
// be still visible. That last check is what the Esc row depends on.
void NothingOpened(OstrevikProgram &p, const Seen &seen)
{
    QVERIFY(!seen.modal);
    QVERIFY(!seen.popup);
    QCOMPARE(seen.openRequests + seen.saveRequests, std::size_t{0});
    QVERIFY(p.Form_Main.isVisible());
}

const KeyCase kCases[] = {
    {"Enter on Ключ opens the key window", Main,
     [](OstrevikProgram &p) -> QWidget & { return *p.Form_Main.Button_Key; }, Qt::Key_Return,
     Qt::NoModifier,
     [](OstrevikProgram &p, const Seen &seen) { QCOMPARE(seen.modal, &p.Form_Key); }},
    {"Space on Ключ does as before", Main,
     [](OstrevikProgram &p) -> QWidget & { return *p.Form_Main.Button_Key; }, Qt::Key_Space,
     Qt::NoModifier,
     [](OstrevikProgram &p, const Seen &seen) { QCOMPARE(seen.modal, &p.Form_Key); }},
    {"keypad Enter on Файл asks for a file", Main,
     [](OstrevikProgram &p) -> QWidget & { return *p.Form_Main.Button_LFile; }, Qt::Key_Enter,
     Qt::KeypadModifier,
     [](OstrevikProgram &, const Seen &seen) { QCOMPARE(seen.openRequests, std::size_t{1}); }},
    {"Shift+Enter on Файл is no click", Main,
     [](OstrevikProgram &p) -> QWidget & { return *p.Form_Main.Button_LFile; }, Qt::Key_Return,
     Qt::ShiftModifier, NothingOpened},
    {"Return on Сформировать отчет 1 saves report 1", Report,
     [](OstrevikProgram &p) -> QWidget & { return *p.Form_Report.Button_Go1; }, Qt::Key_Return,
     Qt::NoModifier,
     [](OstrevikProgram &, const Seen &seen) { QCOMPARE(seen.saveRequests, std::size_t{1}); }},
    {"Enter on the summary grid opens nothing", Main,
     [](OstrevikProgram &p) -> QWidget & { return *p.Form_Main.StringGrid_D; }, Qt::Key_Return,
     Qt::NoModifier, NothingOpened},
    {"Enter in the report's name field presses no button", Report,
     [](OstrevikProgram &p) -> QWidget & { return *p.Form_Report.Edit_fio; }, Qt::Key_Return,
     Qt::NoModifier,
     [](OstrevikProgram &p, const Seen &seen) {
         QVERIFY(!seen.modal);
         // A pressed report button would show up here: the row for "Сформировать отчет 1" expects
         // exactly one save request.
         QCOMPARE(seen.saveRequests, std::size_t{0});
         QVERIFY(p.Form_Report.isVisible());
     }},
    {"Shift+F10 on the grid opens the main window's menu", Main,
     [](OstrevikProgram &p) -> QWidget & { return *p.Form_Main.StringGrid_D; }, Qt::Key_F10,
     Qt::ShiftModifier,
     [](OstrevikProgram &p, const Seen &seen) { QCOMPARE(seen.popup, p.Form_Main.PopupMenu_Sys); }},
    {"Shift+F10 on a button opens the report window's menu", Report,
     [](OstrevikProgram &p) -> QWidget & { return *p.Form_Report.Button_Go1; }, Qt::Key_F10,
     Qt::ShiftModifier,
     [](OstrevikProgram &p, const Seen &seen) {
         QCOMPARE(seen.popup, p.Form_Report.PopupMenu_Rprt);
     }},
    {"Shift+F10 in an edit opens the edit's own menu", Report,
     [](OstrevikProgram &p) -> QWidget & { return *p.Form_Report.Edit_fio; }, Qt::Key_F10,
     Qt::ShiftModifier,
     [](OstrevikProgram &p, const Seen &seen) {
         // The edit's own menu has no member to compare with, so it is known by what can be seen:
         // a popup came up, it is not the window's menu, and its first item has a text.
         QVERIFY(seen.popup);
         QVERIFY(seen.popup != p.Form_Report.PopupMenu_Rprt);
         QVERIFY(!seen.popupFirstItem.isEmpty());
     }},
    {"F10 alone opens no menu", Main,
     [](OstrevikProgram &p) -> QWidget & { return *p.Form_Main.StringGrid_D; }, Qt::Key_F10,
     Qt::NoModifier, NothingOpened},
    {"Esc closes Графики", [](OstrevikProgram &p) -> QWidget & { return p.chartWindow; },
     [](OstrevikProgram &p) -> QWidget & { return *p.chartWindow.tabs->tabBar(); }, Qt::Key_Escape,
     Qt::NoModifier, [](OstrevikProgram &p, const Seen &) { QVERIFY(!p.chartWindow.isVisible()); }},
    {"Esc closes Ресурс", [](OstrevikProgram &p) -> QWidget & { return p.lifeWindow; },
     [](OstrevikProgram &p) -> QWidget & { return p.lifeWindow; }, Qt::Key_Escape, Qt::NoModifier,
     [](OstrevikProgram &p, const Seen &) { QVERIFY(!p.lifeWindow.isVisible()); }},
    {"Esc leaves the main window open", Main,
     [](OstrevikProgram &p) -> QWidget & { return *p.Form_Main.StringGrid_D; }, Qt::Key_Escape,
     Qt::NoModifier, NothingOpened},
};

} // namespace

class KeyboardTest : public QObject
{
    Q_OBJECT
private slots:
    void keysOfEveryWindow_data();
    void keysOfEveryWindow();

private:
    // Shared by all rows; the row number in the file name (key0.512, key1.512) keeps their images
    // apart.
    QTemporaryDir m_folder;
};

void KeyboardTest::keysOfEveryWindow_data()
{
    // A row carries only its place in kCases, so the functions of a KeyCase need not pass through
    // the test data.
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < std::size(kCases); ++i)
        QTest::newRow(kCases[i].name) << static_cast<int>(i);
}

void KeyboardTest::keysOfEveryWindow()
{
    QFETCH(int, index);
    const KeyCase &c = kCases[index];
#ifdef Q_OS_WIN
    // Skips the three Shift+F10 rows before any window is made; the row with F10 alone still runs.
    if (c.key == Qt::Key_F10 && c.modifiers == Qt::ShiftModifier)
        QSKIP("Windows itself makes Shift+F10 the menu key, which no platform without a screen "
              "does");
#endif
    // A new program for each row: windows closed and requests counted in one row leave nothing
    // behind for the next.
    ProgramFixture f;
    OstrevikProgram &program = f.program;
    program.show();
    QVERIFY(QTest::qWaitForWindowExposed(&program.Form_Main));
    ostrevik::testing::ImageBuilder key;
    key.blockCount(3);
    // The answer is queued before the click, because the click on Файл asks for the file at once.
    f.dialogs.openAnswers.push_back(
        WriteImageFile(QDir(m_folder.path()), u"key%1.512"_s.arg(index), key.image()));
    program.Form_Main.Button_LFile->click();
    QVERIFY(f.messages.messages.empty());
    // Loading the key was itself a request to open a file. Without this the keypad Enter row would
    // count two requests instead of one.
    f.dialogs.openRequests.clear();

    // The chart and life windows are opened by their own calls; the others are just shown, which
    // changes nothing for the main window, visible already.
    QWidget &window = c.window(program);
    if (&window == &program.chartWindow)
        program.chartWindow.open();
    else if (&window == &program.lifeWindow)
        program.lifeWindow.showCurrentKey();
    else
        window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Qt reports a focus widget only in the active window, so the window is activated before the
    // control gets the focus and before the key is sent.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget &control = c.control(program);
    control.setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), &control);

    Seen seen;
    // A modal window or menu may run its own event loop inside keyClick(), which then does not
    // return until it is closed. Timers still fire in that loop, so this one can note the window
    // and close it from within.
    QTimer watch;
    watch.setInterval(5);
    // The lambda holds references to locals. The timer is declared after them and so is destroyed
    // first, and it is stopped before the checks.
    connect(&watch, &QTimer::timeout, [&] {
        // Popups are looked for first, so a menu open over a modal window is closed before that
        // window is.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            seen.popup = popup;
            // A popup need not be a QMenu, and constFirst() must not be called on an empty list.
            if (const auto *menu = qobject_cast<QMenu *>(popup); menu && !menu->actions().empty())
                seen.popupFirstItem = menu->actions().constFirst()->text();
            popup->close();
        } else if (QWidget *modal = QApplication::activeModalWidget();
                   modal && modal != &window && !seen.modal) {
            // The window under test is passed over, as it may be modal itself and closing it here
            // would spoil the check that it stayed open.
            seen.modal = modal;
            modal->close();
        }
    });
    watch.start();
    QTest::keyClick(&control, c.key, c.modifiers);
    // A window opened as the key was let go is seen too.
    QTest::qWait(50);
    // Stopped before the check, so that seen no longer changes and no window is closed while it is
    // compared.
    watch.stop();
    // Counted after the wait, so a request made as the key was let go is included.
    seen.openRequests = f.dialogs.openRequests.size();
    seen.saveRequests = f.dialogs.saveRequests.size();
    // A failed QCOMPARE or QVERIFY returns only from the check function, not from this slot, so
    // the check comes last and nothing runs on after a failure.
    c.check(program, seen);
}

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
