// The designs of a crane kept in the key archive: found again by a later run of the program,
// and kept for the run when the archive cannot be reached.
#include "ArchiveDesignStore.h"
#include "ArchiveRecorder.h"
#include "FakeMessageService.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class ArchiveDesignStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    void useArchive(const QString &address) { qputenv("OSTREVIK_ARCHIVE", address.toUtf8()); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("XDG_CONFIG_HOME", m_folder.filePath(QStringLiteral("config")).toUtf8());
    }

    void designIsFoundAgainByTheNextRunForThatCraneOnly()
    {
        useArchive(QStringLiteral("sqlite:") + m_folder.filePath(QStringLiteral("a.sqlite")));
        const CraneIdentity crane{7, 312};
        const std::string design = "crane=A5;winch1=M5;winch2=T5/L1";
        {
            FakeMessageService messages;
            ArchiveRecorder recorder(messages);
            ArchiveDesignStore store(recorder);
            QVERIFY(!store.load(crane));
            store.save(crane, design);
            QCOMPARE(QString::fromStdString(store.placeName()),
                     QStringLiteral("в архиве ключей вместе с краном"));
        }
        FakeMessageService messages;
        ArchiveRecorder recorder(messages);
        ArchiveDesignStore store(recorder);
        QCOMPARE(store.load(crane), std::optional(design));
        // The same limiter installed anew is another crane.
        QVERIFY(!store.load(CraneIdentity{7, 313}));
        QVERIFY(messages.messages.empty());
    }

    void unreachableArchiveKeepsTheDesignForTheRun()
    {
        // A file that is no archive is refused, never overwritten.
        const QString garbage = m_folder.filePath(QStringLiteral("garbage.sqlite"));
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
        file.close();
        useArchive(QStringLiteral("sqlite:") + garbage);
        FakeMessageService messages;
        ArchiveRecorder recorder(messages);
        ArchiveDesignStore store(recorder);
        const CraneIdentity crane{9, 100};
        store.save(crane, "crane=A3");
        QCOMPARE(store.load(crane), std::optional<std::string>("crane=A3"));
        QCOMPARE(QString::fromStdString(store.placeName()),
                 QStringLiteral("в этом сеансе программы"));
    }
};

QTEST_GUILESS_MAIN(ArchiveDesignStoreTest)
#include "ArchiveDesignStoreTest.moc"
