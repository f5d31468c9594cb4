// The key read when a driver call of the serial port never returns, made so by PortHangShim
// preloaded into the test: the window goes on (a timer of its thread keeps firing), the read
// ends with its message, and the next read, on a port with a working line, succeeds.
#include "KeyWindowFixture.h"
#include "UsiSimulator.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <ctime>
#include <dlfcn.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using ostrevik::KeyImage;

namespace
{

double ThreadCpuSeconds()
{
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

// The longest time between two timeouts of a short timer of this thread, from its start.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
            ++m_ticks;
        });
        m_clock.start();
        m_timer.start();
    }
    qint64 longest() const { return std::max(m_longest, m_clock.elapsed()); }
    int ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    int m_ticks = 0;
};

} // namespace

class WedgedPortTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(dlsym(RTLD_DEFAULT, "ostrevik_port_hang_shim") != nullptr,
                 "run with PortHangShim preloaded (ctest does)");
    }

    void readEndsWhileTheWindowGoesOn_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("text"); // empty: the key is read
        const QString noLink = u"Нет связи с УСИ !"_s;
        QTest::newRow("opening never returns") << u"open"_s << noLink;
        QTest::newRow("clearing the input never returns") << u"tcflush"_s << noLink;
        QTest::newRow("writing never returns") << u"write"_s << noLink;
        QTest::newRow("closing never returns") << u"close"_s << QString();
    }
    void readEndsWhileTheWindowGoesOn()
    {
        QFETCH(QString, call);
        QFETCH(QString, text);
        KeyWindowFixture f;
        const KeyImage earlier = PatternedKey(3, 1);
        const KeyImage key = PatternedKey(100, 2);
        f.load(earlier);
        // Kept to the end: a stuck call holds the device's lock file, and a pseudo-terminal
        // given back would be handed to a later case.
        const UsiSimulator &wedged = *m_wedged.emplace_back(std::make_unique<UsiSimulator>(key));
        QVERIFY(!wedged.device().isEmpty());
        f.pointAt(wedged.device());

        qputenv("OSTREVIK_HANG_DEVICE", wedged.device().toLocal8Bit());
        qputenv("OSTREVIK_HANG_CALL", call.toLatin1());
        const StallMeter stalls;
        QElapsedTimer clock;
        clock.start();
        const double cpu = ThreadCpuSeconds();
        f.read();
        const qint64 took = clock.elapsed();
        const double share = (ThreadCpuSeconds() - cpu) / (static_cast<double>(took) / 1000.0);
        // A later simulator may be given the same pseudo-terminal.
        qunsetenv("OSTREVIK_HANG_DEVICE");
        qunsetenv("OSTREVIK_HANG_CALL");
        qInfo("read ended after %lld ms, the window's thread used %.1f %% of a core, its timer "
              "waited %lld ms at most",
              took, share * 100, stalls.longest());

        if (text.isEmpty()) {
            QVERIFY(f.messages.messages.empty());
            QVERIFY(f.main.keyImage() == AsRead(key, 11));
        } else {
            QCOMPARE(f.failureShown(), text);
            QVERIFY(f.main.keyImage() == earlier);
            QVERIFY(f.positions.isEmpty());
        }
        QVERIFY(f.portClosedAndIdle());
        // The fault took minutes with the window frozen all along.
        QVERIFY2(took < 8000, qPrintable(u"%1 ms"_s.arg(took)));
        QVERIFY2(stalls.longest() < 500, qPrintable(u"%1 ms"_s.arg(stalls.longest())));
        QVERIFY(stalls.ticks() >= took / 100);
        QVERIFY2(share < 0.10, qPrintable(u"%1 %"_s.arg(share * 100)));

        UsiSimulator working(key);
        f.pointAt(working.device());
        // The new worker's line hands over what arrives before its input is first cleared.
        TCommPort &port = *f.key.CommPort1;
        QSignalSpy received(&port, &ReaderPort::OnDataReceived);
        port.SetOpen(true);
        port.PutChar(0x00);
        // The reply may already be in when the write has been waited for.
        QVERIFY(!received.isEmpty() || received.wait(2000));
        QCOMPARE(port.GetChar(), std::uint8_t{0x01});
        port.SetOpen(false);
        f.messages.messages.clear();
        f.read();
        QVERIFY(f.messages.messages.empty());
        QVERIFY(f.main.keyImage() == AsRead(key, 11));
        QVERIFY(f.portClosedAndIdle());
    }

    // Each request's reply is given its full wait from the moment the request is written:
    // five writes of the first page's request taking 300 ms each ran the wait out before
    // the device had the request, and a reply that came late for one read landed in the next.
    void slowWritesLeaveTheDeviceItsWholeWait()
    {
        KeyWindowFixture f;
        const KeyImage key = PatternedKey(100, 2);
        UsiSimulator sim(key);
        QVERIFY(!sim.device().isEmpty());
        f.pointAt(sim.device());
        qputenv("OSTREVIK_HANG_DEVICE", sim.device().toLocal8Bit());
        qputenv("OSTREVIK_SLOW_WRITE_MS", "300");
        f.read();
        qunsetenv("OSTREVIK_HANG_DEVICE");
        qunsetenv("OSTREVIK_SLOW_WRITE_MS");

        QVERIFY2(f.messages.messages.empty(), qPrintable(f.failureShown()));
        QVERIFY(f.main.keyImage() == AsRead(key, 11));
        QVERIFY(f.portClosedAndIdle());
    }

private:
    std::vector<std::unique_ptr<UsiSimulator>> m_wedged;
};

QTEST_MAIN(WedgedPortTest)
#include "WedgedPortTest.moc"
