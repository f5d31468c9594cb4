// The key read of the Windows build under wine through COM1, which wine maps to the
// machine's first serial port, /dev/ttyS0, with no device on it. Qt's opening of the port
// waits for the line's events without an event handle, which wine's driver serves by
// waiting until a byte arrives: here never. The window must go on (a timer of its thread
// keeps firing) and the read end with "Нет связи с УСИ !".
#include "KeyWindowFixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class WineSerialTest : public QObject
{
    Q_OBJECT

private slots:
    void readOfAPortWithoutADeviceEnds()
    {
        KeyWindowFixture f;
        const ostrevik::KeyImage earlier = PatternedKey(3, 1);
        f.load(earlier);
        QCOMPARE(f.key.CommPort1->deviceName(1), u"COM1"_s);
        QTimer timer;
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, &timer,
                [&] { longest = std::max(longest, sinceTick.restart()); });
        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        timer.start();

        f.read();

        const qint64 took = clock.elapsed();
        longest = std::max(longest, sinceTick.elapsed());
        qInfo("read ended after %lld ms, the window's timer waited %lld ms at most", took, longest);
        if (!f.messages.messages.empty() &&
            f.messages.messages.front().caption == u"COM port error")
            QSKIP("COM1 cannot be opened here: its device is missing or not accessible");
        QCOMPARE(f.failureShown(), u"Нет связи с УСИ !"_s);
        QVERIFY(f.main.keyImage() == earlier);
        QVERIFY(f.portClosedAndIdle());
        QVERIFY2(took < 8000, qPrintable(u"%1 ms"_s.arg(took)));
        QVERIFY2(longest < 500, qPrintable(u"%1 ms"_s.arg(longest)));
    }
};

QTEST_MAIN(WineSerialTest)
#include "WineSerialTest.moc"
