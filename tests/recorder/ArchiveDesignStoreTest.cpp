// The designs of a crane kept in the key archive: found again by a later run of the program,
// and kept for the run when the archive cannot be reached.
#include "ArchiveDesignStore.h"
#include "ArchiveRecorder.h"
#include "FakeMessageService.h"
#include "ImageBuilder.h"
#include "ImageFiles.h"
#include "KeyArchive.h"
#include "ProgramFixture.h"
#include "TestPaths.h"

#include "DesignClassification.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using ostrevik::testing::ImageBuilder;

class ArchiveDesignStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    void useArchive(const QString &address) { qputenv("OSTREVIK_ARCHIVE", address.toUtf8()); }

private slots:
    void initTestCase() { UseTestPaths(m_folder); }

    void designIsFoundAgainByTheNextRunForThatCraneOnly()
    {
        useArchive(QStringLiteral("sqlite:") + m_folder.filePath(QStringLiteral("a.sqlite")));
        const ostrevik::CraneIdentity crane{7, 312};
        const std::string design = "crane=A5;winch1=M5;winch2=T5/L1";
        {
            FakeMessageService messages;
            ArchiveRecorder recorder(messages);
            ArchiveDesignStore store(recorder);
            QVERIFY(!store.load(crane));
            QTRY_COMPARE(recorder.pending(), 0);
            QVERIFY(!store.load(crane));
            store.save(crane, design);
            QTRY_COMPARE(recorder.pending(), 0);
            QCOMPARE(QString::fromStdString(store.placeName()),
                     QStringLiteral("в архиве ключей вместе с краном"));
        }
        FakeMessageService messages;
        ArchiveRecorder recorder(messages);
        ArchiveDesignStore store(recorder);
        std::vector<ostrevik::CraneIdentity> arrived;
        store.onArrived([&](const ostrevik::CraneIdentity &c) { arrived.push_back(c); });
        // The archive answers on its own thread: first what this run knows, nothing.
        QVERIFY(!store.load(crane));
        QTRY_COMPARE(arrived.size(), 1u);
        QVERIFY(arrived[0] == crane);
        QCOMPARE(store.load(crane), std::optional(design));
        // The same limiter installed anew is another crane; its answer, nothing, changes
        // nothing shown and is not told.
        const ostrevik::CraneIdentity anew{7, 313};
        QVERIFY(!store.load(anew));
        QTRY_COMPARE(recorder.pending(), 0);
        QCOMPARE(arrived.size(), 1u);
        QVERIFY(!store.load(anew));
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
        const ostrevik::CraneIdentity crane{9, 100};
        store.save(crane, "crane=A3");
        QCOMPARE(store.load(crane), std::optional<std::string>("crane=A3"));
        QTRY_COMPARE(recorder.pending(), 0);
        QCOMPARE(store.load(crane), std::optional<std::string>("crane=A3"));
        QTRY_COMPARE(recorder.pending(), 0);
        QCOMPARE(QString::fromStdString(store.placeName()),
                 QStringLiteral("в этом сеансе программы"));
        // The change the archive could not keep is told, not dropped.
        QCOMPARE(messages.messages.size(), 1u);
        QVERIFY2(messages.messages.front().text.startsWith(
                     QStringLiteral("Конструкция крана не сохранена в архиве ключей: ")),
                 qPrintable(messages.messages.front().text));
    }

    void designOfAnEarlierRunReachesTheOpenWindowWhenItArrives()
    {
        const QString path = m_folder.filePath(QStringLiteral("window.sqlite"));
        ImageBuilder key;
        key.u16(7, 55).u16(9, 2104).u16(21, 1000).u16(51, 60000);
        const std::string design = "crane=A5;winch1=M5;winch2=M4";
        KeyArchive(ArchiveAddress::sqliteFile(path))
            .setCraneDesign(55, 2104, QString::fromStdString(design));
        ProgramFixture f;
        useArchive(QStringLiteral("sqlite:") + path);
        ServiceLifeWindow &life = f.program.lifeWindow;
        f.dialogs.openAnswers.push_back(
            WriteImageFile(QDir(m_folder.path()), QStringLiteral("55.512"), key.image()));
        f.program.Form_Main.Button_LFile->click();
        // A hidden window waits: it takes the crane when it opens.
        life.showCurrentKey();
        // Not back from the archive yet: the window shows the crane without a design.
        QCOMPARE(life.design(), ostrevik::DesignClassification{});
        QTRY_COMPARE(QString::fromStdString(ostrevik::FormatDesignClassification(life.design())),
                     QString::fromStdString(design));
        QTRY_COMPARE(f.program.recorder.pending(), 0);
        QCOMPARE(life.design(), ostrevik::ParseDesignClassification(design).value());
        QVERIFY(f.messages.messages.empty());
    }
};

QTEST_MAIN(ArchiveDesignStoreTest)
#include "ArchiveDesignStoreTest.moc"
