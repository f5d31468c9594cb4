/*
 * Tests how errors and notices reach the user and where a secondary window opens. A fake message
 * service records each message instead of showing a box, so the tests can count messages and read
 * caption, text and icon. Errors reach it through ErrorDisplay, either by a direct run or by a
 * handler joined with GuardedConnect. The placement test uses real widgets and waits until they
 * are exposed.
 */
#include "FakeMessageService.h"

#include "AppMessages.h"
#include "ErrorDisplay.h"
#include "GuardedConnect.h"
#include "Placement.h"

#include "FloatingPointError.h"

#include <QAction>
#include <QTest>
#include <QWidget>

#include <stdexcept>

// Qt Test finds the private slots by name and runs a test once for each row its _data slot adds.
class ErrorDisplayTest : public QObject
{
    Q_OBJECT
private slots:
    void errorTextEndsInAFullStop_data();
    void errorTextEndsInAFullStop();
    void messagesHaveTheApplicationCaption();
    void escapingErrorEndsTheHandlerAndIsShown();
    void guardedHandlerFailsAloneAndTakesTheSignalsArguments();
    void placedBelowWithRightEdgesAligned_data();
    void placedBelowWithRightEdgesAligned();
};

void ErrorDisplayTest::errorTextEndsInAFullStop_data()
{
    // Column names and types have to agree with the QFETCH lines of the test.
    QTest::addColumn<QByteArray>("what");
    QTest::addColumn<QString>("text");
    QTest::newRow("no full stop") << QByteArray("Floating point division by zero")
                                  << QStringLiteral("Floating point division by zero.");
    QTest::newRow("has one") << QByteArray("Cannot create file.")
                             << QStringLiteral("Cannot create file.");
    QTest::newRow("UTF-8") << QByteArray("Ошибка записи") << QStringLiteral("Ошибка записи.");
    // An empty error text still gets its full stop, so the result is never empty.
    QTest::newRow("empty") << QByteArray("") << QStringLiteral(".");
}

void ErrorDisplayTest::errorTextEndsInAFullStop()
{
    QFETCH(QByteArray, what);
    QFETCH(QString, text);
    QCOMPARE(ErrorText(std::runtime_error(what.toStdString())), text);
}

void ErrorDisplayTest::messagesHaveTheApplicationCaption()
{
    FakeMessageService messages;
    ShowMessage(messages, QStringLiteral("Файл не верный !"));
    QCOMPARE(messages.messages.size(), std::size_t{1});
    QCOMPARE(messages.messages[0].caption, QStringLiteral("Ostrevik"));
    QCOMPARE(messages.messages[0].text, QStringLiteral("Файл не верный !"));
    // A plain message has no icon, whereas the errors below carry the Stop icon.
    QCOMPARE(messages.messages[0].icon, MessageService::Icon::None);
}

void ErrorDisplayTest::escapingErrorEndsTheHandlerAndIsShown()
{
    FakeMessageService messages;
    const ErrorDisplay errors(messages);
    int steps = 0;
    errors.run([&] {
        ++steps;
        // Zero by zero is an invalid operation, not a division by zero, hence the text expected
        // below. The throw skips the second increment, so steps stays at 1.
        ostrevik::CheckedDivide(0.0L, 0.0L);
        ++steps;
    });
    QCOMPARE(steps, 1);
    QCOMPARE(messages.messages.size(), std::size_t{1});
    QCOMPARE(messages.messages[0].caption, QStringLiteral("Ostrevik"));
    QCOMPARE(messages.messages[0].text, QStringLiteral("Invalid floating point operation."));
    QCOMPARE(messages.messages[0].icon, MessageService::Icon::Stop);

    // The same display goes on working after an error, and a handler that succeeds adds no
    // message.
    errors.run([&] { ++steps; });
    QCOMPARE(steps, 2);
    QCOMPARE(messages.messages.size(), std::size_t{1});
}

void ErrorDisplayTest::guardedHandlerFailsAloneAndTakesTheSignalsArguments()
{
    FakeMessageService messages;
    const ErrorDisplay errors(messages);
    QAction action;
    // A checkable action flips at each trigger, so the signal carries true first and false next.
    action.setCheckable(true);
    QStringList ran;
    // This handler takes no argument although the signal has one; the next handler takes it.
    GuardedConnect(&action, &QAction::triggered, &action, errors, [&] {
        ran << QStringLiteral("failing");
        throw std::runtime_error("Cannot create file");
    });
    // Connected second, so it runs after the failing handler; the order expected in ran rests on
    // this.
    GuardedConnect(&action, &QAction::triggered, &action, errors,
                   [&](bool checked) { ran << (checked ? u"checked"_qs : u"unchecked"_qs); });
    action.trigger();
    action.trigger();
    // Each failure is shown once; the next handler of the signal runs all the same.
    QCOMPARE(ran, (QStringList{u"failing"_qs, u"checked"_qs, u"failing"_qs, u"unchecked"_qs}));
    QCOMPARE(messages.messages.size(), std::size_t{2});
    QCOMPARE(messages.messages[1].text, QStringLiteral("Cannot create file."));
    QCOMPARE(messages.messages[1].icon, MessageService::Icon::Stop);
    // A receiver gone takes its connection along.
    {
        // The receiver dies at the end of the block, before the third trigger.
        QObject receiver;
        GuardedConnect(&action, &QAction::triggered, &receiver, errors,
                       [&] { ran << QStringLiteral("gone"); });
    }
    action.trigger();
    QVERIFY(!ran.contains(QStringLiteral("gone")));
}

void ErrorDisplayTest::placedBelowWithRightEdgesAligned_data()
{
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QSize>("window");
    // If the frames had no width, the main window would end at row 383 and column 720. The second
    // window would then start at row 384 and, being 206 wide, at column 515.
    QTest::newRow("designed place") << QRect(195, 119, 526, 265) << QSize(206, 156);
    QTest::newRow("moved") << QRect(10, 20, 526, 265) << QSize(300, 100);
}

void ErrorDisplayTest::placedBelowWithRightEdgesAligned()
{
    QFETCH(QRect, main);
    QFETCH(QSize, window);
    QWidget mainWindow;
    mainWindow.setGeometry(main);
    mainWindow.show();
    // The frame's size is reliable only once the window system has shown the window.
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    QWidget secondary;
    secondary.resize(window);
    // Placed before it has a frame of its own, as every window is when it first opens.
    PlaceWindow(secondary, mainWindow, WindowPlace::Below);
    secondary.show();
    QVERIFY(QTest::qWaitForWindowExposed(&secondary));
    const QRect below = mainWindow.frameGeometry();
    const QRect placed = secondary.frameGeometry();
    // QRect's bottom is the last row inside the rectangle, so one more is the first free row.
    QCOMPARE(placed.top(), below.bottom() + 1);
    QCOMPARE(placed.right(), below.right());
    // Placing moves the window and leaves its size alone.
    QCOMPARE(secondary.size(), window);
}

QTEST_MAIN(ErrorDisplayTest)
#include "ErrorDisplayTest.moc"
