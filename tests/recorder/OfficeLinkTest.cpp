// The link to the office through the program's windows: readouts kept here while the office is
// away, told once, and delivered without the user when a real PostgreSQL server of the test's
// own comes up; the link's state line, "Отправить в офис", and a conflict the user settles.
#include "ArchiveEngine.h"
#include "ArchiveJob.h"
#include "ImageBuilder.h"
#include "ProgramFixture.h"
#include "TestPaths.h"

#include "KeyArchive.h"

#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;
using ostrevik::KeyImage;
using ostrevik::testing::ImageBuilder;

namespace
{

KeyImage Key(std::uint16_t limiterId, std::uint16_t motorHours)
{
    ImageBuilder key;
    key.u16(7, limiterId).u16(9, 2104).hoursMinutes(51, motorHours, 0).blockCount(2);
    key.record(0, {.day = 1, .rawLoad = 1100}).record(1, {.day = 2, .rawLoad = motorHours});
    return key.image();
}

// The test's own server, which it may start while the program runs: never the shared one.
bool Server(const QString &action, const QString &folder)
{
    QProcess script;
    script.start(QStringLiteral(PG_TEST_SERVER), {action, folder});
    return script.waitForFinished(60000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

const QString kWaiting = u"Считывания сохранены на этом компьютере и ждут отправки в офис: "_s;

int Told(const FakeMessageService &messages)
{
    return static_cast<int>(
        std::count_if(messages.messages.begin(), messages.messages.end(),
                      [](const auto &m) { return m.text.startsWith(kWaiting); }));
}

std::size_t Readouts(KeyArchive &archive)
{
    std::size_t count = 0;
    for (const ArchivedCrane &crane : archive.cranes())
        count += archive.readouts(crane.limiterId, crane.installDate).size();
    return count;
}

template <typename T> T *Control(const QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("The archive window has no control %s", name);
    return found;
}

} // namespace

class OfficeLinkTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase() { UseTestPaths(m_folder); }
    void cleanup() { qunsetenv("OSTREVIK_OFFICE"); }

    void readoutTheLocalArchiveCannotKeepGoesToTheOffice()
    {
        ArchiveEngine engine;
        const ArchiveAddress office = engine.freshAddress();
        qputenv("OSTREVIK_OFFICE", office.text().toUtf8());
        ProgramFixture f;
        // A file where the archive's folder should be: the local archive cannot be made.
        const QString blocker = m_folder.filePath(u"blocker"_s);
        QFile(blocker).open(QIODevice::WriteOnly);
        qputenv("OSTREVIK_ARCHIVE", (u"sqlite:"_s + blocker + u"/a.sqlite"_s).toUtf8());
        f.program.recorder.keep(Key(5, 10), ReadoutOrigin::Device, u"COM1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.messages.size(), 1u, 60000);
        QVERIFY(f.messages.messages[0].text.startsWith(
            u"Считанный ключ не сохранён в архиве ключей: "_s));
        QTRY_VERIFY_WITH_TIMEOUT(
            !f.program.office.busy() && f.program.office.office().pending() == 0, 60000);
        KeyArchive kept(office);
        QTRY_COMPARE_WITH_TIMEOUT(Readouts(kept), 1u, 60000);
        QCOMPARE(kept.readouts(5, 2104).at(0).source, u"COM1"_s);
    }

    void readoutsWaitForAnOfficeAwayAndArriveWhenItComesUp()
    {
        // No server in the folder yet: every connection is refused at once.
        QTemporaryDir own(u"/tmp/ostrevik-office-XXXXXX"_s);
        const QString socket = own.filePath(u"pg"_s);
        const QString address = u"postgresql://postgres@%1/postgres"_s.arg(
            QString::fromUtf8(QUrl::toPercentEncoding(socket)));
        qputenv("OSTREVIK_OFFICE", address.toUtf8());
        ProgramFixture f;
        OstrevikProgram &p = f.program;
        p.archiveAction->trigger();
        const ArchiveWindow &window = p.archiveWindow;
        QLabel &state = *Control<QLabel>(window, "officeLabel");
        QAction &deliver = *Control<QAction>(window, "deliverAction");
        QVERIFY(!state.isHidden());
        QVERIFY(deliver.isVisible());

        p.recorder.keep(Key(1, 10), ReadoutOrigin::Device, u"COM1"_s);
        p.recorder.keep(Key(2, 10), ReadoutOrigin::Device, u"COM1"_s);
        static const QRegularExpression away(
            u"^нет связи с офисом с \\d\\d:\\d\\d: .+; ждут отправки: 2$"_s,
            QRegularExpression::DotMatchesEverythingOption);
        QTRY_VERIFY2_WITH_TIMEOUT(away.match(state.text()).hasMatch(), qPrintable(state.text()),
                                  60000);
        QTRY_COMPARE_WITH_TIMEOUT(Told(f.messages), 1, 60000);
        QVERIFY(f.messages.messages.back().text.endsWith(p.office.state().reason));
        QVERIFY(f.messages.messages.back().text.contains(socket));
        // The window shows this computer's archive meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(Control<QTableView>(window, "cranesGrid")->model()->rowCount(), 2,
                                  60000);
        // It tries again and again, and says nothing more.
        QSignalSpy retries(&p.office, &OfficeLink::stateChanged);
        QTRY_VERIFY_WITH_TIMEOUT(retries.count() >= 3, 60000);
        QCOMPARE(Told(f.messages), 1);

        QVERIFY(Server(u"start"_s, socket));
        QTRY_COMPARE_WITH_TIMEOUT(state.text(), u"офис: доступен"_s, 60000);
        QCOMPARE(Told(f.messages), 1);
        QCOMPARE(f.messages.messages.size(), 1u);
        {
            KeyArchive office(ArchiveAddress::parse(address));
            QCOMPARE(Readouts(office), 2u);
        }
        // The window follows the office once it is there.
        QTRY_VERIFY_WITH_TIMEOUT(
            Control<QLabel>(window, "stateLabel")->text().startsWith(u"Архив: postgresql://"_s),
            60000);

        // A readout that came in behind the link's back goes with "Отправить в офис".
        InArchive(p.recorder, [](KeyArchive &local) {
            local.add(Key(3, 10), ReadoutOrigin::File, u"/k/3.512"_s);
        });
        deliver.trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!p.office.busy(), 60000);
        {
            KeyArchive office(ArchiveAddress::parse(address));
            QCOMPARE(Readouts(office), 3u);
            // The office renamed the crane while this computer, from the name it knew, did too.
            office.setCraneDetails(1, 2104, {u"Офис"_s, {}, {}});
        }
        InArchive(p.recorder, [](KeyArchive &local) {
            local.setCraneDetails(1, 2104, {u"Участок"_s, {}, {}});
        });
        QTRY_COMPARE_WITH_TIMEOUT(p.office.state().waiting, 0, 60000);
        f.messages.answers = {true};
        deliver.trigger();
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.questions.size(), 1u, 60000);
        const QString question = f.messages.questions[0].text;
        QVERIFY2(question.contains(u"В офисе: «Офис»"_s), qPrintable(question));
        QVERIFY2(question.contains(u"Здесь: «Участок»"_s), qPrintable(question));
        QVERIFY(question.contains(u"название"_s));
        // The choice was written by the delivery that followed it, and nothing is asked again.
        QTRY_VERIFY_WITH_TIMEOUT(p.office.conflicts().empty() && !p.office.busy() &&
                                     p.office.state().waiting == 0,
                                 60000);
        {
            KeyArchive office(ArchiveAddress::parse(address));
            QCOMPARE(office.craneDetails(1, 2104)->name, u"Участок"_s);
        }
        QCOMPARE(f.messages.questions.size(), 1u);
        QVERIFY(Server(u"stop"_s, socket));
    }
};

QTEST_MAIN(OfficeLinkTest)
#include "OfficeLinkTest.moc"
