// The archive window and the keeping of readouts, offscreen, every box and dialog answered
// by the doubles, on a SQLite archive in a temporary folder; where two programs share one
// archive, on the engine ArchiveEngine names (a real PostgreSQL server in the second run).
#include "ArchiveEngine.h"
#include "ArchiveJob.h"
#include "ImageBuilder.h"
#include "ImageFiles.h"
#include "ProgramFixture.h"
#include "TestPaths.h"

#include "ArchiveCranesModel.h"
#include "ArchiveGrid.h"
#include "ArchiveRecorder.h"
#include "ArchiveSettings.h"
#include "ArchiveWindow.h"
#include "KeyArchive.h"

#include "ReadoutComparison.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;
using ostrevik::KeyImage;
using ostrevik::testing::ImageBuilder;

namespace
{

// Equal arguments give equal bytes, which the tests of duplicates and imports rely on; a change in
// any argument gives another readout. Year and month are the same in every key, so cranes differ
// by the limiter alone and are looked up with 2104 throughout.
KeyImage Key(std::uint16_t limiterId, std::uint16_t motorHours, std::uint16_t cycles)
{
    ImageBuilder key;
    key.u16(7, limiterId).u16(9, 2104).hoursMinutes(51, motorHours, 0).blockCount(2);
    key.cycles(1, {cycles, 1, 2, 3, 4}).cycles(2, {5, 6, 7, 8, cycles});
    key.record(0, {.day = 1, .rawLoad = 1100}).record(1, {.day = 2, .rawLoad = motorHours});
    return key.image();
}

QByteArray Bytes(const KeyImage &image)
{
    // Copies the bytes, so the result outlives the image. The length is fixed, and the image must
    // hold at least 65536 bytes.
    return QByteArray(reinterpret_cast<const char *>(image.bytes().data()), 65536);
}

// A control of the window as the user's tools find it: by its object name.
template <typename T> T *Control(const QWidget &window, const char *name)
{
    // Searches all descendants and also comes back null if the name exists with another type.
    // Ending the run at that point lets the callers dereference the result without a check.
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("The archive window has no control %s", name);
    return found;
}

QString Cell(const QTableView &grid, int row, int column)
{
    // Reads the text through the model by row number, so after a sort the row is the one now
    // standing there, not the one first listed.
    return grid.model()->index(row, column).data().toString();
}

int Rows(const QTableView &grid)
{
    // Rows hidden by the crane filter are counted too; a test of the filter has to ask
    // isRowHidden() as well.
    return grid.model()->rowCount();
}

// Every step asked of the local archive and of the office has been answered.
bool Idle(ProgramFixture &fixture)
{
    // Only a momentary answer, so it is used inside QTRY_VERIFY, which runs the event loop between
    // tries and lets the answers reach the window. Both queues count, as a step may go to the
    // local archive or to the office.
    return fixture.program.recorder.pending() == 0 &&
           fixture.program.office.office().pending() == 0;
}

} // namespace

// Before each test, and each data row, init() builds a new program on an archive file of its own.
// The tests then work the window's controls by object name and check the outcome twice where it
// matters: in the grids, and in the archive behind them. The archive works on its own thread, so
// nearly every action is followed by a wait for Idle() before the result is read.
class ArchiveWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<ProgramFixture> program;
    // These pointers lead into the fixture held by `program`. startProgram() sets them anew, and
    // one copied before a restart would dangle.
    FakeMessageService *messages = nullptr;
    FakeFileDialogService *dialogs = nullptr;
    TForm_Main *main = nullptr;
    ArchiveRecorder *recorder = nullptr;
    ArchiveWindow *window = nullptr;
    // Goes into the file name, a1.sqlite, a2.sqlite and so on, so no test finds readouts left by
    // an earlier one.
    int m_archives = 0;
    ArchiveEngine m_engine;

    // The window's controls, found by their object names.
    QLineEdit &addressEdit() const { return *Control<QLineEdit>(*window, "addressEdit"); }
    QAction &checkAction() const { return *Control<QAction>(*window, "checkAction"); }
    QPushButton &compareButton() const { return *Control<QPushButton>(*window, "compareButton"); }
    QTableWidget &comparisonGrid() const
    {
        return *Control<QTableWidget>(*window, "comparisonGrid");
    }
    QPushButton &connectButton() const { return *Control<QPushButton>(*window, "connectButton"); }
    QLineEdit &craneFilterEdit() const { return *Control<QLineEdit>(*window, "craneFilterEdit"); }
    QLineEdit &craneNameEdit() const { return *Control<QLineEdit>(*window, "craneNameEdit"); }
    QPlainTextEdit &craneNotesEdit() const
    {
        return *Control<QPlainTextEdit>(*window, "craneNotesEdit");
    }
    QLineEdit &craneSiteEdit() const { return *Control<QLineEdit>(*window, "craneSiteEdit"); }
    QTableView &cranesGrid() const { return *Control<QTableView>(*window, "cranesGrid"); }
    QPushButton &exportButton() const { return *Control<QPushButton>(*window, "exportButton"); }
    QPushButton &importButton() const { return *Control<QPushButton>(*window, "importButton"); }
    QAction &journalAction() const { return *Control<QAction>(*window, "journalAction"); }
    QDialog &journalWindow() const { return *Control<QDialog>(*window, "journalWindow"); }
    QPushButton &openButton() const { return *Control<QPushButton>(*window, "openButton"); }
    QTableWidget &readoutsGrid() const { return *Control<QTableWidget>(*window, "readoutsGrid"); }
    QPushButton &removeButton() const { return *Control<QPushButton>(*window, "removeButton"); }
    QPushButton &saveCraneButton() const
    {
        return *Control<QPushButton>(*window, "saveCraneButton");
    }
    QLabel &stateLabel() const { return *Control<QLabel>(*window, "stateLabel"); }
    // As the window shows it: with the separators of the operating system.
    QString shownArchivePath() const { return QDir::toNativeSeparators(archivePath()); }
    QString archivePath() const
    {
        return m_folder.filePath(QStringLiteral("a%1.sqlite").arg(m_archives));
    }
    void useArchive() const
    {
        // The environment belongs to the whole process, so this changes the address for a second
        // program in the same test too. A recorder that already has its archive open may need
        // ReopenArchive() to follow.
        qputenv("OSTREVIK_ARCHIVE", (QStringLiteral("sqlite:") + archivePath()).toUtf8());
    }
    // What the archive holds, read beside the program's own connection.
    KeyArchive stored() const { return KeyArchive(ArchiveAddress::sqliteFile(archivePath())); }
    // Shows the window as the menu item does, runs `step` while it is up and closes it.
    // A second program beside the first, both on one new archive of the engine under test,
    // the crane of limiter 8 in it, as two engineers' computers share a server. A server is
    // their office: the first program starts anew to link to it, and its readout reaches the
    // office through the link.
    std::unique_ptr<ProgramFixture> sharedArchiveWithOtherProgram()
    {
        const QString shared = m_engine.freshAddress().text();
        const bool office = ArchiveEngine::isPostgres();
        // Set before either program is built, so both start with the office in force.
        if (office)
            qputenv("OSTREVIK_OFFICE", shared.toUtf8());
        auto other = std::make_unique<ProgramFixture>();
        if (office) {
            // Building the program again replaces the fixture, so pointers and references a test
            // took from the first one are no longer valid. The program keeps its own local file,
            // and only the office is shared.
            startProgram();
        } else {
            // Without a server the two programs share one file directly. The variable is set after
            // the second fixture exists, and the first program's recorder is told to open the
            // archive again.
            qputenv("OSTREVIK_ARCHIVE", shared.toUtf8());
            ReopenArchive(*recorder);
        }
        recorder->keep(Key(8, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        const OfficeLink &link = program->program.office;
        // An empty recorder queue only says that the local archive has the readout. With an
        // office, the link must also be reachable, have nothing waiting and be idle before the
        // other program can count on seeing the crane. A failure throws, because the function
        // returns a value and QVERIFY can't be used in it.
        if (!QTest::qWaitFor([&] { return recorder->pending() == 0; }, kArchiveJobLimitMs) ||
            (office && !QTest::qWaitFor(
                           [&] {
                               return link.state().reach == OfficeLink::Reach::Reachable &&
                                      link.state().waiting == 0 && !link.busy();
                           },
                           kArchiveJobLimitMs)))
            throw std::runtime_error("the readout did not reach the shared archive");
        return other;
    }
    static void saveInWindow(ProgramFixture &other, const CraneDetails &details)
    {
        // The other user's whole visit: open, wait for the lists, fill all three fields, save,
        // close. An empty member of `details` clears its field. A failed wait leaves only this
        // helper, and the calling test runs on with the failure recorded.
        ArchiveWindow &form = other.program.archiveWindow;
        form.showArchive();
        QTRY_VERIFY(Idle(other));
        Control<QLineEdit>(form, "craneNameEdit")->setText(details.name);
        Control<QLineEdit>(form, "craneSiteEdit")->setText(details.site);
        Control<QPlainTextEdit>(form, "craneNotesEdit")->setPlainText(details.notes);
        Control<QPushButton>(form, "saveCraneButton")->click();
        // Without this wait the save might still be queued when the caller goes on to click its
        // own button, and there would be no conflict to test.
        QTRY_VERIFY(Idle(other));
        form.reject();
    }
    // As the window shows it: the office's while there is one.
    CraneDetails stored(std::uint16_t limiterId) const
    {
        OfficeLink &link = program->program.office;
        // Asks whichever archive the window is showing, on that archive's own thread. A crane that
        // isn't there comes back as blank details, so a blank name here does not prove that the
        // crane exists.
        return InArchive(link.showsOffice() ? link.office() : *recorder,
                         [limiterId](KeyArchive &archive) {
                             return archive.craneDetails(limiterId, 2104).value_or(CraneDetails{});
                         });
    }
    void whileShown(const std::function<void()> &step)
    {
        program->program.archiveAction->trigger();
        // Beside the main window: shown, but not modal.
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        QVERIFY(main->isEnabled());
        // The lists come from the archive's thread.
        QTRY_VERIFY(Idle(*program));
        // A failed check in `step` returns from the lambda only, so the window is still closed
        // below. If one of the checks above fails, the step does not run at all.
        step();
        // Closing is part of what some tests check: details typed but not saved are stored at this
        // point.
        window->reject();
    }

    // The program on this test's archive file, with the office in force.
    void startProgram()
    {
        // Destroyed before the new one is built. Assignment alone would construct the second
        // program while the first still had its archive open.
        program.reset();
        program = std::make_unique<ProgramFixture>();
        // Comes after the fixture is built, so that the test's file wins over an address set up
        // during the building.
        useArchive();
        messages = &program->messages;
        dialogs = &program->dialogs;
        main = &program->program.Form_Main;
        recorder = &program->program.recorder;
        window = &program->program.archiveWindow;
    }

private slots:
    void initTestCase() { UseTestPaths(m_folder); }
    void init()
    {
        // Must come before startProgram(), which takes the archive's path from the counter.
        ++m_archives;
        startProgram();
    }
    void cleanup()
    {
        // The program goes first, then the office address it may be linked to. Left in the
        // environment, the address would link the next test's program to this test's server. The
        // archive's variable needs no such care, as startProgram() sets it again.
        program.reset();
        qunsetenv("OSTREVIK_OFFICE");
    }

    void keptReadoutsAreListedPerCraneInTimeOrder()
    {
        // Four readouts for two cranes, kept out of order on purpose. The last two have the same
        // bytes under different names, so crane 20 ends up with two readouts, not three.
        recorder->keep(Key(20, 300, 50), ReadoutOrigin::Device,
                       QStringLiteral("COM1 (/dev/ttyUSB0)"));
        recorder->keep(Key(10, 5, 1), ReadoutOrigin::File, QStringLiteral("/k/a.512"));
        recorder->keep(Key(20, 100, 10), ReadoutOrigin::File, QStringLiteral("/k/b.512"));
        recorder->keep(Key(20, 100, 10), ReadoutOrigin::File, QStringLiteral("/k/copy.512"));
        QTRY_VERIFY(Idle(*program));
        QVERIFY2(
            messages->messages.empty(),
            qPrintable(messages->messages.empty() ? QString() : messages->messages.front().text));
        whileShown([&] {
            QCOMPARE(Rows(cranesGrid()), 2);
            // Limiter 20 is in the second row although its readout was kept first.
            QCOMPARE(Cell(cranesGrid(), 1, 0), QStringLiteral("20"));
            QCOMPARE(Cell(cranesGrid(), 1, 1), QStringLiteral("2021-04"));
            QCOMPARE(Cell(cranesGrid(), 1, 4), QStringLiteral("2"));
            // The latest hours are 300, from the readout that was kept before the one with 100.
            QCOMPARE(Cell(cranesGrid(), 1, 5), QStringLiteral("00300:00"));
            cranesGrid().selectRow(1);
            QTRY_VERIFY(Idle(*program));
            QCOMPARE(readoutsGrid().rowCount(), 2);
            QCOMPARE(Cell(readoutsGrid(), 0, 1), QStringLiteral("00100:00"));
            // The second keep of the same bytes, from copy.512, changed nothing: the source stays
            // the one first stored.
            QCOMPARE(Cell(readoutsGrid(), 0, 6),
                     QStringLiteral("файл: ") +
                         QDir::toNativeSeparators(QStringLiteral("/k/b.512")));
            QCOMPARE(Cell(readoutsGrid(), 1, 6), QStringLiteral("считан: COM1 (/dev/ttyUSB0)"));
            QVERIFY(stateLabel().text().contains(shownArchivePath()));
            // Wherever the main window is, the archive window is whole on its screen.
            QVERIFY(main->screen()->availableGeometry().contains(window->geometry()));
        });
    }

    void openedReadoutGoesThroughTheLoadFlow()
    {
        const KeyImage key = Key(30, 40, 7);
        recorder->keep(key, ReadoutOrigin::Device, QStringLiteral("COM2"));
        // Stored before the second program points the archive elsewhere.
        QTRY_VERIFY(Idle(*program));
        // What the main window shows for the same bytes opened as a file.
        ProgramFixture reference;
        // The dialog double hands out answers that were queued beforehand, so the answer has to be
        // there before the click.
        reference.dialogs.openAnswers.push_back(
            WriteImageFile(QDir(m_folder.path()), QStringLiteral("ref.512"), key));
        reference.program.Form_Main.Button_LFile->click();
        // Its own readout goes to its own scratch archive before the address changes back.
        QTRY_COMPARE(reference.program.recorder.pending(), 0);
        useArchive();
        QString hash;
        whileShown([&] {
            readoutsGrid().selectRow(0);
            openButton().click();
            QTRY_VERIFY(Idle(*program));
            // It stays beside the main window.
            QVERIFY(window->isVisible());
            // Read from the archive, to be compared below with the hash the load flow carries.
            hash = stored().readouts(30, 2104).at(0).hash;
        });
        QVERIFY(messages->messages.empty());
        QVERIFY(main->keyImage() == key);
        // The load flow knows where the bytes came from.
        const ostrevik::KeySource &source = program->program.currentKey.key().source;
        QCOMPARE(source.kind, ostrevik::KeySource::Kind::Archive);
        // The kind says that the bytes came from the archive, while the place still names the port
        // the key was first read from.
        QCOMPARE(QString::fromStdString(source.place), QStringLiteral("COM2"));
        QCOMPARE(QString::fromStdString(source.hash), hash);
        QVERIFY(!source.archivedAt.empty());
        // The opened readout must fill the summary just as the same bytes do from a file. The
        // second program supplies the expected cells, so no texts are written out here.
        for (int r = 0; r < 28; ++r)
            QCOMPARE(main->summaryCell(r, 1), reference.program.Form_Main.summaryCell(r, 1));
        QVERIFY(main->Button_Rp->isEnabled());
        QVERIFY(main->N1->isEnabled());
    }

    void unreachableArchiveNeverBlocksAndSaysWhyOnce()
    {
        // An ordinary file takes the place of the folder, so nothing can be created below it,
        // whatever rights the user running the tests has.
        const QString blocker = m_folder.filePath(QStringLiteral("blocker"));
        QFile(blocker).open(QIODevice::WriteOnly);
        qputenv("OSTREVIK_ARCHIVE",
                (QStringLiteral("sqlite:") + blocker + QStringLiteral("/a.sqlite")).toUtf8());
        recorder->keep(Key(1, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        QTRY_COMPARE(messages->messages.size(), 1u);
        QVERIFY2(messages->messages[0].text.startsWith(
                     QStringLiteral("Считанный ключ не сохранён в архиве ключей: ")),
                 qPrintable(messages->messages[0].text));
        QVERIFY(messages->messages[0].text.contains(blocker));
        // Another origin, so another wording: the first box speaks of a key that was read, this
        // one of a file that was opened. Each failed keep gives one box, two in all.
        recorder->keep(Key(1, 2, 1), ReadoutOrigin::File, QStringLiteral("/k/x.512"));
        QTRY_COMPARE(messages->messages.size(), 2u);
        QVERIFY(messages->messages[1].text.startsWith(
            QStringLiteral("Открытый файл не сохранён в архиве ключей: ")));
        // Once the archive is there again, the next readout goes in.
        useArchive();
        recorder->keep(Key(1, 3, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        QTRY_VERIFY(Idle(*program));
        QCOMPARE(messages->messages.size(), 2u);
        // Only the third readout is there. The two refused earlier were reported and not stored
        // afterwards.
        QCOMPARE(stored().readouts(1, 2104).size(), 1u);
    }

    void folderImportReportsNewKnownAndRefused()
    {
        QTemporaryDir keys;
        const QDir dir(keys.path());
        // The folder holds one file of each kind. 1.512 has the same bytes as the readout kept
        // below and counts as known, 2.512 is new, and bad.512 is not accepted, which gives 1, 1
        // and 1 in the report.
        WriteImageFile(dir, QStringLiteral("1.512"), Key(5, 1, 1));
        WriteImageFile(dir, QStringLiteral("2.512"), Key(5, 2, 1));
        WriteImageFile(dir, QStringLiteral("bad.512"), ImageBuilder().u8(2, 3).image());
        recorder->keep(Key(5, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        dialogs->folderAnswers.push_back(keys.path());
        whileShown([&] {
            importButton().click();
            QTRY_VERIFY(Idle(*program));
            QCOMPARE(Rows(cranesGrid()), 1);
            // The readout kept before and the new one; the known file added no row.
            QCOMPARE(readoutsGrid().rowCount(), 2);
        });
        // One box sums up the whole folder, and the refused file is listed in it by its path.
        QCOMPARE(messages->messages.size(), 1u);
        QCOMPARE(messages->messages[0].text,
                 QStringLiteral("Новых ключей: 1\nУже были в архиве: 1\nНе приняты: 1\n  ") +
                     QDir::toNativeSeparators(dir.filePath(QStringLiteral("bad.512"))));
    }

    void exportWritesTheArchivedBytes()
    {
        const KeyImage key = Key(6, 9, 9);
        recorder->keep(key, ReadoutOrigin::Device, QStringLiteral("COM1"));
        const QString target = m_folder.filePath(QStringLiteral("out.512"));
        dialogs->saveAnswers.push_back(target);
        // The folder "missing" does not exist, so the second export can't create its file. Answers
        // are used in the order queued: the first click writes out.512, the second one fails.
        dialogs->saveAnswers.push_back(m_folder.filePath(QStringLiteral("missing/out.512")));
        whileShown([&] {
            readoutsGrid().selectRow(0);
            exportButton().click();
            exportButton().click();
            QTRY_VERIFY(Idle(*program));
        });
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared whole, so an export that added, dropped or converted a byte would fail.
        QCOMPARE(file.readAll(), Bytes(key));
        QCOMPARE(dialogs->saveRequests[0].filter, QStringLiteral("Образ Key (*.512)"));
        QCOMPARE(messages->messages.size(), 1u);
        QCOMPARE(messages->messages[0].text, QStringLiteral("Не удается создать файл !"));
    }

    void removeAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void removeAsksFirst()
    {
        QFETCH(bool, answer);
        recorder->keep(Key(3, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        recorder->keep(Key(7, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        recorder->keep(Key(7, 2, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        // Exactly one answer is queued, and the test checks further down that exactly one question
        // was asked.
        messages->answers = {answer};
        whileShown([&] {
            // The second crane, its earlier readout, removed with Del.
            cranesGrid().selectRow(1);
            QTRY_VERIFY(Idle(*program));
            readoutsGrid().selectRow(0);
            readoutsGrid().setFocus();
            QTest::keyClick(&readoutsGrid(), Qt::Key_Delete);
            QTRY_VERIFY(Idle(*program));
            // Whichever way the question is answered, the selection stays on crane 7; a list read
            // anew must not jump to the first crane.
            QCOMPARE(Cell(cranesGrid(), cranesGrid().currentIndex().row(), 0), QStringLiteral("7"));
            QCOMPARE(readoutsGrid().rowCount(), answer ? 1 : 2);
        });
        QCOMPARE(messages->questions.size(), 1u);
        // The question names the readout about to go by its motor hours, 1 hour for the earlier
        // one of crane 7.
        QVERIFY(messages->questions[0].text.contains(QStringLiteral("00001:00")));
        const auto kept = stored().readouts(7, 2104);
        QCOMPARE(kept.size(), answer ? 1u : 2u);
        // The later readout, 2 hours or 120 minutes, is last in the list whether or not the
        // earlier one was removed. So this fails if the wrong one was deleted.
        QCOMPARE(kept.back().motorMinutes, 120u);
    }

    void craneDetailsAreKept()
    {
        // The notes hold a line break and both kinds of quotes, which a statement put together
        // from text would trip over. They have to come back unchanged.
        recorder->keep(Key(8, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        const QString notes = QStringLiteral("Стрела 30 м;\n\"осмотр\" 'в мае'");
        whileShown([&] {
            craneNameEdit().setText(QStringLiteral("КБ-403 № 17"));
            craneSiteEdit().setText(QStringLiteral("Порт, причал 3"));
            craneNotesEdit().setPlainText(notes);
            saveCraneButton().click();
            QTRY_VERIFY(Idle(*program));
            // The list shows the new name as soon as the save is answered, without the window
            // being opened again.
            QCOMPARE(Cell(cranesGrid(), 0, 2), QStringLiteral("КБ-403 № 17"));
        });
        const ArchivedCrane crane = stored().cranes().front();
        QCOMPARE(crane.details.name, QStringLiteral("КБ-403 № 17"));
        QCOMPARE(crane.details.site, QStringLiteral("Порт, причал 3"));
        QCOMPARE(crane.details.notes, notes);
    }

    void twoReadoutsCompare()
    {
        // Between the two readouts the motor hours go up from 10 to 25 and the cycle counter falls
        // from 100 to 90, so the comparison has both a gain and a reset to show.
        const KeyImage earlier = Key(9, 10, 100);
        KeyImage later = Key(9, 25, 90);
        // The nominal capacity of winch 1 set anew in between: 12000.
        later.bytes()[21] = 12000 & 0xff;
        // The low byte goes first: 12000 is 46 * 256 + 224, so byte 21 gets 224 and byte 22 gets
        // 46.
        later.bytes()[22] = 12000 >> 8;
        // The later readout is stored first, so the comparison can't rest on the order in which
        // they came into the archive.
        recorder->keep(later, ReadoutOrigin::Device, QStringLiteral("COM1"));
        recorder->keep(earlier, ReadoutOrigin::Device, QStringLiteral("COM1"));
        // The expected rows come from the comparison itself, called directly with the earlier
        // readout first. The window has to pick the same order and show every row.
        const std::vector<ostrevik::ComparisonRow> expected =
            ostrevik::ComparisonRows(ostrevik::CompareReadouts(earlier, later));
        whileShown([&] {
            // One selected row is not enough: the grid stays empty and the box checked at the end
            // appears.
            readoutsGrid().selectRow(1);
            compareButton().click();
            QCOMPARE(comparisonGrid().rowCount(), 0);
            readoutsGrid().selectAll();
            compareButton().click();
            QTRY_VERIFY(Idle(*program));
            QCOMPARE(comparisonGrid().rowCount(), static_cast<int>(expected.size()));
            for (int r = 0; r < static_cast<int>(expected.size()); ++r) {
                QCOMPARE(Cell(comparisonGrid(), r, 0), QString::fromStdString(expected[r].label));
                QCOMPARE(Cell(comparisonGrid(), r, 1), QString::fromStdString(expected[r].winch1));
                QCOMPARE(Cell(comparisonGrid(), r, 2), QString::fromStdString(expected[r].winch2));
            }
            // The calibration changed comes first; the counter that went back reads so, the
            // motor hours were added.
            QCOMPARE(Cell(comparisonGrid(), 0, 0), QStringLiteral("Юстировка TM_G_NOM:"));
            QVERIFY(Cell(comparisonGrid(), 0, 1).endsWith(QStringLiteral(" → 12000")));
            QCOMPARE(Cell(comparisonGrid(), 0, 2), QStringLiteral("без изменений"));
            QCOMPARE(Cell(comparisonGrid(), 1, 1), QStringLiteral("сброс: 100 → 90"));
            // 25 - 10 = 15 hours gained.
            QCOMPARE(Cell(comparisonGrid(), 11, 1), QStringLiteral("+00015:00"));
        });
        QCOMPARE(messages->messages.size(), 1u);
        QCOMPARE(messages->messages[0].text,
                 QStringLiteral("Выберите два считывания одного крана !"));
    }

    void withoutAnOfficeTheWindowIsAsItWas()
    {
        recorder->keep(Key(12, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        whileShown([&] {
            // isHidden() asks about the label's own state, so the answer doesn't depend on whether
            // its parent is on screen.
            QVERIFY(Control<QLabel>(*window, "officeLabel")->isHidden());
            QVERIFY(!Control<QAction>(*window, "deliverAction")->isVisible());
            QCOMPARE(Rows(cranesGrid()), 1);
        });
        QVERIFY(!program->program.office.busy());
        QVERIFY(messages->messages.empty());
    }

    void serverAddressInTheWindowIsTheOffice()
    {
        if (!ArchiveEngine::isPostgres())
            QSKIP("a server's address needs the server");
        // Cleared so that the address comes from the window and the saved settings alone.
        qunsetenv("OSTREVIK_ARCHIVE");
        const QString office = m_engine.freshAddress().text();
        QLabel &line = *Control<QLabel>(*window, "officeLabel");
        whileShown([&] {
            addressEdit().setText(office);
            connectButton().click();
            QTRY_VERIFY(Idle(*program));
            QCOMPARE(ArchiveSettings::savedOfficeAddress(), office);
            QVERIFY(!line.isHidden());
            QVERIFY(Control<QAction>(*window, "deliverAction")->isVisible());
            // The link reports its state in its own time, so the line is waited for even after
            // both queues are empty.
            QTRY_COMPARE(line.text(), QStringLiteral("офис: доступен"));
            QTRY_VERIFY(stateLabel().text().startsWith(QStringLiteral("Архив: postgresql://")));
            // Nothing: no office, and the user's own file.
            addressEdit().clear();
            connectButton().click();
            QTRY_VERIFY(Idle(*program));
            QVERIFY(line.isHidden());
            QVERIFY(!Control<QAction>(*window, "deliverAction")->isVisible());
        });
        // The cleared address is saved as empty, which also leaves no office behind for the tests
        // that follow.
        QCOMPARE(ArchiveSettings::savedOfficeAddress(), QString());
        QVERIFY(messages->messages.empty());
    }

    void addressIsChosenInTheWindow()
    {
        qunsetenv("OSTREVIK_ARCHIVE");
        const QString other =
            QStringLiteral("sqlite:") + m_folder.filePath(QStringLiteral("other.sqlite"));
        whileShown([&] {
            // An address with a password in it is refused with one box and not saved. The second
            // address is entered straight afterwards and must be accepted.
            addressEdit().setText(QStringLiteral("postgresql://u:secret@h/k"));
            connectButton().click();
            addressEdit().setText(other);
            connectButton().click();
            QTRY_VERIFY(Idle(*program));
            QVERIFY(stateLabel().text().contains(QStringLiteral("other.sqlite")));
        });
        QCOMPARE(messages->messages.size(), 1u);
        QVERIFY(messages->messages[0].text.contains(QStringLiteral("пароль")));
        // Kept for the next run, and no password anywhere.
        QCOMPARE(ArchiveSettings::savedAddress(), other);
        recorder->keep(Key(11, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        QTRY_VERIFY(Idle(*program));
        // Opens the archive that the settings now name and finds the one crane just kept, so the
        // recorder did move to the chosen file.
        QCOMPARE(KeyArchive(ArchiveSettings::localAddress()).cranes().size(), 1u);
        // Saved settings outlive the program, so the choice is taken back before the next test.
        ArchiveSettings::saveAddress(QString());
    }

    void anotherUsersSaveIsNeitherLostNorWipedSilently_data()
    {
        QTest::addColumn<bool>("typeName"); // else only a note
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("notes");
        // The other user has saved the name КБ-403 and the site Порт. In this row our user typed
        // only a note, which touches neither, so the two saves are joined without a question.
        QTest::newRow("a note beside their name")
            << false << false << 0 << u"КБ-403"_s << u"Порт"_s << u"осмотр"_s;
        // Both sides changed the name, so there is one question. With "no" their record stands as
        // a whole, and the note typed beside the name is dropped as well.
        QTest::newRow("a name over theirs, kept theirs")
            << true << false << 1 << u"КБ-403"_s << u"Порт"_s << u""_s;
        // With "yes" our name and note are written, but the site, which our user never touched,
        // stays theirs.
        QTest::newRow("a name over theirs, wrote ours")
            << true << true << 1 << u"КБ-100"_s << u"Порт"_s << u"осмотр"_s;
    }
    void anotherUsersSaveIsNeitherLostNorWipedSilently()
    {
        QFETCH(bool, typeName);
        QFETCH(bool, answer);
        QFETCH(int, questions);
        QFETCH(QString, name);
        QFETCH(QString, site);
        QFETCH(QString, notes);
        const std::unique_ptr<ProgramFixture> other = sharedArchiveWithOtherProgram();
        // Queued in every row, though the row without a conflict must not use it; the count of
        // questions shows whether it did.
        messages->answers = {answer};
        whileShown([&] {
            // Opened before the other user saved: the fields are blank. What the user types
            // stays typed over the blank whether the news of the other's save comes before the
            // click or after it.
            QCOMPARE(craneNameEdit().text(), QString());
            if (typeName)
                craneNameEdit().setText(QStringLiteral("КБ-100"));
            craneNotesEdit().setPlainText(QStringLiteral("осмотр"));
            saveInWindow(*other, {QStringLiteral("КБ-403"), QStringLiteral("Порт"), {}});
            saveCraneButton().click();
            QTRY_VERIFY(Idle(*program));
            // The fields show what the archive now holds.
            QCOMPARE(craneNameEdit().text(), name);
            QCOMPARE(craneSiteEdit().text(), site);
        });
        QCOMPARE(int(messages->questions.size()), questions);
        if (questions) {
            // The question has to name both versions, theirs and ours, or the user could not tell
            // what is about to be replaced.
            QVERIFY(messages->questions[0].text.contains(QStringLiteral("«КБ-403»")));
            QVERIFY(messages->questions[0].text.contains(QStringLiteral("«КБ-100»")));
        }
        QVERIFY(messages->messages.empty());
        // Read from the archive again, so that agreement between the fields and the grid alone
        // can't pass the test.
        const CraneDetails now = stored(8);
        QCOMPARE(QStringList({now.name, now.site, now.notes}), QStringList({name, site, notes}));
    }

    void openWindowShowsOtherUsersChangesWhenItComesToTheFront()
    {
        const std::unique_ptr<ProgramFixture> other = sharedArchiveWithOtherProgram();
        whileShown([&] {
            QVERIFY(QTest::qWaitForWindowActive(window));
            // Typed but not saved: this is the text that a refresh of the window could wipe.
            craneNotesEdit().setPlainText(QStringLiteral("не дописано"));
            other->program.archiveWindow.showArchive();
            // Activation has to leave the first window here, otherwise bringing it back below
            // would be no change and would trigger nothing.
            QVERIFY(QTest::qWaitForWindowActive(&other->program.archiveWindow));
            QTRY_VERIFY(Idle(*other));
            Control<QLineEdit>(other->program.archiveWindow, "craneSiteEdit")
                ->setText(QStringLiteral("Порт"));
            Control<QPushButton>(other->program.archiveWindow, "saveCraneButton")->click();
            QTRY_VERIFY(Idle(*other));
            other->program.archiveWindow.hide();
            // Coming to the front is what makes the window look at the archive again. The wait is
            // on the cell and not on Idle(), which could already hold before the refresh has been
            // asked for.
            window->activateWindow();
            QTRY_COMPARE(Cell(cranesGrid(), 0, 3), QStringLiteral("Порт"));
            // What the user was typing is still there.
            QCOMPARE(craneNotesEdit().toPlainText(), QStringLiteral("не дописано"));
            QCOMPARE(craneSiteEdit().text(), QStringLiteral("Порт"));
        });
        // Closing kept the note beside the other user's site.
        QCOMPARE(stored(8).site, QStringLiteral("Порт"));
        QCOMPARE(stored(8).notes, QStringLiteral("не дописано"));
    }

    void archiveAwayWhenTheWindowComesToTheFrontIsToldWithoutABox()
    {
        recorder->keep(Key(8, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        const QString blocker = m_folder.filePath(QStringLiteral("blocker"));
        QFile(blocker).open(QIODevice::WriteOnly);
        whileShown([&] {
            QVERIFY(QTest::qWaitForWindowActive(window));
            // The archive is moved to an impossible path while the window is up and its list is
            // filled, as if the disk or server had gone.
            qputenv("OSTREVIK_ARCHIVE",
                    (QStringLiteral("sqlite:") + blocker + QStringLiteral("/a.sqlite")).toUtf8());
            ReopenArchive(*recorder);
            // Any other window will do; it only takes the activation away, so that the archive
            // window can come to the front again.
            QWidget elsewhere;
            elsewhere.show();
            elsewhere.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
            window->activateWindow();
            QTRY_VERIFY(stateLabel().text().contains(blocker));
            // Rows of an archive that can't be reached are not left standing as if they were
            // current. The reason is in the state line, and no box may appear, since the user
            // asked for nothing.
            QCOMPARE(Rows(cranesGrid()), 0);
        });
        QVERIFY(messages->messages.empty());
    }

    void typedDetailsAreKeptWhenTheCraneIsLeft_data()
    {
        QTest::addColumn<bool>("close"); // else another crane is clicked
        QTest::newRow("another crane") << false;
        QTest::newRow("window closed") << true;
    }
    void typedDetailsAreKeptWhenTheCraneIsLeft()
    {
        QFETCH(bool, close);
        recorder->keep(Key(3, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        recorder->keep(Key(4, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        whileShown([&] {
            cranesGrid().selectRow(0);
            // Nothing presses the save button in this test. The name reaches the archive only
            // because the crane is left, here by a click on the next row or, in the other data
            // row, by closing the window.
            craneNameEdit().setText(QStringLiteral("Кран 3"));
            if (!close) {
                cranesGrid().selectRow(1);
                QTRY_VERIFY(Idle(*program));
                // The field now belongs to crane 4, which has no name. Text carried over would be
                // saved to the wrong crane on the next move.
                QCOMPARE(craneNameEdit().text(), QString());
                QCOMPARE(Cell(cranesGrid(), 0, 2), QStringLiteral("Кран 3"));
                QCOMPARE(Cell(cranesGrid(), cranesGrid().currentIndex().row(), 0),
                         QStringLiteral("4"));
            }
        });
        // Checked after the window has closed, so both data rows are covered. Crane 4 must still
        // be blank.
        QCOMPARE(stored(3).name, QStringLiteral("Кран 3"));
        QCOMPARE(stored(4).name, QString());
        QVERIFY(messages->messages.empty());
    }

    void cranesSortByClickAndFilterByText()
    {
        for (std::uint16_t limiter : {9, 10, 200})
            recorder->keep(Key(limiter, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        // Written straight into the archive on its own thread, without the window, which is opened
        // only afterwards and reads the details with its list.
        InArchive(*recorder, [](KeyArchive &archive) {
            archive.setCraneDetails(9, 2104, {QStringLiteral("КБ-9"), {}, {}});
            archive.setCraneDetails(200, 2104, {{}, QStringLiteral("Порт, причал 9"), {}});
        });
        whileShown([&] {
            // Ten cranes fit with the header.
            const QTableView &grid = cranesGrid();
            QVERIFY2(grid.viewport()->height() >= 10 * grid.verticalHeader()->defaultSectionSize(),
                     qPrintable(QString::number(grid.viewport()->height())));
            // A real click on the first header section, five pixels in from its edge. The list
            // starts in ascending order, so the first click turns it round.
            QTest::mouseClick(
                cranesGrid().horizontalHeader()->viewport(), Qt::LeftButton, {},
                QPoint(cranesGrid().horizontalHeader()->sectionViewportPosition(0) + 5, 5));
            // By value, not by text: 200, 10, 9.
            QStringList order;
            for (int r = 0; r < Rows(grid); ++r)
                order << Cell(grid, r, 0);
            // Sorted as text in descending order, the limiters would come as 9, 200, 10.
            QCOMPARE(order, QStringList({u"200"_s, u"10"_s, u"9"_s}));
            // A row shows its own crane's details and readouts.
            cranesGrid().selectRow(2);
            QCOMPARE(craneNameEdit().text(), QStringLiteral("КБ-9"));
            QCOMPARE(readoutsGrid().rowCount(), 1);
            const auto shown = [&] {
                // The filter hides rows and leaves them in the model, so the hidden ones are
                // skipped here and the order of the sort shows through.
                QStringList rows;
                for (int r = 0; r < Rows(grid); ++r) {
                    if (!grid.isRowHidden(r))
                        rows << Cell(grid, r, 0);
                }
                return rows;
            };
            // With "9", crane 200 is found by its site, "Порт, причал 9", and crane 9 by its
            // number and name, while crane 10 has neither. The last filter is empty and brings all
            // the rows back in the same order.
            const std::pair<QString, QStringList> filters[] = {
                {QStringLiteral("9"), {u"200"_s, u"9"_s}}, // a limiter, a site
                {QStringLiteral("кб-"), {u"9"_s}},         // a name, any case
                {QStringLiteral("причал"), {u"200"_s}},    // a site
                {QStringLiteral("нет такого"), {}},
                {QString(), {u"200"_s, u"10"_s, u"9"_s}}};
            for (const auto &[text, rows] : filters) {
                craneFilterEdit().setText(text);
                QCOMPARE(shown(), rows);
            }
        });
    }

    // Each column by its own figures: the readouts as numbers (10 after 2), the latest
    // readout by the day it came in, shown with its year; the rows are the archive's cranes.
    void cranesSortByNumbersAndDates()
    {
        // Limiter and number of readouts. They are chosen so that the orders by limiter, by count
        // and by time of arrival all differ, and a sort by the wrong column can't pass.
        const std::pair<std::uint16_t, int> cranes[] = {{30, 2}, {5, 10}, {400, 1}};
        for (const auto &[limiter, readouts] : cranes) {
            InArchive(*recorder, [limiter, readouts](KeyArchive &archive) {
                // Each readout gets other motor hours, 10, 11 and so on. Equal ones would be the
                // same bytes and count as a single readout.
                for (int r = 0; r < readouts; ++r)
                    archive.add(Key(limiter, static_cast<std::uint16_t>(10 + r), 1),
                                ReadoutOrigin::File, QStringLiteral("/k/%1.512").arg(r));
            });
            QTest::qWait(5); // the next crane's latest readout a moment later
        }
        const std::vector<ArchivedCrane> archived =
            InArchive(*recorder, [](KeyArchive &archive) { return archive.cranes(); });
        whileShown([&] {
            const QTableView &grid = cranesGrid();
            QCOMPARE(Rows(grid), 3);
            QCOMPARE(grid.model()->headerData(6, Qt::Horizontal).toString(),
                     QStringLiteral("Последнее считывание"));
            for (const ArchivedCrane &c : archived) {
                // Looks the row up by its limiter, as a crane's place in the list depends on the
                // sort. A crane that is not listed gives -1 and fails the check below.
                const auto row = [&] {
                    for (int r = 0; r < Rows(grid); ++r) {
                        if (Cell(grid, r, 0) == QString::number(c.limiterId))
                            return r;
                    }
                    return -1;
                }();
                QVERIFY(row >= 0);
                QCOMPARE(Cell(grid, row, 4), QString::number(c.readoutCount));
                QCOMPARE(Cell(grid, row, 5), ArchiveGrid::hoursText(c.lastMotorMinutes));
                QCOMPARE(Cell(grid, row, 6),
                         c.lastArchivedAt.toLocalTime().toString(u"yyyy-MM-dd hh:mm"_s));
            }
            const auto order = [&](int column, Qt::SortOrder sortOrder) {
                const_cast<QTableView &>(grid).sortByColumn(column, sortOrder);
                QStringList limiters;
                for (int r = 0; r < Rows(grid); ++r)
                    limiters << Cell(grid, r, 0);
                return limiters;
            };
            // By number the counts run 1, 2, 10. As text, 10 would come before 2 and crane 5 would
            // move ahead of crane 30.
            QCOMPARE(order(4, Qt::AscendingOrder), QStringList({u"400"_s, u"30"_s, u"5"_s}));
            QCOMPARE(order(4, Qt::DescendingOrder), QStringList({u"5"_s, u"30"_s, u"400"_s}));
            // The cranes were filled in the order 30, 5, 400, each after a short pause, so their
            // latest readouts have that order too.
            QCOMPARE(order(6, Qt::AscendingOrder), QStringList({u"30"_s, u"5"_s, u"400"_s}));
            QCOMPARE(order(6, Qt::DescendingOrder), QStringList({u"400"_s, u"5"_s, u"30"_s}));
            QCOMPARE(order(0, Qt::AscendingOrder), QStringList({u"5"_s, u"30"_s, u"400"_s}));
            // Equal names, either way in the order of the cranes.
            QCOMPARE(order(2, Qt::DescendingOrder), QStringList({u"5"_s, u"30"_s, u"400"_s}));
            QCOMPARE(order(2, Qt::AscendingOrder), QStringList({u"5"_s, u"30"_s, u"400"_s}));
            // The header and its sort mark stay whole.
            const QHeaderView &header = *grid.horizontalHeader();
            for (int c = 0; c + 1 < header.count(); ++c)
                QVERIFY2(header.sectionSize(c) >= header.sectionSizeHint(c),
                         qPrintable(QString::number(c)));
        });
    }

    // Cranes renamed elsewhere while the list is sorted by name: each row moves to its place,
    // no list read anew, and a later sort by name places them by their new names, not by the
    // places made when the list came.
    void changedCranesTakeTheirPlacesInTheSort()
    {
        const std::pair<std::uint16_t, QString> cranes[] = {
            {1, u"Б"_s}, {2, u"В"_s}, {3, u"Г"_s}, {4, u"Д"_s}};
        for (const auto &[limiter, name] : cranes) {
            recorder->keep(Key(limiter, 1, 1), ReadoutOrigin::Device, u"COM1"_s);
            InArchive(*recorder, [limiter, name](KeyArchive &archive) {
                archive.setCraneDetails(limiter, 2104, {name, {}, {}});
            });
        }
        whileShown([&] {
            QTableView &grid = cranesGrid();
            // Counts the times the whole list was replaced. It is checked at the end, as a reset
            // would also give the right order but lose the user's place in the list.
            QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);
            const auto order = [&] {
                QStringList limiters;
                for (int r = 0; r < Rows(grid); ++r)
                    limiters << Cell(grid, r, 0);
                return limiters;
            };
            grid.sortByColumn(ArchiveCranesModel::Name, Qt::AscendingOrder);
            // Each step starts from the names the one before it left. After the first they run В,
            // Г, Д, Е, which is cranes 2, 3, 4, 1. After the last they are а, Вб, Е, Ж, which is
            // 4, 3, 1, 2.
            const std::pair<std::pair<std::uint16_t, QString>, QStringList> steps[] = {
                {{1, u"Е"_s}, {u"2"_s, u"3"_s, u"4"_s, u"1"_s}},  // the first to the end
                {{4, u"а"_s}, {u"4"_s, u"2"_s, u"3"_s, u"1"_s}},  // to the front, any case
                {{3, u"Вб"_s}, {u"4"_s, u"2"_s, u"3"_s, u"1"_s}}, // stays
                {{2, u"Ж"_s}, {u"4"_s, u"3"_s, u"1"_s, u"2"_s}}};
            for (const auto &[renamed, rows] : steps) {
                const auto &[limiter, name] = renamed;
                InArchive(*recorder, [limiter, name](KeyArchive &archive) {
                    archive.setCraneDetails(limiter, 2104, {name, {}, {}});
                });
                // The archive was changed behind the window's back, so the window is told which
                // crane to read again. The new place comes with the archive's answer, hence the
                // wait.
                window->craneChanged(limiter, 2104);
                QTRY_COMPARE_WITH_TIMEOUT(order(), rows, 60000);
            }
            // Sorting by another column first makes the sort by name work out every place again,
            // and so shows whether it uses the new names. Descending they run Ж, Е, Вб, а, that is
            // 2, 1, 3, 4.
            grid.sortByColumn(ArchiveCranesModel::Limiter, Qt::AscendingOrder);
            grid.sortByColumn(ArchiveCranesModel::Name, Qt::DescendingOrder);
            QCOMPARE(order(), QStringList({u"2"_s, u"1"_s, u"3"_s, u"4"_s}));
            QCOMPARE(reset.count(), 0);
        });
    }

    void craneFieldsHoldASiteNameWhole()
    {
        recorder->keep(Key(12, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        whileShown([&] {
            for (QLineEdit *edit :
                 {&craneNameEdit(), Control<QLineEdit>(*window, "craneSiteEdit")}) {
                // Measured in the field's own font, so the test holds for whatever font the
                // platform picks. With a text of 90 pixels and a frame of 2, the field must be at
                // least 90 + 2 * 2 + 4 = 98 wide.
                const int text =
                    edit->fontMetrics().horizontalAdvance(QStringLiteral("Стройка Север"));
                QVERIFY2(edit->width() >=
                             text + 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                                 4,
                         qPrintable(QStringLiteral("%1 < %2").arg(edit->width()).arg(text)));
            }
        });
    }

    void readingTimeHasTheYearTheReadoutCameIn()
    {
        recorder->keep(Key(12, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        const ArchivedReadout readout = InArchive(
            *recorder, [](KeyArchive &archive) { return archive.readouts(12, 2104).at(0); });
        whileShown([&] {
            const QString cell = Cell(readoutsGrid(), 0, 0);
            // The cell starts with the time as the readout gives it and also holds the date on
            // which it was stored, year included.
            QVERIFY2(cell.startsWith(readout.readingTime), qPrintable(cell));
            QVERIFY2(cell.contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))),
                     qPrintable(cell));
        });
    }

    void tabOrderFollowsTheLayout()
    {
        recorder->keep(Key(12, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        whileShown([&] {
            // The controls in the order Tab should visit them. A new control that takes the focus
            // needs its place in this list, or the check fails at its neighbour.
            const std::vector<QWidget *> order{
                &addressEdit(),   &connectButton(), &craneFilterEdit(), &cranesGrid(),
                &craneNameEdit(), &craneSiteEdit(), &craneNotesEdit(),  &saveCraneButton(),
                &readoutsGrid(),  &openButton(),    &exportButton(),    &removeButton(),
                &compareButton(), &importButton(),  &comparisonGrid()};
            for (std::size_t i = 0; i + 1 < order.size(); ++i) {
                QWidget *next = order[i]->nextInFocusChain();
                // The chain also links labels, containers and hidden widgets, which Tab passes
                // over, so they are skipped. It is a ring that leads back to the starting control,
                // which is visible and takes the focus, so the loop ends.
                while (next->focusPolicy() == Qt::NoFocus || !next->isVisible())
                    next = next->nextInFocusChain();
                QCOMPARE(next, order[i + 1]);
            }
        });
    }

    void checkListsDamagedReadoutsAndTheLogShowsWhoDidWhat()
    {
        recorder->keep(Key(13, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        recorder->keep(Key(14, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        whileShown([&] {
            // The first check runs on undamaged readouts and must report none; only then does the
            // second report mean anything.
            checkAction().trigger();
            QTRY_VERIFY(Idle(*program));
            const auto [address, hash] = InArchive(*recorder, [](KeyArchive &archive) {
                return std::pair(archive.address(), archive.readouts(14, 2104).at(0).hash);
            });
            // Replaces the stored image with 65536 letters x and leaves the recorded hash as it
            // was, so the bytes no longer match it. This goes past KeyArchive, straight to the
            // database.
            ArchiveEngine::rawQuery(address,
                                    QStringLiteral("UPDATE readout_image SET image = ? WHERE "
                                                   "readout_id = (SELECT id FROM readout WHERE "
                                                   "sha256 = ?)"),
                                    {QByteArray(65536, 'x'), hash});
            checkAction().trigger();
            QTRY_VERIFY(Idle(*program));
            QCOMPARE(messages->messages.size(), 2u);
            QVERIFY(messages->messages[0].text.contains(QStringLiteral("нет")));
            QVERIFY2(messages->messages[1].text.contains(QStringLiteral("считываний: 1")),
                     qPrintable(messages->messages[1].text));
            QVERIFY(messages->messages[1].text.contains(hash.left(12)));
            // Crane 13 was left alone and must not be listed beside the damaged readout of crane
            // 14.
            QVERIFY(!messages->messages[1].text.contains(QStringLiteral("  13 ")));

            // Makes the newest entry of the log one whose crane, action and text are known.
            InArchive(*recorder, [](KeyArchive &archive) {
                archive.setCraneDetails(13, 2104, {QStringLiteral("Кран 13"), {}, {}});
            });
            journalAction().trigger();
            QTRY_VERIFY(Idle(*program));
            auto *journal = &journalWindow();
            QVERIFY(journal->isVisible());
            const QTableWidget &journalGrid = *Control<QTableWidget>(*journal, "journalGrid");
            const std::vector<AuditEntry> log =
                InArchive(*recorder, [](KeyArchive &archive) { return archive.auditLog(); });
            // The log is read oldest first and the journal shows it the other way round, so its
            // row 0 is compared with log.back().
            QCOMPARE(journalGrid.rowCount(), static_cast<int>(log.size()));
            // The newest first, with who and where.
            QCOMPARE(Cell(journalGrid, 0, 1), QStringLiteral("сведения о кране"));
            QCOMPARE(Cell(journalGrid, 0, 2), log.back().user);
            QCOMPARE(Cell(journalGrid, 0, 3), log.back().host);
            QVERIFY(Cell(journalGrid, 0, 4).startsWith(QStringLiteral("13 ")));
            QVERIFY(Cell(journalGrid, 0, 6).contains(QStringLiteral("Кран 13")));
            QCOMPARE(Cell(journalGrid, journalGrid.rowCount() - 1, 1),
                     QStringLiteral("добавлено считывание"));
            journal->close();
        });
        // Both are in the window's context menu.
        QVERIFY(window->actions().contains(&checkAction()));
        QVERIFY(window->actions().contains(&journalAction()));
    }

    // The log keeps the archive's stored words, which the dump tool prints as they are; the
    // journal says them in Russian, the paths and names as given.
    void journalSaysInRussianWhatTheLogKeeps()
    {
        // Each call from here on leaves one entry in the log, eight in all, with every kind of
        // action among them.
        recorder->keep(Key(21, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        InArchive(*recorder, [](KeyArchive &archive) {
            const QString hash =
                archive.add(Key(22, 1, 1), ReadoutOrigin::File, QStringLiteral("/tmp/file a.512"))
                    .hash;
            archive.add(Key(23, 1, 1), ReadoutOrigin::File, QStringLiteral("/tmp/k.512"));
            archive.setCraneDetails(21, 2104, {QStringLiteral("Кран 21"), {}, {}});
            archive.setCraneDesign(21, 2104, QStringLiteral("crane=A5;winch1=M5;winch2=M4"));
            archive.logImport(1, 0, 0);
            // The readout has to go before its crane: a crane that still has one can't be removed.
            archive.remove(hash);
            archive.removeCrane(22, 2104);
        });
        const std::vector<AuditEntry> log =
            InArchive(*recorder, [](KeyArchive &archive) { return archive.auditLog(); });
        // In this test the name means the list of the log's action words and hides the method
        // stored().
        QStringList stored;
        for (const AuditEntry &e : log)
            stored << e.action;
        QCOMPARE(stored, QStringList({u"add"_s, u"add"_s, u"add"_s, u"crane"_s, u"design"_s,
                                      u"import"_s, u"remove"_s, u"remove-crane"_s}));
        whileShown([&] {
            journalAction().trigger();
            QTRY_VERIFY(Idle(*program));
            const QTableWidget &grid = *Control<QTableWidget>(journalWindow(), "journalGrid");
            QStringList actions;
            // From the last row up, so the actions come in the order they were done and line up
            // with the stored words above.
            for (int r = grid.rowCount() - 1; r >= 0; --r)
                actions << Cell(grid, r, 1);
            QCOMPARE(actions, QStringList({u"добавлено считывание"_s, u"добавлено считывание"_s,
                                           u"добавлено считывание"_s, u"сведения о кране"_s,
                                           u"конструкция крана"_s, u"импорт файлов"_s,
                                           u"удалено считывание"_s, u"удалён кран"_s}));
            const int oldest = grid.rowCount() - 1;
            QCOMPARE(Cell(grid, oldest, 6), QStringLiteral("устройство COM1"));
            // The source as the system writes a path, as the archive keeps it.
            const QString file = QDir::toNativeSeparators(QStringLiteral("/tmp/file a.512"));
            QCOMPARE(Cell(grid, oldest - 1, 6), u"файл "_s + file);
            // Row 0 is the removal of the crane, row 1 the removal of the readout before it. That
            // entry must still say where the readout came from and since when it had been in the
            // archive.
            const QString removed = Cell(grid, 1, 6);
            QVERIFY2(removed.contains(u", файл "_s + file + u", в архиве с "_s),
                     qPrintable(removed));
            // The log's own word "file" must not get through to the journal untranslated.
            QVERIFY2(!removed.contains(QStringLiteral("file /")), qPrintable(removed));
            // When, with its year, in the form of the program's own lists.
            QCOMPARE(Cell(grid, 0, 0),
                     log.back().at.toLocalTime().toString(u"yyyy-MM-dd hh:mm:ss"_s));
            journalWindow().close();
        });
    }

    void refusedAddressLeavesTheFieldOnTheArchiveInUse()
    {
        recorder->keep(Key(15, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        whileShown([&] {
            // Refused because of the password in it. The archive in use stays open, so both the
            // field and the list have to go back to it.
            addressEdit().setText(QStringLiteral("postgresql://u:secret@h/k"));
            connectButton().click();
            QTRY_VERIFY(Idle(*program));
            QCOMPARE(addressEdit().text(), QStringLiteral("sqlite:") + shownArchivePath());
            QVERIFY(stateLabel().text().contains(shownArchivePath()));
            // The state line names the archive still in use and also the reason for the refusal,
            // which stays readable after the box is closed.
            QVERIFY(stateLabel().text().contains(QStringLiteral("пароль")));
            QCOMPARE(Rows(cranesGrid()), 1);
        });
        QCOMPARE(messages->messages.size(), 1u);
    }

    void reportTakesTheCraneNameFromTheArchive_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QStringLiteral("КБ-403 № 17");
        QTest::newRow("typed stays") << QStringLiteral("свой") << QStringLiteral("свой");
    }
    void reportTakesTheCraneNameFromTheArchive()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        recorder->keep(Key(16, 1, 1), ReadoutOrigin::Device, QStringLiteral("COM1"));
        InArchive(*recorder, [](KeyArchive &archive) {
            archive.setCraneDetails(16, 2104, {QStringLiteral("КБ-403 № 17"), {}, {}});
        });
        // Put in before the readout is opened. An empty field is filled with the archive's name
        // for the crane, while a name the user has typed is left alone.
        program->program.Form_Report.Edit_name->setText(typed);
        whileShown([&] {
            readoutsGrid().selectRow(0);
            openButton().click();
            QTRY_VERIFY(Idle(*program));
        });
        // The name comes with the archive's answer.
        QTRY_VERIFY(Idle(*program));
        QCOMPARE(program->program.Form_Report.Edit_name->text(), expected);
    }
};

// The window needs a full QApplication, which this macro creates; the tests without widgets use
// the GUI-less one.
QTEST_MAIN(ArchiveWindowTest)
#include "ArchiveWindowTest.moc"
