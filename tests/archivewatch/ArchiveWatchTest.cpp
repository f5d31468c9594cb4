// The watch of a PostgreSQL archive: every change another connection commits is heard with
// what changed, a connection lost is opened again and what was missed meanwhile is read from
// the audit log, and the dump tool prints the changes as they come.
#include "ArchiveEngine.h"
#include "SilentServer.h"
#include "SmallCraneKey.h"

#include "ArchiveError.h"
#include "ArchiveWatch.h"
#include "KeyArchive.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using ostrevik::KeyImage;

namespace
{

// Upper bound of a wait, not a delay: the waits return as soon as their condition holds.
constexpr int kLimitMs = 60000;
constexpr auto Key = ostrevik::testing::SmallCraneKey;

// Every change the watch told, in the order told.
struct Heard {
    explicit Heard(ArchiveWatch &watch)
    {
        QObject::connect(&watch, &ArchiveWatch::changed, &context,
                         [this](const ArchiveChange &change) { changes.push_back(change); });
        QObject::connect(&watch, &ArchiveWatch::listeningChanged, &context,
                         [this](bool on, const QString &) { states.push_back(on); });
    }
    // Receiver of both connections: the lambdas run in its thread, and Qt drops the connections
    // when it is destroyed.
    QObject context;
    std::vector<ArchiveChange> changes;
    std::vector<bool> states;
};

} // namespace

// Most tests write through a KeyArchive with a connection of its own and read what the watch's
// signals left in Heard. The signals arrive through the event loop, so results are waited for, not
// read straight after a write. The last two tests run the dump tool as a separate process instead.
class ArchiveWatchTest : public QObject
{
    Q_OBJECT

    ArchiveEngine m_engine;

    // A watch listening to a new archive that holds the crane of limiter 8.
    struct Watched {
        ArchiveAddress address;
        ArchiveWatch watch;
        // Declared after the watch because it connects to it on construction; it is also destroyed
        // first.
        Heard heard{watch};
    };
    // The first readout is added before the watch starts and the helper returns only once the
    // watch listens. So that readout is not among the heard changes, and a test can count its own
    // from zero.
    std::unique_ptr<Watched> watched()
    {
        auto w = std::make_unique<Watched>();
        w->address = m_engine.freshAddress();
        KeyArchive(w->address).add(Key(8, 1), ReadoutOrigin::Device, u"COM1"_s);
        w->watch.watch(w->address);
        // QVERIFY returns without a value and can't be used in a function that returns one, so a
        // time-out ends the run here.
        if (!QTest::qWaitFor([&] { return w->watch.isListening(); }, kLimitMs))
            qFatal("the watch never listened");
        return w;
    }

private slots:
    void payloadsNameTheChangeOrAreRefused_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("read");
        // Fields are id, action, limiter, year and month, then a hash that may be absent. 65535 is
        // the largest limiter 16 bits hold, and 65536 must be refused rather than wrapped to 0.
        QTest::newRow("a readout") << u"12 add 8 2104 abc"_s << true;
        QTest::newRow("a crane") << u"13 design 65535 2104"_s << true;
        QTest::newRow("an import") << u"14 import 0 0"_s << true;
        QTest::newRow("a limiter beyond 16 bits") << u"15 add 65536 2104"_s << false;
        QTest::newRow("no id") << u"x add 8 2104"_s << false;
        QTest::newRow("too few fields") << u"16 add 8"_s << false;
        QTest::newRow("too many fields") << u"17 add 8 2104 abc d"_s << false;
    }
    void payloadsNameTheChangeOrAreRefused()
    {
        QFETCH(QString, payload);
        QFETCH(bool, read);
        const std::optional<ArchiveChange> change = ArchiveChange::fromPayload(payload);
        QCOMPARE(change.has_value(), read);
        // What was accepted must also be written back to the same text, so reading and writing
        // payloads can't drift apart.
        if (change)
            QCOMPARE(change->payload(), payload);
    }

    void everyChangeOfAnotherConnectionIsHeardWithWhatChanged()
    {
        const std::unique_ptr<Watched> w = watched();
        const QString second = KeyArchive::hashOf(Key(8, 2));
        const QString other = KeyArchive::hashOf(Key(9, 1));
        struct Step {
            const char *name;
            std::function<void(KeyArchive &)> change;
            ArchiveChange heard;
        };
        // The order matters: crane 9 has to lose its only readout before it can be removed. The id
        // 0 in each expected change is replaced by the writer's last id once the step has run.
        const std::vector<Step> steps{
            {"a readout added",
             [](KeyArchive &a) { a.add(Key(8, 2), ReadoutOrigin::File, u"/k/b.512"_s); },
             {0, u"add"_s, 8, 2104, second}},
            {"a crane's details",
             [](KeyArchive &a) {
                 a.setCraneDetails(8, 2104, {u"КБ-403"_s, u"Порт"_s, {}});
             },
             {0, u"crane"_s, 8, 2104, {}}},
            {"a crane's design",
             [](KeyArchive &a) { a.setCraneDesign(8, 2104, u"A5"_s); },
             {0, u"design"_s, 8, 2104, {}}},
            {"a readout of another crane",
             [](KeyArchive &a) { a.add(Key(9, 1), ReadoutOrigin::File, u"/k/c.512"_s); },
             {0, u"add"_s, 9, 2104, other}},
            {"a readout removed",
             [&](KeyArchive &a) { a.remove(other); },
             {0, u"remove"_s, 9, 2104, other}},
            {"a crane removed",
             [](KeyArchive &a) { a.removeCrane(9, 2104); },
             {0, u"remove-crane"_s, 9, 2104, {}}},
        };
        KeyArchive writer(w->address);
        for (const Step &step : steps) {
            // Each step is waited for before the next one starts. The wait asks for more than
            // before, and the check after it for exactly one more, so a change told twice in that
            // time fails.
            const std::size_t before = w->heard.changes.size();
            step.change(writer);
            ArchiveChange expected = step.heard;
            expected.id = writer.lastChangeId();
            QTRY_VERIFY2_WITH_TIMEOUT(w->heard.changes.size() > before, step.name, kLimitMs);
            QCOMPARE(w->heard.changes.size(), before + 1);
            QVERIFY2(w->heard.changes.back() == expected,
                     qPrintable(u"%1: %2"_s.arg(QLatin1StringView(step.name),
                                                w->heard.changes.back().payload())));
        }
    }

    void aChangeRolledBackIsNotAnnounced()
    {
        const std::unique_ptr<Watched> w = watched();
        KeyArchive writer(w->address);
        // Refused inside its transaction: the crane still has its readout.
        QVERIFY_THROWS_EXCEPTION(ArchiveError, writer.removeCrane(8, 2104));
        // Serves as a marker: PostgreSQL delivers notifications in commit order, so anything
        // announced for the refused removal would have come before this one. One change heard, and
        // that one the design, shows there was none.
        writer.setCraneDesign(8, 2104, u"A3"_s);
        QTRY_COMPARE_WITH_TIMEOUT(w->heard.changes.size(), std::size_t{1}, kLimitMs);
        QCOMPARE(w->heard.changes.front().action, u"design"_s);
    }

    void changesMissedWhileTheConnectionWasDownAreCaughtUp()
    {
        const std::unique_ptr<Watched> w = watched();
        // The watch's backend is the only other one on this database.
        ArchiveEngine::rawQuery(w->address,
                                u"SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                "WHERE datname = current_database() AND pid <> "
                                "pg_backend_pid()"_s);
        {
            // Opened only now, since a writer connected earlier would have had its backend ended
            // by the query above.
            KeyArchive writer(w->address);
            writer.setCraneDesign(8, 2104, u"A4"_s);
            writer.add(Key(8, 3), ReadoutOrigin::File, u"/k/d.512"_s);
        }
        QTRY_COMPARE_WITH_TIMEOUT(w->heard.changes.size(), std::size_t{2}, kLimitMs);
        QCOMPARE(w->heard.changes[0].action, u"design"_s);
        QCOMPARE(w->heard.changes[1].action, u"add"_s);
        QCOMPARE(w->heard.changes[1].hash, KeyArchive::hashOf(Key(8, 3)));
        // Neighbouring ids show that nothing was skipped or told twice between the two.
        QCOMPARE(w->heard.changes[1].id, w->heard.changes[0].id + 1);
        // Lost and listening again, each told once.
        QCOMPARE(w->heard.states, (std::vector<bool>{true, false, true}));
        // And it hears the next change as it commits.
        KeyArchive(w->address).setCraneDesign(8, 2104, u"A6"_s);
        QTRY_COMPARE_WITH_TIMEOUT(w->heard.changes.size(), std::size_t{3}, kLimitMs);
        QCOMPARE(w->heard.changes[2].id, w->heard.changes[1].id + 1);
    }

    void aWatchOfASilentServerEndsWithoutWaitingForIt()
    {
        const SilentServer server;
        QVERIFY(server.port() > 0);
        // Held by pointer so that reset() runs the destructor alone inside the timed stretch.
        auto watch = std::make_unique<ArchiveWatch>();
        watch->watch(ArchiveAddress::parse(server.archiveAddress()));
        // Let its thread get stuck in the connection's opening first.
        QTest::qWait(200);
        QVERIFY(!watch->isListening());
        QElapsedTimer ending;
        ending.start();
        watch.reset();
        // Not the opening's own time-out of seconds: the exit limit at most.
        QVERIFY2(ending.elapsed() < 2 * ArchiveWatch::kExitLimit.count(),
                 qPrintable(QString::number(ending.elapsed())));
    }

    void dumpWatchPrintsEachChangeAndEndsAfterItsCount()
    {
        const ArchiveAddress address = m_engine.freshAddress();
        KeyArchive writer(address);
        writer.add(Key(8, 1), ReadoutOrigin::Device, u"COM1"_s);
        // Passed as the starting point, because a started process is not yet a listening one. A
        // change written while the tool is still connecting has to be printed as well.
        const qint64 last = writer.lastChangeId();
        QProcess watch;
        watch.start(QStringLiteral(OSTREVIK_DUMP_PATH),
                    {u"archive"_s, u"watch"_s, u"--archive"_s, address.text(), u"--after"_s,
                     QString::number(last), u"--count"_s, u"3"_s});
        QVERIFY(watch.waitForStarted());
        writer.setCraneDetails(8, 2104, {u"КБ-403"_s, {}, {}});
        writer.add(Key(8, 2), ReadoutOrigin::File, u"/k/b.512"_s);
        writer.setCraneDesign(8, 2104, u"A5"_s);
        // A fourth change against a count of three: with last = 1 the tool prints 2, 3 and 4 and
        // ends, and this one, id 5, must not appear.
        writer.setCraneDesign(8, 2104, u"A6"_s);
        QVERIFY(watch.waitForFinished(kLimitMs));
        QCOMPARE(watch.exitStatus(), QProcess::NormalExit);
        QCOMPARE(watch.exitCode(), 0);
        const QStringList lines =
            QString::fromUtf8(watch.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // 2104 prints as 2021-04. The crane and design lines have no hash and so end in a tab.
        QCOMPARE(lines, (QStringList{u"%1\tcrane\t8\t2021-04\t"_s.arg(last + 1),
                                     u"%1\tadd\t8\t2021-04\t%2"_s.arg(last + 2).arg(
                                         KeyArchive::hashOf(Key(8, 2))),
                                     u"%1\tdesign\t8\t2021-04\t"_s.arg(last + 3)}));
    }

    void dumpWatchOfASqliteArchiveSaysItCannot()
    {
        QTemporaryDir folder;
        const ArchiveAddress address =
            ArchiveAddress::sqliteFile(folder.filePath(u"archive.sqlite"_s));
        KeyArchive(address).add(Key(8, 1), ReadoutOrigin::Device, u"COM1"_s);
        QVERIFY(!ArchiveWatch::canWatch(address));
        QProcess watch;
        watch.start(QStringLiteral(OSTREVIK_DUMP_PATH), {u"archive"_s, u"watch"_s, u"--archive"_s,
                                                         address.text(), u"--count"_s, u"1"_s});
        QVERIFY(watch.waitForFinished(kLimitMs));
        // The refusal shows in three ways a script can use: exit code 1, nothing on standard
        // output, and the reason on standard error.
        QCOMPARE(watch.exitCode(), 1);
        QVERIFY(watch.readAllStandardOutput().isEmpty());
        QVERIFY(QString::fromUtf8(watch.readAllStandardError()).contains(u"SQLite"_s));
    }
};

QTEST_GUILESS_MAIN(ArchiveWatchTest)
#include "ArchiveWatchTest.moc"
