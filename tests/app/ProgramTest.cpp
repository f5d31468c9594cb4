// The program's windows as start-up builds them, with the dialogs and boxes answered by the
// doubles and the archive a scratch SQLite file: one key after another reaches every window
// and the archive. And the program itself starts.
#include "ArchiveJob.h"
#include "NamedChild.h"
#include "ProgramFixture.h"

#include "KeyArchive.h"

#include "RecordSeries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <variant>

namespace
{

QString Sample(const char *name)
{
    return QDir(QStringLiteral(OSTREVIK_SAMPLES)).filePath(QString::fromUtf8(name));
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ostrevik::LoadedKey Loaded(const QString &path)
{
    auto loaded = ostrevik::LoadKeyFile(std::filesystem::path(path.toStdU16String()), ",");
    return std::get<ostrevik::LoadedKey>(std::move(loaded));
}

QString Absolute(const QString &folder, const QString &name)
{
    return QDir::cleanPath(QFileInfo(QDir(folder), name).absoluteFilePath());
}

// The program's own process on the offscreen platform, its settings and archive in a home
// folder of its own.
struct ProgramProcess {
    QTemporaryDir home;
    QString archive = home.filePath(QStringLiteral("archive.sqlite"));
    QProcess process;

    void start(const QStringList &arguments, const QString &folder = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("OSTREVIK_ARCHIVE"), QStringLiteral("sqlite:") + archive);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral(OSTREVIK_PROGRAM), arguments);
    }
    // Offscreen it has no window that a request to close could reach.
    ~ProgramProcess()
    {
        process.kill();
        process.waitForFinished(10000);
    }
};

} // namespace

class ProgramTest : public QObject
{
    Q_OBJECT
private slots:
    void openedKeysReachEveryWindowAndTheArchive();
    void archiveThreadOutlivesTheProgram();
    void programStartsAndRuns();
    void startOpensTheFirstFileNamed_data();
    void startOpensTheFirstFileNamed();
    void programOpensTheKeyFileOnItsCommandLine_data();
    void programOpensTheKeyFileOnItsCommandLine();
    void optionsAnswerAndEndTheRun_data();
    void optionsAnswerAndEndTheRun();

private:
    // What every window and the archive must show once `path` is opened.
    static void checkKeyEverywhere(ProgramFixture &f, const QString &path, std::size_t archived);
};

void ProgramTest::checkKeyEverywhere(ProgramFixture &f, const QString &path, std::size_t archived)
{
    OstrevikProgram &p = f.program;
    const ostrevik::LoadedKey expected = Loaded(path);
    // The archive and its window have their answers from the archive's thread.
    QTRY_COMPARE(p.recorder.pending(), 0);
    QVERIFY(f.messages.messages.empty());
    QVERIFY(p.currentKey.image() == expected.image);
    QCOMPARE(p.Form_Main.LastBlockIndex(), expected.lastBlockIndex);

    // The charts, open beside the main window, show this key.
    QVERIFY(p.chartWindow.isVisible());
    const ostrevik::RecordSeries series =
        ostrevik::BuildRecordSeries(expected.image, expected.scales);
    QCOMPARE(p.chartWindow.recordChart().series().points.size(), series.points.size());
    QCOMPARE(p.chartWindow.recordChart().series().overloads, series.overloads);
    QCOMPARE(p.chartWindow.recordChart().series().gaps, series.gaps);

    // So does "Ресурс", open too.
    QVERIFY(p.lifeWindow.isVisible());
    QVERIFY(Child<QLabel>(p.lifeWindow, "keyLabel")
                ->text()
                .startsWith(QStringLiteral("Ограничитель № %1,").arg(expected.image.LimiterId())));

    // The key window saves its bytes.
    const QString saved = f.archive.folder.filePath(QStringLiteral("saved.512"));
    f.dialogs.saveAnswers.push_back(saved);
    QVERIFY(p.Form_Key.Button_Fl->isEnabled());
    p.Form_Key.Button_Fl->click();
    QCOMPARE(FileBytes(saved), FileBytes(path));

    // The archive holds it, and the archive window, open, lists it.
    KeyArchive archive(ArchiveAddress::sqliteFile(f.archive.path));
    const std::vector<ArchivedReadout> readouts =
        archive.readouts(expected.image.LimiterId(), expected.image.InstallDate());
    QCOMPARE(readouts.size(), 1u);
    QCOMPARE(readouts[0].hash, KeyArchive::hashOf(expected.image));
    QCOMPARE(readouts[0].origin, ReadoutOrigin::File);
    QCOMPARE(readouts[0].source, QDir::toNativeSeparators(path));
    std::size_t total = 0;
    int listed = 0;
    for (const ArchivedCrane &crane : archive.cranes())
        total += static_cast<std::size_t>(crane.readoutCount);
    const QAbstractItemModel *cranes =
        p.archiveWindow.findChild<QTableView *>(QStringLiteral("cranesGrid"))->model();
    for (int r = 0; r < cranes->rowCount(); ++r)
        listed += cranes->index(r, 4).data().toInt();
    QCOMPARE(total, archived);
    QCOMPARE(listed, static_cast<int>(archived));
    QVERIFY(p.archiveWindow.isVisible());
}

void ProgramTest::openedKeysReachEveryWindowAndTheArchive()
{
    ProgramFixture f;
    OstrevikProgram &p = f.program;
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.Form_Main));

    const QString first = Sample("crane-new.512");
    f.dialogs.openAnswers.push_back(first);
    p.Form_Main.Button_LFile->click();
    // The windows beyond the recorder's own open from the context menu and stay open.
    p.chartsAction->trigger();
    p.lifeAction->trigger();
    p.archiveAction->trigger();
    checkKeyEverywhere(f, first, 1);

    // The next key replaces the first in every window while they stay open.
    const QString second = Sample("crane-partial.512");
    f.dialogs.openAnswers.push_back(second);
    p.Form_Main.Button_LFile->click();
    checkKeyEverywhere(f, second, 2);
}

void ProgramTest::archiveThreadOutlivesTheProgram()
{
    // A job that matches a regular expression on the archive's thread, as Qt's file engine
    // does on Windows for a path through a reparse point: a thread that ends after that may
    // hang the Windows build's process at its exit.
    const auto job = [](KeyArchive &) {
        const QRegularExpression volume(QStringLiteral("^Volume\\{[a-z0-9-]+\\}"),
                                        QRegularExpression::CaseInsensitiveOption);
        return std::pair(QPointer<QThread>(QThread::currentThread()),
                         volume.match(QStringLiteral("Volume{0a1b-2c}\\")).hasMatch());
    };
    std::pair<QPointer<QThread>, bool> first;
    {
        ProgramFixture f;
        first = InArchive(f.program.recorder, job);
        QVERIFY(first.second);
    }
    // The program gone, its archive's thread stays for the next one.
    QVERIFY(first.first);
    QVERIFY(first.first->isRunning());
    ProgramFixture next;
    QCOMPARE(InArchive(next.program.recorder, job).first.data(), first.first.data());
}

void ProgramTest::programStartsAndRuns()
{
    // The real program, with its Qt dialogs and boxes, on the offscreen platform: it must
    // come up and keep running until it is told to end.
    ProgramProcess program;
    program.start({});
    QVERIFY(program.process.waitForStarted(10000));
    QVERIFY2(!program.process.waitForFinished(2000),
             program.process.readAllStandardError().constData());
    QCOMPARE(program.process.state(), QProcess::Running);
}

void ProgramTest::startOpensTheFirstFileNamed_data()
{
    // Names of files in the samples' folder, "*" a file there that is no key image; the
    // test starts in the samples' folder.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << QStringList() << QString() << QString();
    QTest::newRow("a key file") << QStringList{Sample("crane-new.512")} << Sample("crane-new.512")
                                << QString();
    QTest::newRow("a name relative to the folder started in")
        << QStringList{u"crane-partial.512"_qs} << Sample("crane-partial.512") << QString();
    QTest::newRow("two key files")
        << QStringList{Sample("crane-partial.512"), Sample("crane-new.512")}
        << Sample("crane-partial.512") << QString();
    QTest::newRow("a file that is not there")
        << QStringList{Sample("no-such-key.512")} << QString() << u"Файл не удается открыть !"_qs;
    QTest::newRow("a file that is no key image, then a key file")
        << QStringList{u"*"_qs, Sample("crane-new.512")} << QString() << u"Файл не верный !"_qs;
}

void ProgramTest::startOpensTheFirstFileNamed()
{
    QFETCH(QStringList, files);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    // A folder of its own: runs of the suite side by side must not share the file.
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString notAKey = folder.filePath(QStringLiteral("not-a-key.512"));
    {
        QFile file(notAKey);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(65536, '\x11'));
    }
    files.replaceInStrings(QRegularExpression(QStringLiteral("^\\*$")), notAKey);
    const QString started = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QStringLiteral(OSTREVIK_SAMPLES)));

    ProgramFixture f;
    OstrevikProgram &p = f.program;
    QSignalSpy fileOpened(&p.Form_Main, &TForm_Main::fileOpened);
    bool shownBehindTheBox = false;
    f.messages.onShow = [&](const FakeMessageService::Message &) {
        shownBehindTheBox = p.Form_Main.isVisible();
    };
    p.start(QStringList{QStringLiteral("ostrevik")} + files);
    QDir::setCurrent(started);

    QVERIFY(p.Form_Main.isVisible());
    // The flow of "Файл" after its dialog, without the dialog.
    QVERIFY(f.dialogs.openRequests.empty());
    if (message.isEmpty()) {
        QVERIFY(f.messages.messages.empty());
    } else {
        QCOMPARE(f.messages.messages.size(), std::size_t{1});
        QCOMPARE(f.messages.messages[0].caption, QStringLiteral("Ostrevik"));
        QCOMPARE(f.messages.messages[0].text, message);
        QVERIFY(shownBehindTheBox);
    }
    if (opened.isEmpty()) {
        QCOMPARE(fileOpened.count(), 0);
        QVERIFY(p.currentKey.image() == ostrevik::KeyImage());
        QVERIFY(!p.Form_Main.Button_Rp->isEnabled());
        QVERIFY(!p.chartsAction->isEnabled());
        QVERIFY(p.Form_Main.summaryCell(0, 1).isEmpty());
        return;
    }
    QCOMPARE(fileOpened.count(), 1);
    // With the drive in front on Windows.
    QCOMPARE(fileOpened.at(0).at(1).toString(), Absolute(QStringLiteral(OSTREVIK_SAMPLES), opened));
    QVERIFY(p.currentKey.image() == Loaded(opened).image);
    QVERIFY(p.Form_Main.Button_Rp->isEnabled());
    QCOMPARE(p.Form_Main.summaryCell(0, 1),
             QString::fromStdString(Loaded(opened).summaryTable[0].winch1));
}

void ProgramTest::programOpensTheKeyFileOnItsCommandLine_data()
{
    // The arguments after the program's name, "KEY" standing for a copy of a sample in a
    // folder whose name no single code page holds, and the folder the program starts in.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder");
    const QString sources = QDir::cleanPath(Sample(".."));
    QTest::newRow("a sample named from the source folder")
        << QStringList{u"samples/crane-new.512"_qs} << sources;
    QTest::newRow("after the options Qt takes")
        << QStringList{u"-platform"_qs, u"offscreen"_qs, u"samples/crane-new.512"_qs} << sources;
    QTest::newRow("in a folder of Cyrillic, Greek and CJK letters")
        << QStringList{u"KEY"_qs} << QString();
    QTest::newRow("after the end of the options") << QStringList{u"--"_qs, u"KEY"_qs} << QString();
}

void ProgramTest::programOpensTheKeyFileOnItsCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    ProgramProcess program;
    // A copy of the sample where the platform's own separators name it, as a file manager
    // hands a file to the program.
    const QDir keys(program.home.filePath(u"Ключи крана κλειδιά 鍵"_qs));
    QVERIFY(keys.mkpath(QStringLiteral(".")));
    const QString copy = keys.filePath(QStringLiteral("crane new.512"));
    QVERIFY(QFile::copy(Sample("crane-new.512"), copy));
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^KEY$")),
                               QDir::toNativeSeparators(copy));
    const QString expected =
        folder.isEmpty() ? QDir::cleanPath(copy) : Absolute(folder, arguments.last());
    const ostrevik::LoadedKey key = Loaded(Sample("crane-new.512"));

    // Made before the program starts, so that the test only reads while the program writes.
    KeyArchive archive(ArchiveAddress::sqliteFile(program.archive));
    program.start(arguments, folder);
    QVERIFY(program.process.waitForStarted(10000));
    // The key is loaded once it is in the archive, where every opened file goes at once.
    QTRY_VERIFY2_WITH_TIMEOUT(
        !archive.readouts(key.image.LimiterId(), key.image.InstallDate()).empty(),
        program.process.readAllStandardError().constData(), 20000);
    const std::vector<ArchivedReadout> readouts =
        archive.readouts(key.image.LimiterId(), key.image.InstallDate());
    QCOMPARE(readouts.size(), std::size_t{1});
    QCOMPARE(readouts[0].hash, KeyArchive::hashOf(key.image));
    QCOMPARE(readouts[0].origin, ReadoutOrigin::File);
    QCOMPARE(readouts[0].source, QDir::toNativeSeparators(expected));
    QCOMPARE(program.process.state(), QProcess::Running);
}

void ProgramTest::optionsAnswerAndEndTheRun_data()
{
    // The arguments, the exit code, and a text the standard output or the standard error
    // holds (the other one then empty).
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString version = u"Ostrevik "_qs + QStringLiteral(OSTREVIK_VERSION) + u'\n';
    QTest::newRow("--help") << QStringList{u"--help"_qs} << 0 << u"--version"_qs << QString();
    QTest::newRow("-h after the options Qt takes")
        << QStringList{u"-platform"_qs, u"offscreen"_qs, u"-style"_qs, u"Fusion"_qs, u"-h"_qs} << 0
        << u"[ФАЙЛ]"_qs << QString();
    QTest::newRow("--help-all") << QStringList{u"--help-all"_qs} << 0 << u"--help"_qs << QString();
    QTest::newRow("--version") << QStringList{u"--version"_qs} << 0 << version << QString();
    QTest::newRow("--version after a file")
        << QStringList{u"crane.512"_qs, u"--version"_qs} << 0 << version << QString();
    QTest::newRow("an unknown long option")
        << QStringList{u"--helpme"_qs} << 2 << QString() << u"helpme"_qs;
    QTest::newRow("an unknown short option, a file beside it")
        << QStringList{u"-q"_qs, u"crane.512"_qs} << 2 << QString() << u"q"_qs;
}

void ProgramTest::optionsAnswerAndEndTheRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    ProgramProcess program;
    program.start(arguments, program.home.path());
    QVERIFY(program.process.waitForStarted(10000));
    QVERIFY2(program.process.waitForFinished(10000), "the program kept running");
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), exitCode);
    const QString printed = QString::fromUtf8(program.process.readAllStandardOutput());
    const QString reported = QString::fromUtf8(program.process.readAllStandardError());
    if (out.isEmpty()) {
        QCOMPARE(printed, QString());
        QVERIFY2(reported.contains(err), qPrintable(reported));
        QVERIFY2(reported.contains(u"ostrevik --help"_qs), qPrintable(reported));
    } else {
        QCOMPARE(reported, QString());
        QVERIFY2(printed.contains(out), qPrintable(printed));
    }
    // Nothing was taken for a key: the archive was never made.
    QVERIFY(!QFileInfo::exists(program.archive));
}

QTEST_MAIN(ProgramTest)
#include "ProgramTest.moc"
