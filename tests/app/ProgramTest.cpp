// The program's windows as start-up builds them, with the dialogs and boxes answered by the
// doubles and the archive a scratch SQLite file: one key after another reaches every window
// and the archive. And the program itself starts.
#include "ProgramFixture.h"

#include "KeyArchive.h"

#include "RecordSeries.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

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

} // namespace

class ProgramTest : public QObject
{
    Q_OBJECT
private slots:
    void openedKeysReachEveryWindowAndTheArchive();
    void programStartsAndRuns();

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
    QVERIFY(p.Form_Charts.isVisible());
    const ostrevik::RecordSeries series =
        ostrevik::BuildRecordSeries(expected.image, expected.scales);
    QCOMPARE(p.Form_Charts.recordChart().series().points.size(), series.points.size());
    QCOMPARE(p.Form_Charts.recordChart().series().overloads, series.overloads);
    QCOMPARE(p.Form_Charts.recordChart().series().gaps, series.gaps);

    // So does "Ресурс", open too.
    QVERIFY(p.Form_Life.isVisible());
    QVERIFY(p.Form_Life.StaticText_Key->text().startsWith(
        QStringLiteral("Ограничитель № %1,").arg(expected.image.LimiterId())));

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
    QCOMPARE(readouts[0].source, path);
    std::size_t total = 0;
    int listed = 0;
    for (const ArchivedCrane &crane : archive.cranes())
        total += static_cast<std::size_t>(crane.readoutCount);
    for (int r = 0; r < p.Form_Archive.Grid_Cranes->rowCount(); ++r)
        listed += p.Form_Archive.Grid_Cranes->item(r, 4)->text().toInt();
    QCOMPARE(total, archived);
    QCOMPARE(listed, static_cast<int>(archived));
    QVERIFY(p.Form_Archive.isVisible());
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
    p.N_Charts->trigger();
    p.N_Life->trigger();
    p.N_Archive->trigger();
    checkKeyEverywhere(f, first, 1);

    // The next key replaces the first in every window while they stay open.
    const QString second = Sample("crane-partial.512");
    f.dialogs.openAnswers.push_back(second);
    p.Form_Main.Button_LFile->click();
    checkKeyEverywhere(f, second, 2);
}

void ProgramTest::programStartsAndRuns()
{
    // The real program, with its Qt dialogs and boxes, on the offscreen platform: it must
    // come up and keep running until it is told to end.
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(OSTREVIK_PROGRAM), {});
    QVERIFY(program.waitForStarted(10000));
    QVERIFY2(!program.waitForFinished(2000), program.readAllStandardError().constData());
    QCOMPARE(program.state(), QProcess::Running);
    // Offscreen it has no window that a request to close could reach.
    program.kill();
    QVERIFY(program.waitForFinished(10000));
}

QTEST_MAIN(ProgramTest)
#include "ProgramTest.moc"
