// Every fault the simulated reading device offers, at the probe, the first page, a middle
// page and the last page of a key read over a real pseudo-terminal, and the device killed
// while each of those replies is due. Every read must end with its message, the port
// closed, the image as the failure rules leave it (a failed read changes nothing: it reads
// into a copy), the process idle afterwards, and the next read good.
#include "KeyWindowFixture.h"
#include "UsiSimulator.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <memory>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using ostrevik::KeyImage;

namespace
{

// 100 records: the first page and ten more.
constexpr int kBlocks = 100;
constexpr int kPages = 11;

enum class Outcome { Read, NoLink, NotInserted, LinkError, NotIdentified };

QString TextOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Read:
        return {};
    case Outcome::NoLink:
        return u"Нет связи с УСИ !"_s;
    case Outcome::NotInserted:
        return u"Ключ не вставлен в УСИ !"_s;
    case Outcome::LinkError:
        return u"Ошибка связи с УСИ !"_s;
    case Outcome::NotIdentified:
        return u"Ключ не идентифицирован !"_s;
    }
    return {};
}

// One kind of misbehaviour, with its argument for a one-byte reply (the probe) and for a
// page, and what it must come to at each point of the read.
struct FaultKind {
    const char *name;
    const char *atProbe;
    const char *atPage;
    Outcome probe;
    Outcome first;
    Outcome page;
    // The device is gone afterwards: the simulator ended or was killed.
    bool gone = false;
    // The test kills the simulator while the reply is due (held back by a long delay).
    bool killed = false;
};

const FaultKind kFaultKinds[] = {
    {"silent", "silent", "silent", Outcome::NoLink, Outcome::LinkError, Outcome::LinkError},
    {"status byte", "status=00", "status=01", Outcome::NotInserted, Outcome::LinkError,
     Outcome::LinkError},
    {"signature cleared", "nosig", "nosig", Outcome::NotInserted, Outcome::NotIdentified,
     Outcome::Read},
    {"cut short", "short=0", "short=100", Outcome::NoLink, Outcome::LinkError, Outcome::LinkError},
    {"in pieces", "pieces=4/100", "pieces=4/100", Outcome::Read, Outcome::Read, Outcome::Read},
    {"over-long", "long=5", "long=5", Outcome::Read, Outcome::LinkError, Outcome::LinkError},
    {"late within the wait", "delay=600", "delay=600", Outcome::Read, Outcome::Read, Outcome::Read},
    {"too late", "delay=1300", "delay=1300", Outcome::NoLink, Outcome::LinkError,
     Outcome::LinkError},
    {"hang-up", "hangup", "hangup", Outcome::NoLink, Outcome::LinkError, Outcome::LinkError, true},
    {"device killed", "delay=5000", "delay=5000", Outcome::NoLink, Outcome::LinkError,
     Outcome::LinkError, true, true},
};

// Where in the read: the request's name for usi-sim and the page it asks for (-1: the probe).
struct ReadPoint {
    const char *request;
    int page;
};
const ReadPoint kReadPoints[] = {{"probe", -1}, {"first", 0}, {"page5", 5}, {"page10", 10}};

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The share of one core the process has taken since the meter was started.
class CpuMeter
{
public:
    CpuMeter() : m_cpu(ProcessCpuSeconds()) { m_clock.start(); }
    double share() const
    {
        return (ProcessCpuSeconds() - m_cpu) / (static_cast<double>(m_clock.elapsed()) / 1000.0);
    }

private:
    double m_cpu;
    QElapsedTimer m_clock;
};

// Kills the simulator 200 ms after the read has sent the request for `page` (-1: the
// probe), while the simulator holds the reply back. Once: the read after it goes undisturbed.
void KillWhileReplyIsDue(KeyWindowFixture &f, UsiSimulator &sim, int page)
{
    QObject *context = f.key.readerLink;
    const auto killSoon = [context, &sim] {
        QTimer::singleShot(200, context, [&sim] { sim.kill(); });
    };
    if (page < 0) {
        // The probe goes out as soon as the port has opened.
        QObject::connect(f.key.CommPort1, &ReaderPort::OnOpen, context, killSoon,
                         Qt::SingleShotConnection);
    } else if (page == 0) {
        // The first page is asked for as soon as the probe's reply is in.
        QObject::connect(f.key.CommPort1, &ReaderPort::OnDataReceived, context, killSoon,
                         Qt::SingleShotConnection);
    } else {
        // Position k is shown when page k - 1 is in, right before page k is asked for.
        const auto armed = std::make_shared<QMetaObject::Connection>();
        *armed = QObject::connect(f.key.readerLink, &ReaderLink::progressPositionSet, context,
                                  [armed, killSoon, page](int position) {
                                      if (position != page)
                                          return;
                                      QObject::disconnect(*armed);
                                      killSoon();
                                  });
    }
}

} // namespace

class FaultMatrixTest : public QObject
{
    Q_OBJECT

private slots:
    void readEndsCleanlyWhateverTheDeviceDoes_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("gone");
        QTest::addColumn<bool>("killed");
        for (const ReadPoint &point : kReadPoints) {
            for (const FaultKind &kind : kFaultKinds) {
                const Outcome outcome = point.page < 0    ? kind.probe
                                        : point.page == 0 ? kind.first
                                                          : kind.page;
                const QString fault =
                    QString::fromLatin1(point.request) + u':' +
                    QString::fromLatin1(point.page < 0 ? kind.atProbe : kind.atPage);
                QTest::addRow("%s, %s", point.request, kind.name)
                    << fault << point.page << TextOf(outcome) << kind.gone << kind.killed;
            }
        }
    }
    void readEndsCleanlyWhateverTheDeviceDoes()
    {
        QFETCH(QString, fault);
        QFETCH(int, page);
        QFETCH(QString, text);
        QFETCH(bool, gone);
        QFETCH(bool, killed);
        KeyWindowFixture f;
        const KeyImage earlier = PatternedKey(3, 1);
        const KeyImage key = PatternedKey(kBlocks, 2);
        f.load(earlier);
        auto sim = std::make_unique<UsiSimulator>(key, QStringList{fault});
        QVERIFY(!sim->device().isEmpty());
        f.pointAt(sim->device());
        if (killed)
            KillWhileReplyIsDue(f, *sim, page);

        // A line that fails under a wait must not spin the read's event loop, nor the
        // program's after it.
        const CpuMeter meter;
        f.read();

        if (text.isEmpty()) {
            // A fault the read rides out: the key as the device sent it, a cleared
            // signature of a later page included.
            KeyImage sent = key;
            if (fault.endsWith(u":nosig"_s) && page > 0)
                std::fill_n(sent.bytes().begin() + page * 128, 2, std::uint8_t{0});
            QVERIFY(f.messages.messages.empty());
            QVERIFY(f.main.keyImage() == AsRead(sent, kPages));
            QVERIFY(f.key.Button_Fl->isEnabled());
            QCOMPARE(f.positions.last().at(0).toInt(), kPages);
        } else {
            QCOMPARE(f.failureShown(), text);
            QVERIFY(f.main.keyImage() == earlier);
            QVERIFY(!f.key.Button_Fl->isEnabled());
            // The bar stops at the page that failed; the display still shows the file.
            QCOMPARE(f.positions.isEmpty() ? 0 : f.positions.last().at(0).toInt(),
                     page > 0 ? page + 1 : 0);
            QCOMPARE(f.main.summaryCell(2, 1), u"0003"_s);
        }
        QVERIFY(f.portClosedAndIdle());
        if (killed)
            QVERIFY(!sim->running());

        QTest::qWait(1000);
        const double busy = meter.share();
        QVERIFY2(busy < 0.10, qPrintable(u"%1 % of a core during the read and a second after"_s.arg(
                                  busy * 100)));

        if (gone) {
            sim = std::make_unique<UsiSimulator>(key);
            f.pointAt(sim->device());
        }
        f.messages.messages.clear();
        f.read();
        QVERIFY2(f.messages.messages.empty(), qPrintable(f.failureShown()));
        QVERIFY(f.main.keyImage() == AsRead(key, kPages));
        QVERIFY(f.key.Button_Fl->isEnabled());
        QVERIFY(f.portClosedAndIdle());
    }
};

QTEST_MAIN(FaultMatrixTest)
#include "FaultMatrixTest.moc"
