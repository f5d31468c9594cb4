// A key read from usi-sim over a real pseudo-terminal is in the archive before anyone saves
// it, and a read that the archive cannot take still succeeds.
#include "KeyWindowFixture.h"
#include "UsiSimulator.h"

#include "ArchiveRecorder.h"
#include "KeyArchive.h"

#include <QTest>

using ostrevik::KeyImage;

class KeyReadArchiveTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_folder;

private slots:
    void readKeyIsArchivedWithoutBeingSaved_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("archive reachable") << true;
        QTest::newRow("archive unreachable") << false;
    }
    void readKeyIsArchivedWithoutBeingSaved()
    {
        QFETCH(bool, reachable);
        const QString blocker = m_folder.filePath(QStringLiteral("blocker"));
        QFile(blocker).open(QIODevice::WriteOnly);
        const QString path = reachable ? m_folder.filePath(QStringLiteral("archive.sqlite"))
                                       : blocker + QStringLiteral("/archive.sqlite");

        // The program as start-up wires it: every key read goes to the recorder.
        KeyWindowFixture f;
        qputenv("OSTREVIK_ARCHIVE", (QStringLiteral("sqlite:") + path).toUtf8());
        // 40 blocks: the first page and four more are read.
        const KeyImage key = AsRead(PatternedKey(40, 3), 5);
        UsiSimulator sim(key);
        f.pointAt(sim.device());
        f.read();
        // The archive answers on its own thread.
        QTRY_COMPARE(f.program.recorder.pending(), 0);

        // The read itself is the same either way.
        QVERIFY(f.main.keyImage() == key);
        QVERIFY(f.key.Button_Fl->isEnabled());
        QVERIFY(f.portClosedAndIdle());
        if (!reachable) {
            QCOMPARE(f.messages.messages.size(), 1u);
            QVERIFY(f.messages.messages[0].text.startsWith(
                QStringLiteral("Считанный ключ не сохранён в архиве ключей: ")));
            return;
        }
        QVERIFY(f.messages.messages.empty());
        KeyArchive archive(ArchiveAddress::sqliteFile(path));
        const std::vector<ArchivedReadout> readouts =
            archive.readouts(key.LimiterId(), key.InstallDate());
        QCOMPARE(readouts.size(), 1u);
        QCOMPARE(readouts[0].origin, ReadoutOrigin::Device);
        QCOMPARE(readouts[0].source, QStringLiteral("COM1 (%1)").arg(sim.device()));
        QVERIFY(archive.image(readouts[0].hash) == key);
    }
};

QTEST_MAIN(KeyReadArchiveTest)
#include "KeyReadArchiveTest.moc"
