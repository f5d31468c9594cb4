// An office whose server takes connections and never answers, or whose processes have stopped:
// the windows go on while the office's thread waits, the readouts are kept on this computer at
// once, and that they wait for the office is told when that thread knows it or when the
// program's own limit gives it up.
#include "ArchiveJob.h"
#include "FrozenServer.h"
#include "ImageBuilder.h"
#include "ImageFiles.h"
#include "ProgramFixture.h"
#include "SilentServer.h"
#include "TestPaths.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using ostrevik::KeyImage;
using ostrevik::testing::ImageBuilder;

namespace
{

KeyImage Key(std::uint16_t limiterId)
{
    ImageBuilder key;
    key.u16(7, limiterId).u16(9, 2104).hoursMinutes(51, 10, 0).blockCount(2);
    key.record(0, {.day = 1, .rawLoad = 1100}).record(1, {.day = 2, .rawLoad = 10});
    return key.image();
}

// Counts the turns of a timer on the GUI thread: they stop while anything holds that thread.
struct Heartbeat {
    QTimer timer;
    int beats = 0;
    Heartbeat()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] { ++beats; });
        timer.start();
    }
};

} // namespace

class SilentArchiveTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    SilentServer m_server;

    // The program with its office on the silent server.
    std::unique_ptr<ProgramFixture> silentProgram()
    {
        qputenv("OSTREVIK_OFFICE", m_server.archiveAddress().toUtf8());
        return std::make_unique<ProgramFixture>();
    }

private slots:
    void initTestCase()
    {
        UseTestPaths(m_folder);
        QVERIFY(m_server.port() > 0);
    }

    void openedFileIsShownAtOnceAndTheFailureToldLater_data()
    {
        QTest::addColumn<bool>("windowOpen");
        QTest::newRow("file opened") << false;
        QTest::newRow("archive window open") << true;
    }
    void openedFileIsShownAtOnceAndTheFailureToldLater()
    {
        QFETCH(bool, windowOpen);
        const std::unique_ptr<ProgramFixture> f = silentProgram();
        OstrevikProgram &p = f->program;
        const KeyImage key = Key(41);
        const auto *state = p.archiveWindow.findChild<QLabel *>(QStringLiteral("stateLabel"));
        if (windowOpen) {
            // The archive window asks the office for its lists and waits without holding the
            // window.
            p.archiveAction->trigger();
            QCOMPARE(state->text(), QStringLiteral("Обращение к архиву…"));
        }
        f->dialogs.openAnswers.push_back(
            WriteImageFile(QDir(m_folder.path()), QStringLiteral("k.512"), key));
        Heartbeat heartbeat;
        p.Form_Main.Button_LFile->click();
        // The key is shown before the archive has said anything.
        QVERIFY(p.currentKey.image() == key);
        QVERIFY(f->messages.messages.empty());
        const QString waiting =
            QStringLiteral("Считывания сохранены на этом компьютере и ждут отправки в офис: ");
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(f->messages.messages.begin(), f->messages.messages.end(),
                        [&](const auto &m) { return m.text.startsWith(waiting); }),
            60000);
        // Kept here all the while.
        QCOMPARE(f->program.recorder.pending(), 0);
        // The GUI thread went on all the while: a 20 ms timer beat through the connection's
        // time-out of seconds.
        QVERIFY2(heartbeat.beats > 50, qPrintable(QString::number(heartbeat.beats)));
        if (windowOpen) {
            // The window's own failure was shown as well, and it is no longer busy.
            QTRY_COMPARE_WITH_TIMEOUT(p.office.office().pending(), 0, 60000);
            QVERIFY(state->text() != QStringLiteral("Обращение к архиву…"));
            QVERIFY(!state->text().isEmpty());
        }
    }

    void programEndsSoonWithArchiveWorkStillWaiting()
    {
        std::unique_ptr<ProgramFixture> f = silentProgram();
        for (std::uint16_t id = 1; id <= 3; ++id)
            f->program.recorder.keep(Key(id), ReadoutOrigin::File, QStringLiteral("/k.512"));
        // Kept here; the deliveries after them wait behind the office's stuck connection.
        QTRY_COMPARE(f->program.recorder.pending(), 0);
        QVERIFY(f->program.office.office().pending() > 0);
        QElapsedTimer ending;
        ending.start();
        f.reset();
        // The jobs behind the stuck one are dropped: the end waits for the exit limit only,
        // never for three of the connection's time-outs.
        QVERIFY2(ending.elapsed() < 2 * ArchiveRecorder::kExitLimit.count(),
                 qPrintable(QString::number(ending.elapsed())));
        // The next program starts afresh beside the thread left behind.
        qunsetenv("OSTREVIK_OFFICE");
        ScratchArchive archive;
        ProgramFixture next;
        next.program.recorder.keep(Key(9), ReadoutOrigin::File, QStringLiteral("/k.512"));
        QTRY_COMPARE(next.program.recorder.pending(), 0);
        QVERIFY(next.messages.messages.empty());
    }

    // A server whose processes stop while the program is connected answers nothing, and no
    // time-out of the connection notices: the program's own limit gives the office's thread up,
    // the readouts stay kept here and that they wait is told once, and a fresh thread with a
    // fresh connection delivers them once the server answers again.
    void frozenOfficeIsGivenUpAndItsReadoutsDeliveredLater()
    {
        FrozenServer server;
        QVERIFY(server.isRunning());
        QVERIFY(server.run(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE keys")));
        qputenv("OSTREVIK_TEST_ARCHIVE_LIMIT_MS", "3000");
        qputenv("OSTREVIK_OFFICE", server.address(QStringLiteral("keys")).toUtf8());
        const auto restore = qScopeGuard([] {
            qunsetenv("OSTREVIK_TEST_ARCHIVE_LIMIT_MS");
            qunsetenv("OSTREVIK_OFFICE");
        });
        ProgramFixture f;
        OstrevikProgram &p = f.program;
        QSignalSpy kept(&p.recorder, &ArchiveRecorder::kept);
        const auto open = [&](std::uint16_t limiterId) {
            f.dialogs.openAnswers.push_back(WriteImageFile(
                QDir(m_folder.path()), QStringLiteral("k%1.512").arg(limiterId), Key(limiterId)));
            p.Form_Main.Button_LFile->click();
            QVERIFY(p.currentKey.image() == Key(limiterId));
        };
        const auto atOffice = [&] {
            return InArchive(p.office.office(), [](KeyArchive &archive) {
                QList<int> ids;
                for (const ArchivedCrane &crane : archive.cranes())
                    ids << crane.limiterId;
                return ids;
            });
        };
        open(51);
        QTRY_COMPARE_WITH_TIMEOUT(kept.count(), 1, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!p.office.busy(), 60000);
        QCOMPARE(atOffice(), QList<int>{51});

        server.freeze();
        Heartbeat heartbeat;
        open(52);
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.messages.size(), std::size_t{1}, 60000);
        QCOMPARE(f.messages.messages.back().text,
                 QStringLiteral("Считывания сохранены на этом компьютере и ждут отправки в офис: "
                                "архив не ответил за 3 с"));
        // Kept here at once; the GUI thread went on all the while: a 20 ms timer beat through
        // the limit of seconds.
        QCOMPARE(kept.count(), 2);
        QVERIFY2(heartbeat.beats > 50, qPrintable(QString::number(heartbeat.beats)));
        open(53);
        QTRY_COMPARE_WITH_TIMEOUT(kept.count(), 3, 60000);

        server.thaw();
        p.office.deliver();
        QTRY_COMPARE_WITH_TIMEOUT(atOffice(), (QList<int>{51, 52, 53}), 60000);
        // Told once, not at every retry, and nothing when they arrived.
        QCOMPARE(f.messages.messages.size(), std::size_t{1});
    }
};

QTEST_MAIN(SilentArchiveTest)
#include "SilentArchiveTest.moc"
