// ostrevik-dump's archive commands against a server whose processes stop: no time-out of the
// connection notices, and the command ends with the program's own limit, its message and exit 1.
#include "FrozenServer.h"
#include "ImageBuilder.h"
#include "ImageFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using ostrevik::testing::ImageBuilder;

namespace
{

// Enough keys that the import is still under way when the server stops.
constexpr int kKeys = 600;

void WriteKeys(const QDir &folder)
{
    // The value at 7 runs from 1000 to 1599 and the file names from k0 to k599, so no two keys
    // share a name or their bytes.
    for (int i = 0; i < kKeys; ++i) {
        ImageBuilder key;
        key.u16(7, static_cast<std::uint16_t>(1000 + i)).u16(9, 2104).hoursMinutes(51, 10, 0);
        key.blockCount(1).record(0, {.day = 1, .rawLoad = 1100});
        WriteImageFile(folder, QStringLiteral("k%1.512").arg(i), key.image());
    }
}

} // namespace

class FrozenArchiveCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void importIntoFrozenServerEnds_data()
    {
        QTest::addColumn<bool>("midImport");
        // In the first row the command gets no answer from the start; in the second it has stored
        // keys already and waits in the middle of its work. Both must end the same way.
        QTest::newRow("frozen before the command connects") << false;
        QTest::newRow("frozen in the middle of the import") << true;
    }
    void importIntoFrozenServerEnds()
    {
        QFETCH(bool, midImport);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("keys")));
        const QDir keys(folder.filePath(QStringLiteral("keys")));
        WriteKeys(keys);
        FrozenServer server;
        QVERIFY(server.isRunning());
        // The database is made while the server still answers; after freeze() this statement would
        // wait too.
        QVERIFY(server.run(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE keys")));
        if (!midImport)
            server.freeze();

        QProcess dump;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Shortens the program's own limit to 3000 ms, which is the "3 с" expected in the message
        // below.
        environment.insert(QStringLiteral("OSTREVIK_TEST_ARCHIVE_LIMIT_MS"),
                           QStringLiteral("3000"));
        // HOME lies in the temporary folder, so settings looked up there are not those of the user
        // who runs the test.
        environment.insert(QStringLiteral("HOME"), folder.path());
        dump.setProcessEnvironment(environment);
        dump.start(QStringLiteral(OSTREVIK_DUMP_PATH),
                   {QStringLiteral("archive"), QStringLiteral("import"), keys.path(),
                    QStringLiteral("--archive"), server.address(QStringLiteral("keys"))});
        QVERIFY(dump.waitForStarted());
        if (midImport) {
            // Asks again until the first readout is visible to another connection, which proves
            // that the import has begun to store. A query that fails counts as "not yet", and the
            // count is read only after one that succeeded.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    QVariant count;
                    return server.run(QStringLiteral("keys"),
                                      QStringLiteral("SELECT count(*) FROM readout"), &count) &&
                           count.toInt() > 0;
                }(),
                60000);
            server.freeze();
            // The import had more to do: it did not end before the server stopped.
            QCOMPARE(dump.state(), QProcess::Running);
        }
        // Twenty times the limit set above: a command still running by then did not notice its own
        // limit.
        QVERIFY(dump.waitForFinished(60000));
        // Checked before the code, since a crashed process has no exit code worth comparing.
        QCOMPARE(dump.exitStatus(), QProcess::NormalExit);
        QCOMPARE(dump.exitCode(), 1);
        const QString error = QString::fromUtf8(dump.readAllStandardError());
        QVERIFY2(error.contains(QStringLiteral("архив не ответил за 3 с")), qPrintable(error));
        // The server runs again before its object goes out of scope, which happens after that of
        // the command.
        server.thaw();
    }
};

QTEST_GUILESS_MAIN(FrozenArchiveCommandTest)
#include "FrozenArchiveCommandTest.moc"
