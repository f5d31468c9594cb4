// The key window reading keys from usi-sim over a real pseudo-terminal, and saving images.
#include "KeyWindowFixture.h"
#include "UsiSimulator.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using ostrevik::KeyImage;

namespace
{

// Takes the first argument of each recorded signal, in the order they were sent, so a test can
// compare the whole course of the progress bar and not just its end.
QList<int> Positions(const QSignalSpy &spy)
{
    QList<int> positions;
    for (const QList<QVariant> &call : spy)
        positions << call.at(0).toInt();
    return positions;
}

// Both ends are included: Range(1, 11) gives eleven values, and a last below first gives an empty
// list.
QList<int> Range(int first, int last)
{
    QList<int> values;
    for (int v = first; v <= last; ++v)
        values << v;
    return values;
}

} // namespace

// Drives the key window through a fixture that each test builds anew, so no port, image or queued
// dialog answer passes from one test to the next. Qt Test runs the private slots in order of
// declaration and calls a slot once for each row of its _data partner. Most tests load an image
// first, point the port at a simulator, run one read to its end, then check messages, image,
// buttons and port.
class KeyWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Checks the state before any read. The device mapping is replaced with made-up paths so that
    // the tooltips do not depend on the machine.
    void startsWithPortOneAndNothingToSave()
    {
        KeyWindowFixture f;
        f.key.CommPort1->setDeviceMapping([](int n) { return u"/dev/test%1"_s.arg(n); });
        // The tips have to be rebuilt after the mapping is changed for the new paths to show.
        f.key.refreshPortTips();
        QCOMPARE(f.key.windowTitle(), u" Считывание ключа"_s);
        QCOMPARE(f.key.size(), QSize(240, 51));
        QCOMPARE(f.key.ComboBox_Com->currentText(), u"Com1"_s);
        QCOMPARE(f.key.CommPort1->ComNumber(), 1);
        QVERIFY(f.key.ComboBox_Com->isEnabled());
        QVERIFY(f.key.Button_Ld->isEnabled());
        QVERIFY(!f.key.Button_Fl->isEnabled());
        QCOMPARE(f.key.ProgressBar_Ld->minimum(), 0);
        QCOMPARE(f.key.ProgressBar_Ld->maximum(), 100);
        QCOMPARE(f.key.ComboBox_Com->itemData(0, Qt::ToolTipRole).toString(), u"/dev/test1"_s);
        QCOMPARE(f.key.ComboBox_Com->itemData(1, Qt::ToolTipRole).toString(), u"/dev/test2"_s);

        // The list counts from 0 and the ports from 1, so index 1 must select port 2 and bring its
        // tip along.
        f.key.ComboBox_Com->setCurrentIndex(1);
        QCOMPARE(f.key.CommPort1->ComNumber(), 2);
        QCOMPARE(f.key.ComboBox_Com->toolTip(), u"/dev/test2"_s);
    }

    void opensBelowTheMainWindowRightEdgesAligned()
    {
        KeyWindowFixture f;
        f.main.move(200, 200);
        f.main.show();
        bool shown = false;
        QRect placed;
        // Queued before the call below, because that call does not return until the window is
        // closed. The timer fires inside the window's own event loop, notes the position and
        // closes it; without the reject the test would hang.
        QTimer::singleShot(0, &f.key, [&] {
            shown = f.key.isVisible();
            placed = f.key.frameGeometry();
            f.key.reject();
        });
        f.key.Button_KeyClick();
        QVERIFY(shown);
        // QRect::bottom() is the last row inside the frame, so the window starts at bottom() + 1
        // and touches the main window without overlapping it. The right edges are both inside
        // values and compare directly.
        QCOMPARE(placed.top(), f.main.frameGeometry().bottom() + 1);
        QCOMPARE(placed.right(), f.main.frameGeometry().right());
    }

    // Follows a key of the greatest size through the whole chain: read, archive signal, save, and
    // opening the saved file.
    void fullKeyIsReadWholeSavedAndOpened()
    {
        KeyWindowFixture f;
        const KeyImage earlier = PatternedKey(3, 1);
        const KeyImage key = PatternedKey(ostrevik::kMaxRecords, 2);
        f.load(earlier);
        // The cell shows 3 records of the earlier image, which gives the later checks for a
        // cleared display something to differ from.
        QCOMPARE(f.main.summaryCell(2, 1), u"0003"_s);
        UsiSimulator sim(key);
        f.pointAt(sim.device());
        QList<bool> enabledWhileReading;
        // Samples the controls from inside the read, at the first progress step. If that step
        // never came, the list would stay empty and fail the comparison below.
        connect(f.key.readerLink, &ReaderLink::progressPositionSet, &f.key, [&](int position) {
            if (position == 1)
                enabledWhileReading = {f.key.ComboBox_Com->isEnabled(),
                                       f.key.Button_Ld->isEnabled(), f.key.Button_Fl->isEnabled()};
        });

        f.read();

        QVERIFY(f.messages.messages.empty());
        // Compared with the key itself and not with AsRead, as a full key leaves no pages to fill.
        QVERIFY(f.main.keyImage() == key);
        QCOMPARE(enabledWhileReading, QList<bool>({false, false, false}));
        QCOMPARE(f.ranges.count(), 1);
        // The key has pages 0 to 511. The range covers the 511 pages after the first, while the
        // positions run to 512, one for each page. The bar must still end at its maximum of 511.
        QCOMPARE(f.ranges.at(0), QList<QVariant>({1, 511}));
        QCOMPARE(Positions(f.positions), Range(1, 512));
        QCOMPARE(f.key.ProgressBar_Ld->value(), f.key.ProgressBar_Ld->maximum());
        QVERIFY(f.key.Button_Fl->isEnabled());
        QVERIFY(f.portClosedAndIdle());
        // The archive hears of the key with the port it came through.
        QCOMPARE(f.keyReads.count(), 1);
        QVERIFY(f.keyReads.at(0).at(0).value<KeyImage>() == key);
        QCOMPARE(f.keyReads.at(0).at(1).toString(), u"COM1 (%1)"_s.arg(sim.device()));
        // The display is cleared, nothing of the new key decoded.
        QCOMPARE(f.main.summaryCell(2, 1), QString());
        QVERIFY(!f.main.TrackBar_Sel->isEnabled());

        // A later showing finds the window as the read left it.
        f.key.show();
        f.key.hide();
        QVERIFY(f.key.Button_Fl->isEnabled());
        QCOMPARE(f.key.ProgressBar_Ld->value(), 511);

        const QString saved = f.path(u"read.512"_s);
        f.save(saved);
        QCOMPARE(FileBytes(saved), ImageBytes(key));
        // The answer is queued before the click, since the open dialog asks for it during the
        // click.
        f.dialogs.openAnswers.push_back(saved);
        f.main.Button_LFile->click();
        QVERIFY(f.messages.messages.empty());
        // Opening the file decodes the image, which the read alone did not do, so the record count
        // appears only now.
        QCOMPARE(f.main.summaryCell(2, 1), u"5452"_s);
        QVERIFY(f.main.keyImage() == key);
    }

    // The pages beyond the block count kept the bytes of the image loaded before, so a saved
    // key carried another crane's records after its own. They hold 0xFF now, and two reads
    // of one key save the same file.
    void partialKeyFillsThePagesBeyondWithFF_data()
    {
        // The fault rows here are ones the read must ride out, so each expects the same result as
        // the plain row. The last row changes the format version in the key and has no fault.
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<int>("version");
        QTest::newRow("plain") << QStringList{} << 4;
        QTest::newRow("first page in slow pieces") << QStringList{u"first:pieces=4/250"_s} << 4;
        QTest::newRow("page in many pieces") << QStringList{u"page3:pieces=16/40"_s} << 4;
        QTest::newRow("reply just inside the wait") << QStringList{u"page2:delay=850"_s} << 4;
        QTest::newRow("format version not checked") << QStringList{} << 7;
    }
    void partialKeyFillsThePagesBeyondWithFF()
    {
        QFETCH(QStringList, faults);
        QFETCH(int, version);
        KeyWindowFixture f;
        const KeyImage earlier = PatternedKey(3, 1);
        // With 100 records the key takes 11 pages: the first and ten more.
        const KeyImage key = PatternedKey(100, 2, static_cast<std::uint8_t>(version));
        f.load(earlier);
        UsiSimulator sim(key, faults);
        f.pointAt(sim.device());

        f.read();

        QVERIFY(f.messages.messages.empty());
        // The expected image is built for 11 pages, so the comparison covers both the bytes sent
        // and the filling after them.
        QVERIFY(f.main.keyImage() == AsRead(key, 11));
        QCOMPARE(f.ranges.at(0), QList<QVariant>({1, 10}));
        QCOMPARE(Positions(f.positions), Range(1, 11));
        QCOMPARE(f.key.ProgressBar_Ld->value(), 10);
        QVERIFY(f.key.Button_Fl->isEnabled());
        QVERIFY(f.portClosedAndIdle());

        const QString saved = f.path(u"partial.512"_s);
        f.save(saved);
        QCOMPARE(FileBytes(saved), ImageBytes(AsRead(key, 11)));

        // A larger image of 4000 records goes in between, so the pages beyond the eleventh hold
        // other data before the second read. If any of it survived, the two saved files would
        // differ.
        f.load(PatternedKey(4000, 3));
        // This simulator has no faults, so the comparison also shows that a disturbed read and a
        // plain one give the same file.
        UsiSimulator again(key);
        f.pointAt(again.device());
        f.read();
        const QString savedAgain = f.path(u"partial-again.512"_s);
        f.save(savedAgain);
        QCOMPARE(FileBytes(savedAgain), FileBytes(saved));
    }

    // Every failure shows its text, closes the port, leaves the image as it was and nothing
    // to save; the next read then succeeds.
    void failedReadLeavesTheImageUnchanged_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QString>("text");
        // A failure at page k leaves the position at k + 1: page 4 cut short gives 5, and the last
        // page, 10, gives 11. The probe and the first page come before the paging and give 0.
        QTest::addColumn<int>("lastPosition"); // 0: the paging never began
        QTest::addColumn<bool>("retry");
        const QString noLink = u"Нет связи с УСИ !"_s;
        const QString notInserted = u"Ключ не вставлен в УСИ !"_s;
        const QString linkError = u"Ошибка связи с УСИ !"_s;
        // Builds a row with a single fault. Retry is switched off for the hang-ups, after which
        // the simulated device is no longer there to answer a second read.
        const auto row = [](const char *name, const QString &fault, const QString &text,
                            int position, bool retry = true) {
            QTest::newRow(name) << QStringList{fault} << text << position << retry;
        };
        row("no reply to the probe", u"probe:silent"_s, noLink, 0);
        row("probe reply too late", u"probe:delay=1300"_s, noLink, 0);
        row("probe reply 00", u"probe:status=00"_s, notInserted, 0);
        row("probe reply 02", u"probe:status=02"_s, notInserted, 0);
        row("no first page", u"first:silent"_s, linkError, 0);
        row("first page cut short", u"first:short=100"_s, linkError, 0);
        row("first page over-long", u"first:long=1"_s, linkError, 0);
        row("first page too late", u"first:delay=1300"_s, linkError, 0);
        row("first page without signature", u"first:nosig"_s, u"Ключ не идентифицирован !"_s, 0);
        row("no page 1", u"page1:silent"_s, linkError, 2);
        row("page 4 cut short", u"page4:short=50"_s, linkError, 5);
        row("last page over-long", u"page10:long=5"_s, linkError, 11);
        row("page 7 too late", u"page7:delay=1300"_s, linkError, 8);
        // The same fault has a different text by stage: at the probe there was no link yet, while
        // in the middle of a read the link has failed.
        row("device gone at the probe", u"probe:hangup"_s, noLink, 0, false);
        row("device gone mid-read", u"page5:hangup"_s, linkError, 6, false);
    }
    void failedReadLeavesTheImageUnchanged()
    {
        QFETCH(QStringList, faults);
        QFETCH(QString, text);
        QFETCH(int, lastPosition);
        QFETCH(bool, retry);
        KeyWindowFixture f;
        const KeyImage earlier = PatternedKey(3, 1);
        const KeyImage key = PatternedKey(100, 2);
        f.load(earlier);
        // Saving is possible after the load, so the disabled button further down is the work of
        // the failed read.
        QVERIFY(f.key.Button_Fl->isEnabled());
        UsiSimulator sim(key, faults);
        f.pointAt(sim.device());

        f.read();

        QCOMPARE(f.failureShown(), text);
        // The archive must not hear of a key that was not read to its end.
        QCOMPARE(f.keyReads.count(), 0);
        QVERIFY(f.main.keyImage() == earlier);
        QVERIFY(!f.key.Button_Fl->isEnabled());
        QVERIFY(f.portClosedAndIdle());
        // An empty spy stands for 0, since last() must not be called on an empty list.
        QCOMPARE(f.positions.isEmpty() ? 0 : f.positions.last().at(0).toInt(), lastPosition);
        // The display still shows the loaded file.
        QCOMPARE(f.main.summaryCell(2, 1), u"0003"_s);
        if (!retry)
            return;

        // A late reply still on its way must not be taken for the next read's answers.
        QTest::qWait(400);
        // Drops the first failure's message, so the check below speaks for the second read alone.
        // The same simulator answers it, so its fault must have struck just once.
        f.messages.messages.clear();
        f.read();
        QVERIFY2(f.messages.messages.empty(), qPrintable(f.failureShown()));
        QVERIFY(f.main.keyImage() == AsRead(key, 11));
        QVERIFY(f.key.Button_Fl->isEnabled());
        QVERIFY(f.portClosedAndIdle());
    }

    // The bar stood full from the read before while a new read waited for its first page,
    // and stayed empty after a read of one further page (e = 1, block counts 0 to 10).
    void progressBarStartsEmptyAndEndsFull_data()
    {
        // The second column is the number of pages after the first. Even a key with no records has
        // one, and 13 records are enough to need a second.
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("further");
        QTest::newRow("no records") << 0 << 1;
        QTest::newRow("ten records, e = 1") << 10 << 1;
        QTest::newRow("13 records, e = 2") << 13 << 2;
        QTest::newRow("100 records, e = 10") << 100 << 10;
    }
    void progressBarStartsEmptyAndEndsFull()
    {
        QFETCH(int, blocks);
        QFETCH(int, further);
        KeyWindowFixture f;
        // A full read first, to leave the bar at its maximum. Without that, an empty bar at the
        // start of the next read would prove nothing.
        UsiSimulator full(PatternedKey(ostrevik::kMaxRecords, 1));
        f.pointAt(full.device());
        f.read();
        QCOMPARE(f.key.ProgressBar_Ld->value(), f.key.ProgressBar_Ld->maximum());

        UsiSimulator sim(PatternedKey(blocks, 2));
        f.pointAt(sim.device());
        QList<bool> emptyWhileWaiting;
        // Connected after the first read, so it sees the second opening only. At that moment no
        // page has been asked for, and the bar must already stand at its minimum.
        connect(f.key.CommPort1, &TCommPort::OnOpen, &f.key, [&] {
            emptyWhileWaiting << (f.key.ProgressBar_Ld->value() == f.key.ProgressBar_Ld->minimum());
        });
        f.read();

        QVERIFY(f.messages.messages.empty());
        QCOMPARE(f.ranges.last(), QList<QVariant>({1, further}));
        // Demands exactly one entry, so the port must have opened once, with the bar empty.
        QCOMPARE(emptyWhileWaiting, QList<bool>{true});
        // For one further page the signalled range is 1 to 1, which has no length. The bar itself
        // needs a wider range, or its minimum and maximum would be the same and full could not be
        // told from empty.
        QVERIFY(f.key.ProgressBar_Ld->maximum() > f.key.ProgressBar_Ld->minimum());
        QCOMPARE(f.key.ProgressBar_Ld->value(), f.key.ProgressBar_Ld->maximum());
    }

    // A line error closes the port at once, while the read waits out its time-out: the port
    // choice and "Считать ключ" came back then, and a second read could start inside the
    // first.
    void portClosedByTheLineStaysBusyUntilTheReadEnds_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("device gone at the probe") << u"probe:hangup"_s;
        QTest::newRow("device gone mid-read") << u"page5:hangup"_s;
    }
    void portClosedByTheLineStaysBusyUntilTheReadEnds()
    {
        QFETCH(QString, fault);
        KeyWindowFixture f;
        UsiSimulator sim(PatternedKey(100, 2), {fault});
        f.pointAt(sim.device());
        // What the user could see and press at one moment: whether a message had come yet, and
        // whether the two controls were enabled.
        struct Seen {
            bool readEnded, loadEnabled, portChoiceEnabled;
        };
        QList<Seen> whileWaiting;
        // The port closes as soon as the line fails. The look is taken 200 ms later, when the read
        // is still waiting, because the controls must stay locked for that whole time and not just
        // at the closing itself.
        connect(f.key.CommPort1, &TCommPort::OnClose, &f.key, [&] {
            QTimer::singleShot(200, &f.key, [&] {
                whileWaiting << Seen{!f.messages.messages.empty(), f.key.Button_Ld->isEnabled(),
                                     f.key.ComboBox_Com->isEnabled()};
            });
        });

        f.read();

        QCOMPARE(f.failureShown(),
                 fault.startsWith(u"probe") ? u"Нет связи с УСИ !"_s : u"Ошибка связи с УСИ !"_s);
        // One sample must have been taken by the time the read returned. This also guards the
        // index 0 used below.
        QCOMPARE(whileWaiting.size(), 1);
        // Shows that the sample fell inside the read. Only then do the two disabled controls mean
        // anything.
        QVERIFY(!whileWaiting[0].readEnded);
        QVERIFY(!whileWaiting[0].loadEnabled);
        QVERIFY(!whileWaiting[0].portChoiceEnabled);
        QVERIFY(f.portClosedAndIdle());
    }

    // The open fails at once, yet the read is expected to wait out its time before it reports.
    void portThatCannotBeOpenedEndsTheReadAfterTheWait()
    {
        KeyWindowFixture f;
        const KeyImage earlier = PatternedKey(3, 1);
        f.load(earlier);
        f.pointAt(u"/nonexistent/usi"_s);
        QElapsedTimer clock;
        clock.start();

        f.read();

        // Checks the lower bound only, as a loaded machine may take longer.
        QVERIFY(clock.elapsed() >= 1000);
        // Two messages in a fixed order: the port's own error box first, then the window's text on
        // the end of the read.
        QCOMPARE(f.messages.messages.size(), std::size_t{2});
        QCOMPARE(f.messages.messages[0].caption, u"COM port error"_s);
        QCOMPARE(f.messages.messages[0].text, u"Can't open COM port"_s);
        QCOMPARE(f.messages.messages[0].icon, MessageService::Icon::Error);
        QCOMPARE(f.messages.messages[1].caption, u"Ostrevik"_s);
        QCOMPARE(f.messages.messages[1].text, u"Не могу открыть выбранный порт !"_s);
        QVERIFY(f.main.keyImage() == earlier);
        QVERIFY(!f.key.Button_Fl->isEnabled());
        QVERIFY(f.portClosedAndIdle());
        // No position was ever set, so the paging did not begin.
        QVERIFY(f.positions.isEmpty());
    }

    // A request to close during a read must be kept and carried out after it, without cutting the
    // read short.
    void closingTheWindowDuringAReadWaitsForItsEnd()
    {
        KeyWindowFixture f;
        const KeyImage key = PatternedKey(100, 2);
        UsiSimulator sim(key);
        f.pointAt(sim.device());
        // The window has to be visible first, or the checks on its visibility would say nothing.
        f.key.show();
        bool visibleAfterRequest = false;
        connect(f.key.readerLink, &ReaderLink::progressPositionSet, &f.key, [&](int position) {
            if (position == 3) {
                // Asks for the close from inside the read, at position 3 of 11, and looks at once:
                // the window must still be there.
                f.key.reject();
                visibleAfterRequest = f.key.isVisible();
            }
        });

        f.read();

        QVERIFY(visibleAfterRequest);
        QVERIFY(!f.key.isVisible());
        QVERIFY(f.messages.messages.empty());
        // The image is complete, so the request did not end the read early.
        QVERIFY(f.main.keyImage() == AsRead(key, 11));
        QVERIFY(f.portClosedAndIdle());
    }

    void hidingTheWindowClosesThePort()
    {
        KeyWindowFixture f;
        UsiSimulator sim(PatternedKey(3, 2));
        f.pointAt(sim.device());
        f.key.show();
        // Opens the port directly, with no read running. The disabled button on the next line
        // shows that the window took notice of it.
        f.key.CommPort1->SetOpen(true);
        QVERIFY(!f.key.Button_Ld->isEnabled());
        f.key.hide();
        QVERIFY(f.portClosedAndIdle());
    }

    // Saves an image that came from a file and compares it with that file byte by byte, so nothing
    // may be changed on the way through the window.
    void saveWritesTheImageAsLoaded()
    {
        KeyWindowFixture f;
        const KeyImage loaded = PatternedKey(40, 3);
        f.load(loaded);
        const QString target = f.path(u"copy.512"_s);
        f.save(target);
        QVERIFY(f.messages.messages.empty());
        QCOMPARE(FileBytes(target), FileBytes(f.path(u"loaded1.512"_s)));
        // Also checks what the save dialog was asked for: the filter and the suffix for a name
        // typed without one.
        QCOMPARE(f.dialogs.saveRequests.size(), std::size_t{1});
        QCOMPARE(f.dialogs.saveRequests[0].filter, u"Образ Key (*.512)"_s);
        QCOMPARE(f.dialogs.saveRequests[0].defaultSuffix, u"512"_s);
    }

    void saveReplacesALongerFileWholly()
    {
        KeyWindowFixture f;
        const KeyImage loaded = PatternedKey(40, 3);
        f.load(loaded);
        const QString target = f.path(u"old.512"_s);
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Writes 100000 bytes, more than an image of 512 pages of 128 bytes (65536). If the save
        // wrote over the start without replacing the file, the old tail would remain and the
        // comparison would fail.
        old.write(QByteArray(100000, '\x11'));
        old.close();
        f.save(target);
        QVERIFY(f.messages.messages.empty());
        QCOMPARE(FileBytes(target), ImageBytes(loaded));
    }

    void cancelledSaveWritesNothing()
    {
        KeyWindowFixture f;
        f.load(PatternedKey(40, 3));
        // An empty optional stands for a dialog that the user cancelled.
        f.dialogs.saveAnswers.push_back(std::nullopt);
        f.key.Button_Fl->click();
        QVERIFY(f.messages.messages.empty());
        // The folder holds the file from the load and nothing else, so no empty or temporary file
        // was made.
        QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), QStringList{u"loaded1.512"_s});
    }

    void saveThatCannotCreateTheFileSaysSo()
    {
        KeyWindowFixture f;
        f.load(PatternedKey(40, 3));
        // The folder "missing" does not exist, so the file cannot be created there.
        const QString target = f.path(u"missing/key.512"_s);
        f.save(target);
        QCOMPARE(f.messages.messages.size(), std::size_t{1});
        QCOMPARE(f.messages.messages[0].text, u"Не удается создать файл !"_s);
        QVERIFY(!QFile::exists(target));
        // The image is still in memory, so saving to another place must stay possible.
        QVERIFY(f.key.Button_Fl->isEnabled());
    }

    // A write that fails half-way (here the file size limit) is reported and leaves the
    // image that was there before intact, with no temporary left behind.
    void failedWriteKeepsTheExistingImage()
    {
        KeyWindowFixture f;
        f.load(PatternedKey(40, 3));
        const QString target = f.path(u"existing.512"_s);
        // The old content comes from a different key than the loaded one, so a partial or complete
        // overwrite would show.
        const QByteArray before = ImageBytes(PatternedKey(7, 4));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(before);
        old.close();

        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
        // Keeps the limits as they were. Only the soft limit is lowered, since a process may raise
        // that again up to the hard one without special rights.
        const rlimit saved = limit;
        limit.rlim_cur = 4096;
        // By default SIGXFSZ ends the process. When it is ignored, the write past the limit fails
        // with an error instead, which is the case under test. It has to be set before the limit
        // is.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        f.save(target);
        // Put back before the checks, because a failing QCOMPARE returns from the function and
        // would leave the limit on for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(f.messages.messages.size(), std::size_t{1});
        QCOMPARE(f.messages.messages[0].text, u"Не удается создать файл !"_s);
        QCOMPARE(FileBytes(target), before);
        // The names come sorted, and any other visible file in the folder would make the lists
        // differ.
        QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files),
                 QStringList({u"existing.512"_s, u"loaded1.512"_s}));
    }
};

// Supplies main with the application object that the widgets need. The moc file is included after
// it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(KeyWindowTest)
#include "KeyWindowTest.moc"
