// The delivery of a computer's archive (a SQLite file) to the office's (the real PostgreSQL
// server of the test command, or a server of the test's own where it goes away), through the
// library and through `ostrevik-dump archive sync` and `status` cut with kill -9.
#include "ArchiveEngine.h"

#include "ArchiveAuditLog.h"
#include "AuditChain.h"
#include "KeyArchive.h"
#include "OfficeDelivery.h"

#include "CraneHistory.h"
#include "SampleImage.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace
{

// Milliseconds. An upper bound for each wait on a child process, not a delay: the waits end as
// soon as their condition holds.
constexpr int kWait = 60000;

// Distinct readouts, each its own generated history, spread over four cranes; the same
// `first` gives the same readouts.
std::vector<ostrevik::KeyImage> Keys(int count, int first = 0)
{
    std::vector<ostrevik::KeyImage> keys;
    for (int i = first; i < first + count; ++i) {
        // The loop index is the seed of the history, so ranges that overlap share readouts:
        // Keys(10, 0) and Keys(10, 5) have seeds 5 to 9 in common.
        ostrevik::KeyImage key =
            ostrevik::samplegen::BuildSampleImage(ostrevik::samplegen::CraneHistory(
                ostrevik::samplegen::SampleKind::Partial, static_cast<std::uint32_t>(i)));
        // The limiter's number goes in low byte first, and i % 4 gives the four cranes. For i = 3
        // it is 2003, or 0x07D3: byte 7 becomes 0xD3 and byte 8 becomes 0x07.
        const int limiter = 2000 + i % 4;
        key.bytes()[7] = static_cast<std::uint8_t>(limiter & 0xff);
        key.bytes()[8] = static_cast<std::uint8_t>(limiter >> 8);
        keys.push_back(key);
    }
    return keys;
}

void Keep(KeyArchive &archive, const std::vector<ostrevik::KeyImage> &keys)
{
    for (const ostrevik::KeyImage &key : keys)
        archive.add(key, ReadoutOrigin::Device, u"/dev/ttyUSB0"_s);
}

// Runs the query with its values bound in order and gives the first column of the first row. A
// query without rows gives -1, which can't pass for a count of zero.
qint64 Count(KeyArchive &archive, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query = archive.connection().prepared(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    archive.connection().execute(query);
    return query.next() ? query.value(0).toLongLong() : -1;
}

// What is wrong with an archive: damaged readouts and breaks of its audit log.
QString Problems(KeyArchive &archive)
{
    // Both checks go into one text, a problem to a line, so an empty result means a whole archive
    // and a failed QCOMPARE prints what is wrong.
    QStringList problems;
    for (const DamagedReadout &d : archive.verify())
        problems << d.readout.hash + u": "_s + d.why;
    problems << archive.checkAuditLog().problems;
    return problems.join(u'\n');
}

QList<QStringList> Rows(KeyArchive &archive, const QString &sql, const QVariantList &values = {})
{
    // Each value is turned into text, a NULL into an empty string, so rows read from SQLite and
    // from PostgreSQL can be compared directly whatever column types the two drivers report.
    QSqlQuery query = archive.connection().prepared(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    archive.connection().execute(query);
    QList<QStringList> rows;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i).toString();
        rows << row;
    }
    return rows;
}

// The office's copy of this computer's chain against the chain itself: every entry, each
// linked to the one before and proven by its hash, with the office's time of arrival.
QString ChainDifference(KeyArchive &local, KeyArchive &office)
{
    // The order matters to the indexes below. With the id in front as 0, `at` is 1, prev_hash is
    // 11 and entry_hash is 12.
    const QString columns = u"at, action, os_user, db_role, host, limiter_id, install_date, "
                            "sha256, details, state, prev_hash, entry_hash"_s;
    // The local id is matched with the office's entry_id, so the copies must keep this computer's
    // numbering as well as its contents.
    const QList<QStringList> here =
        Rows(local, u"SELECT id, "_s + columns + u" FROM audit_log ORDER BY id"_s);
    const QList<QStringList> there = Rows(office,
                                          u"SELECT entry_id, "_s + columns +
                                              u" FROM office_entry WHERE laptop_id = ? "
                                              "ORDER BY entry_id"_s,
                                          {OfficeDelivery::laptopId(local)});
    if (here != there)
        return u"the office holds %1 entries of this computer's %2, or other ones"_s
            .arg(there.size())
            .arg(here.size());
    // The first entry of a chain must carry an empty prev_hash, so the walk starts from an empty
    // text. It also means that a copy with its beginning cut off fails here.
    QString previous = u""_s;
    for (const QStringList &entry : there) {
        // mid(0, 12) takes the id up to and including prev_hash, everything but the entry's own
        // hash. Recomputing from the office's values proves the copy by itself, beyond its being
        // equal to the local rows.
        if (entry[11] != previous || AuditChain::entryHash(entry.mid(0, 12)) != entry[12])
            return u"the chain breaks at entry "_s + entry[0];
        previous = entry[12];
    }
    // The time of arrival is left out of the comparison above, as the local query has no such
    // column, so it gets a check of its own.
    if (Count(office,
              u"SELECT count(*) FROM office_entry WHERE laptop_id = ? AND arrived_at = ''"_s,
              {OfficeDelivery::laptopId(local)}) != 0)
        return u"an entry without its time of arrival"_s;
    return QString();
}

struct Run {
    // Stays -1 for a process that was killed or crashed, which keeps it apart from the exit codes
    // 0 and 1 that the tests expect.
    int code = -1;
    QString out;
};

QStringList ArchiveArguments(const QString &verb, const ArchiveAddress &local,
                             const ArchiveAddress &office)
{
    return {u"archive"_s, verb, u"--archive"_s, local.text(), u"--office"_s, office.text()};
}

// Starts the tool without waiting for it. A pause above zero names the numbered point of the
// delivery at which the child is to stop; the tests then look for "pause N" on its standard error.
// With zero the variable isn't set here. The parent owns the process, so it is still released when
// a failed check leaves a test early.
QProcess *Start(const QStringList &arguments, int pause, QObject *parent)
{
    auto *process = new QProcess(parent);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (pause > 0)
        environment.insert(u"OSTREVIK_TEST_SYNC_PAUSE"_s, QString::number(pause));
    process->setProcessEnvironment(environment);
    process->start(QStringLiteral(OSTREVIK_DUMP_PATH), arguments);
    return process;
}

Run Finish(QProcess *process)
{
    // Closing the child's standard input lets anything already written go out first, then gives
    // the child an end of file, so it can't hang waiting for more input.
    process->closeWriteChannel();
    if (!process->waitForFinished(kWait))
        qFatal("ostrevik-dump did not finish");
    // The output is read before deleteLater, and the result holds its own copy, so it outlives the
    // process object.
    Run run{process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
            QString::fromUtf8(process->readAllStandardOutput())};
    process->deleteLater();
    return run;
}

Run Dump(const QString &verb, const ArchiveAddress &local, const ArchiveAddress &office,
         QObject *parent)
{
    return Finish(Start(ArchiveArguments(verb, local, office), 0, parent));
}

// The exact text that `sync` prints, a tab between name and number. Comparing the whole output
// also catches extra lines.
QString Delivered(int delivered, int waiting)
{
    return u"delivered\t%1\nwaiting\t%2\n"_s.arg(delivered).arg(waiting);
}

// A server of the test's own, which it may stop and start again; stopped for good at the end.
class OwnServer
{
public:
    // Only names a path inside the temporary folder; no server runs until script(u"start"_s).
    // m_folder must stay declared before m_link, since members are initialised in that order and
    // the path is taken from the folder.
    OwnServer() : m_link(m_folder.filePath(u"pg"_s)) {}
    // The body of a destructor runs before the members are destroyed, so the server is stopped
    // while its folder still exists.
    ~OwnServer() { script(u"stop"_s); }
    ArchiveAddress address() const
    {
        // The path stands where a URL has its host, so its slashes have to be percent-encoded or
        // the first one would end the host. PostgreSQL's client takes a host that begins with a
        // slash as the directory of a Unix socket.
        return ArchiveAddress::parse(u"postgresql://postgres@%1/postgres"_s.arg(
            QString::fromUtf8(QUrl::toPercentEncoding(m_link))));
    }
    bool script(const QString &action) const
    {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QStringLiteral(OSTREVIK_PG_SCRIPT), {action, m_link});
        // True only if the script ended in time, by itself and with code 0. The actions used here
        // are start, halt, restart and stop.
        return run.waitForFinished(kWait) && run.exitStatus() == QProcess::NormalExit &&
               run.exitCode() == 0;
    }

private:
    QTemporaryDir m_folder;
    QString m_link;
};

} // namespace

// The tests share one engine and one counter of local files, but each takes new addresses for its
// archives, so they don't depend on each other's data or on the order they run in.
class OfficeDeliveryTest : public QObject
{
    Q_OBJECT

private slots:
    void keptOfflineThenDeliveredAcrossAStoppedServer();
    void killedDeliveryResumesWhole_data();
    void killedDeliveryResumesWhole();
    void overlappingLaptopsGiveOneRowEach();
    void officeKeepsItsTextAgainstAnOfflineEdit();
    void wrongClockKeepsTheOfficesOrder();
    void archiveOfTheLastVersionWaitsWhole();

private:
    ArchiveAddress freshLocal()
    {
        // The counter goes up before it is used, giving local1.sqlite, local2.sqlite and so on.
        // Each row of a data-driven test calls this again on the same object, so its file is new
        // too.
        return ArchiveAddress::sqliteFile(m_engine.folder() + u"/local%1.sqlite"_s.arg(++m_locals));
    }

    ArchiveEngine m_engine;
    int m_locals = 0;
};

void OfficeDeliveryTest::keptOfflineThenDeliveredAcrossAStoppedServer()
{
    // Declared first so that it is destroyed last: the archive opened on this server further down
    // closes its connection before the server is stopped.
    OwnServer server;
    const ArchiveAddress office = server.address();
    const ArchiveAddress local = freshLocal();
    {
        // The scope closes the archive before a child process opens the same file.
        KeyArchive archive(local);
        Keep(archive, Keys(40));
    }
    // The dot doesn't match a line break, so the reason for the outage has to be there and fit on
    // one line.
    const QRegularExpression unreachable(
        u"^нет связи с офисом с \\d\\d:\\d\\d: .+\nждут отправки: %1\n$"_s.arg(40));
    QCOMPARE(Dump(u"sync"_s, local, office, this).out, Delivered(0, 40));
    const Run offline = Dump(u"status"_s, local, office, this);
    QCOMPARE(offline.code, 1);
    QVERIFY2(unreachable.match(offline.out).hasMatch(), qPrintable(offline.out));

    QVERIFY(server.script(u"start"_s));
    const Run reached = Dump(u"status"_s, local, office, this);
    QCOMPARE(reached.code, 0);
    QCOMPARE(reached.out, u"офис: доступен\nждут отправки: 40\n"_s);

    // Inside the office's transaction of the eleventh readout the server goes away.
    QProcess *cut = Start(ArchiveArguments(u"sync"_s, local, office), 4 * 10 + 1, this);
    QByteArray said;
    // Reading takes the bytes away and they may come in pieces, so they are gathered in `said`
    // until the whole marker is there. The macro evaluates the expression repeatedly, which is why
    // the += stands inside it.
    QTRY_VERIFY_WITH_TIMEOUT((said += cut->readAllStandardError()).contains("pause 41\n"), kWait);
    // The server has to be gone before the newline lets the child go on; the other way round the
    // child could commit the eleventh readout first.
    QVERIFY(server.script(u"halt"_s));
    cut->write("\n");
    const Run failed = Finish(cut);
    QCOMPARE(failed.code, 1);
    // The readout that was cut counts as waiting, not as delivered: 10 and 30, still 40 together.
    QCOMPARE(failed.out, Delivered(10, 30));
    const Run down = Dump(u"status"_s, local, office, this);
    QVERIFY2(QRegularExpression(u"^нет связи с офисом с \\d\\d:\\d\\d: .+\nждут отправки: 30\n$"_s)
                 .match(down.out)
                 .hasMatch(),
             qPrintable(down.out));

    QVERIFY(server.script(u"restart"_s));
    const Run resumed = Dump(u"sync"_s, local, office, this);
    QCOMPARE(resumed.code, 0);
    // Only the 30 that waited go out; the ten delivered before the cut aren't sent again. The
    // counts of 40 below show that none was lost or doubled.
    QCOMPARE(resumed.out, Delivered(30, 0));
    KeyArchive here(local);
    KeyArchive there(office);
    QCOMPARE(Count(there, u"SELECT count(*) FROM readout"_s), 40);
    QCOMPARE(Count(there, u"SELECT count(*) FROM audit_log WHERE action = 'add'"_s), 40);
    QCOMPARE(Problems(here), QString());
    QCOMPARE(Problems(there), QString());
    QCOMPARE(ChainDifference(here, there), QString());
    // A delivery that gets through also clears the outage noted in the local archive.
    QVERIFY(!OfficeDelivery::outage(here));
}

// A delivery of 200 readouts, an edit and the entry that tells it: four points for each
// (inside the office's transaction, after its commit, inside the local one that notes it,
// after that), at the first readout, the middle one, the last one, the edit and the entry.
void OfficeDeliveryTest::killedDeliveryResumesWhole_data()
{
    QTest::addColumn<int>("step");
    // The second number is the place in the delivery, from 0: the 200 readouts are 0 to 199, the
    // edit is 200 and the entry that tells it 201. The count of keys in the test must agree with
    // these.
    const std::pair<const char *, int> kPoints[] = {{"first readout", 0},
                                                    {"middle readout", 100},
                                                    {"last readout", 199},
                                                    {"edit", 200},
                                                    {"last entries", 201}};
    const char *const kWhere[] = {"inside the office's transaction", "after the office's commit",
                                  "inside the local note", "after the local note"};
    for (const auto &[what, index] : kPoints) {
        // Points count from 1. The first readout has 1 to 4, the middle one 401 to 404, the last
        // one 797 to 800, the edit 801 to 804 and the last entries 805 to 808, which makes twenty
        // rows.
        for (int i = 0; i < 4; ++i)
            QTest::addRow("%s, %s", what, kWhere[i]) << index * 4 + i + 1;
    }
}

void OfficeDeliveryTest::killedDeliveryResumesWhole()
{
    QFETCH(int, step);
    // Static, so the 200 histories are generated once and serve all the rows of data.
    static const std::vector<ostrevik::KeyImage> keys = Keys(200);
    const ArchiveAddress local = freshLocal();
    const ArchiveAddress office = m_engine.freshAddress();
    {
        KeyArchive archive(local);
        Keep(archive, keys);
        // Made after the readouts are kept and with only the name filled in, so it adds a single
        // edit to the delivery, at the place the data function counts on.
        archive.setCraneDetails(keys[0].LimiterId(), keys[0].InstallDate(),
                                {u"КБ-403 №17"_s, QString(), QString()});
        // Opening a fresh address is enough to set an archive up, as in the tests below. The child
        // thus finds an office that already exists.
        KeyArchive created(office);
    }
    QProcess *sync = Start(ArchiveArguments(u"sync"_s, local, office), step, this);
    QByteArray said;
    const QByteArray marker = "pause " + QByteArray::number(step) + '\n';
    QTRY_VERIFY_WITH_TIMEOUT((said += sync->readAllStandardError()).contains(marker), kWait);
    // The kill gives the child no chance to roll back or tidy up. Waiting for its end makes sure
    // it is gone before its archives are opened again, and CrashExit shows that it was still
    // running when it was cut.
    sync->kill();
    QVERIFY(sync->waitForFinished(kWait));
    QCOMPARE(sync->exitStatus(), QProcess::CrashExit);
    {
        // Cut, the office holds each readout it has once, each with its one "add".
        KeyArchive there(office);
        // The number depends on the point. Cut at point 1, the first readout isn't committed and
        // the office has none; at point 2 the office has it while the local archive hasn't noted
        // that. So the test asks for one "add" to each row, not for a fixed count.
        const qint64 rows = Count(there, u"SELECT count(*) FROM readout"_s);
        QVERIFY(rows <= 200);
        QCOMPARE(Count(there, u"SELECT count(*) FROM audit_log WHERE action = 'add'"_s), rows);
        QCOMPARE(Problems(there), QString());
    }

    const Run resumed = Dump(u"sync"_s, local, office, this);
    QCOMPARE(resumed.code, 0);
    // How many the second run delivers depends on where the first was cut, so only the end of the
    // output is compared.
    QVERIFY2(resumed.out.endsWith(u"waiting\t0\n"_s), qPrintable(resumed.out));
    KeyArchive here(local);
    KeyArchive there(office);
    QCOMPARE(Count(there, u"SELECT count(*) FROM readout"_s), 200);
    QCOMPARE(Count(there, u"SELECT count(*) FROM audit_log WHERE action = 'add'"_s), 200);
    QCOMPARE(there.craneDetails(keys[0].LimiterId(), keys[0].InstallDate())->name, u"КБ-403 №17"_s);
    // One entry at the office even where the cut fell between its commit and the local note, when
    // the edit has to be offered a second time.
    QCOMPARE(Count(there, u"SELECT count(*) FROM audit_log WHERE action = 'crane'"_s), 1);
    QCOMPARE(Problems(here), QString());
    QCOMPARE(Problems(there), QString());
    QCOMPARE(ChainDifference(here, there), QString());
    QCOMPARE(OfficeDelivery::waiting(here), 0);
}

void OfficeDeliveryTest::overlappingLaptopsGiveOneRowEach()
{
    KeyArchive first(freshLocal());
    KeyArchive second(freshLocal());
    KeyArchive office(m_engine.freshAddress());
    Keep(first, Keys(10, 0));
    Keep(second, Keys(10, 5));
    QCOMPARE(OfficeDelivery(first, office).deliver().delivered, 10);
    // Five of these ten are at the office already, from the first laptop. They still count as
    // delivered, since they no longer wait, but add no row: 10 + 10 - 5 = 15.
    QCOMPARE(OfficeDelivery(second, office).deliver().delivered, 10);
    QCOMPARE(Count(office, u"SELECT count(*) FROM readout"_s), 15);
    QCOMPARE(Count(office, u"SELECT count(*) FROM audit_log WHERE action = 'add'"_s), 15);
    // The office tells the copies of the chains apart by this id alone; with equal ids the entries
    // of two laptops would mix.
    QVERIFY(OfficeDelivery::laptopId(first) != OfficeDelivery::laptopId(second));
    for (KeyArchive *laptop : {&first, &second}) {
        QCOMPARE(OfficeDelivery::waiting(*laptop), 0);
        QCOMPARE(Problems(*laptop), QString());
        QCOMPARE(ChainDifference(*laptop, office), QString());
    }
    QCOMPARE(Problems(office), QString());
}

void OfficeDeliveryTest::officeKeepsItsTextAgainstAnOfflineEdit()
{
    const ostrevik::KeyImage key = Keys(1).front();
    const std::uint16_t limiter = key.LimiterId();
    const std::uint16_t installed = key.InstallDate();
    KeyArchive local(freshLocal());
    KeyArchive office(m_engine.freshAddress());
    Keep(local, {key});
    // A first delivery gives both sides the same crane with empty texts. The office's edits that
    // follow don't reach this computer until the next delivery, so its own edits start from
    // outdated texts.
    OfficeDelivery(local, office).deliver();

    const QString officeDesign = u"crane=A5;winch1=M5;winch2=M4"_s;
    const QString siteDesign = u"crane=A4;winch1=M3;winch2=M3"_s;
    office.setCraneDetails(limiter, installed, {u"Офис"_s, QString(), QString()});
    office.setCraneDesign(limiter, installed, officeDesign);
    // Offline, from what this computer knew: empty texts and no design.
    local.setCraneDetails(limiter, installed, {u"Участок"_s, u"Площадка 3"_s, QString()});
    local.setCraneDesign(limiter, installed, siteDesign);
    // Each changed text waits by itself: the name, the second text and the design. The third text
    // stays empty and adds nothing.
    QCOMPARE(OfficeDelivery::waiting(local), 3);

    const DeliveryReport report = OfficeDelivery(local, office).deliver();
    QCOMPARE(report.waiting, 0);
    const auto conflicted = [](const std::vector<OfficeConflict> &conflicts) {
        QStringList found;
        for (const OfficeConflict &c : conflicts)
            found << u"%1 %2 %3: %4 / %5"_s.arg(c.limiterId)
                         .arg(c.installDate)
                         .arg(c.field, c.siteText, c.officeText);
        // Sorted, so that the comparison doesn't depend on the order of the conflicts; "design"
        // comes before "name" as the numbers in front are equal.
        found.sort();
        return found;
    };
    const QStringList both{
        u"%1 %2 design: %3 / %4"_s.arg(limiter).arg(installed).arg(siteDesign, officeDesign),
        u"%1 %2 name: Участок / Офис"_s.arg(limiter).arg(installed)};
    // The report and the local archive must tell of the same conflicts: they are kept there until
    // settled, not only returned once.
    QCOMPARE(conflicted(report.conflicts), both);
    QCOMPARE(conflicted(OfficeDelivery::conflicts(local)), both);
    // The office keeps its texts, takes the one nobody changed there, and logs the refusals.
    const CraneDetails kept{u"Офис"_s, u"Площадка 3"_s, QString()};
    QCOMPARE(*office.craneDetails(limiter, installed), kept);
    QCOMPARE(office.craneDesign(limiter, installed), officeDesign);
    QCOMPARE(Count(office, u"SELECT count(*) FROM audit_log WHERE action = 'refused-edit'"_s), 2);
    // Here, the office's texts came down.
    QCOMPARE(*local.craneDetails(limiter, installed), kept);
    QCOMPARE(local.craneDesign(limiter, installed), officeDesign);

    // The edits' order: the name's, then the design's.
    OfficeDelivery::settle(local, report.conflicts[0], false);
    OfficeDelivery::settle(local, report.conflicts[1], true);
    QVERIFY(OfficeDelivery::conflicts(local).empty());
    QCOMPARE(*local.craneDetails(limiter, installed), kept);
    QCOMPARE(local.craneDesign(limiter, installed), siteDesign);
    QCOMPARE(OfficeDelivery::waiting(local), 1);
    // The office's design came down with the first delivery, so this time the edit is made against
    // what the office holds, and it is taken without a conflict.
    const DeliveryReport settled = OfficeDelivery(local, office).deliver();
    QVERIFY(settled.conflicts.empty());
    QCOMPARE(settled.waiting, 0);
    QCOMPARE(office.craneDesign(limiter, installed), siteDesign);
    QCOMPARE(*office.craneDetails(limiter, installed), kept);
    QCOMPARE(Problems(local), QString());
    QCOMPARE(Problems(office), QString());
    QCOMPARE(ChainDifference(local, office), QString());
}

// A laptop whose clock ran a year behind: its entries keep the times it gave them, the
// office's history keeps the order things arrived in, by the office's clock.
void OfficeDeliveryTest::wrongClockKeepsTheOfficesOrder()
{
    KeyArchive right(freshLocal());
    KeyArchive wrong(freshLocal());
    KeyArchive office(m_engine.freshAddress());
    Keep(right, Keys(2, 0));
    Keep(wrong, Keys(2, 2));
    const QString yearAgo =
        ArchiveConnection::timeText(QDateTime::currentDateTimeUtc().addYears(-1));
    // The times are part of what the entry hashes cover, so changing them directly breaks the
    // chain. It is built anew in the same transaction, and the check that follows shows the
    // archive whole before it is delivered.
    wrong.connection().inTransaction([&] {
        QSqlQuery entries = wrong.connection().prepared(u"UPDATE audit_log SET at = ?"_s);
        entries.addBindValue(yearAgo);
        wrong.connection().execute(entries);
        QSqlQuery readouts = wrong.connection().prepared(u"UPDATE readout SET archived_at = ?"_s);
        readouts.addBindValue(yearAgo);
        wrong.connection().execute(readouts);
        ArchiveAuditLog(wrong.connection()).chainAsItStands();
    });
    QCOMPARE(Problems(wrong), QString());

    OfficeDelivery(right, office).deliver();
    OfficeDelivery(wrong, office).deliver();
    // Four "add" entries, two from each laptop in the order of delivery. Had the office taken over
    // the slow laptop's times, the last two would lie a year before the first two and the sorting
    // check would fail.
    const QList<QStringList> history = Rows(office, u"SELECT at FROM audit_log ORDER BY id"_s);
    QCOMPARE(history.size(), 4);
    QVERIFY(std::is_sorted(history.begin(), history.end()));
    const QDateTime arrived = QDateTime::fromString(history.back().front(), Qt::ISODateWithMs);
    // An hour leaves room for a slow run and is still far from the year the clock was off by.
    QVERIFY(qAbs(arrived.secsTo(QDateTime::currentDateTimeUtc())) < 3600);
    for (const ArchivedReadout &r : office.findReadouts(QString()))
        QVERIFY(qAbs(r.archivedAt.secsTo(QDateTime::currentDateTimeUtc())) < 3600);
    // Beside the office's time of arrival, the laptop's own times as it gave them.
    const QList<QStringList> delivered = Rows(
        office, u"SELECT at, arrived_at FROM office_entry WHERE laptop_id = ? ORDER BY entry_id"_s,
        {OfficeDelivery::laptopId(wrong)});
    QCOMPARE(delivered.size(), 2);
    for (const QStringList &entry : delivered) {
        QCOMPARE(entry[0], yearAgo);
        // history[2] is the office's own entry for the first readout from the slow laptop, so
        // nothing from that laptop can have arrived earlier. The times are compared as text, which
        // works because they share one format with the largest unit first.
        QVERIFY(entry[1] >= history[2].front());
    }
    QCOMPARE(Problems(office), QString());
    QCOMPARE(ChainDifference(wrong, office), QString());
}

// An archive kept before there was an office: upgraded, all it holds waits, and goes.
void OfficeDeliveryTest::archiveOfTheLastVersionWaitsWhole()
{
    const ArchiveAddress local = freshLocal();
    {
        KeyArchive archive(local);
        Keep(archive, Keys(3));
    }
    // Takes a new archive back to the earlier state: the tables go and the version is set to 5.
    // Both are needed, as the number is what tells the next opening to upgrade. The archive was
    // closed by the scope above.
    for (const QString &table : {u"office_link"_s, u"office_sent"_s, u"office_edit"_s,
                                 u"office_conflict"_s, u"office_entry"_s, u"office_edit_done"_s})
        ArchiveEngine::rawQuery(local, u"DROP TABLE "_s + table);
    ArchiveEngine::rawQuery(local, u"UPDATE archive_schema SET version = 5"_s);
    // Opening the file performs the upgrade; the checks below rely on it having put back the
    // dropped tables.
    KeyArchive here(local);
    KeyArchive office(m_engine.freshAddress());
    // The readouts were kept before the tables were made again, so this shows that waiting covers
    // what has no note of being sent, and not only what is added from now on.
    QCOMPARE(OfficeDelivery::waiting(here), 3);
    QCOMPARE(OfficeDelivery::laptopId(here).size(), 36);
    QCOMPARE(OfficeDelivery(here, office).deliver().delivered, 3);
    QCOMPARE(Problems(here), QString());
    QCOMPARE(ChainDifference(here, office), QString());
}

QTEST_GUILESS_MAIN(OfficeDeliveryTest)
#include "OfficeDeliveryTest.moc"
