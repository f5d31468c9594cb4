// The key archive through its storage interface, the same suite on SQLite and on a real
// PostgreSQL server (ArchiveEngine says which).
#include "ArchiveEngine.h"
#include "ImageBuilder.h"
#include "ImageFiles.h"

#include "ArchiveError.h"
#include "ArchiveFiles.h"
#include "KeyArchive.h"
#include "LifeInputsText.h"
#include "LongTermSummary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSysInfo>

#include <memory>
#include <set>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using ostrevik::KeyImage;
using ostrevik::testing::ImageBuilder;

// Puts keys made by Key() into a KeyArchive and compares what comes back through its listings,
// images, verify() and audit log. A test usually takes a fresh address from m_engine and then
// brings in a second party on it: another KeyArchive, raw SQL through ArchiveEngine, or an
// importer process from StartImport(). Raw SQL makes the damage, the tampering and the older
// schemas that the archive's own interface does not offer. Tests about SQLite files skip
// themselves on PostgreSQL, and tests about roles and triggers do the reverse. Raw connections
// live in an inner block, so that they are gone before removeDatabase() is called with their name.
Q_DECLARE_METATYPE(ArchiveAddress::Engine)

namespace
{

// A key of a crane at a given motor-hour reading; `seed` makes keys of the same reading
// differ in their records.
KeyImage Key(std::uint16_t limiterId, std::uint16_t installDate, std::uint16_t motorHours,
             std::uint8_t seed = 0)
{
    ImageBuilder key;
    // The minutes are fixed at 7, so a key's motor time is hours * 60 + 7: 1234 hours give 74047
    // minutes. The install date is two digits of year and two of month, so 2105 is shown as
    // 2021-05.
    key.u16(7, limiterId).u16(9, installDate).hoursMinutes(51, motorHours, 7);
    // Bytes 3 to 6 are day, month, hour and minute of the reading: 12, 5, 9 and 41 come back as
    // "05-12 09:41".
    key.u8(3, 12).u8(4, 5).u8(5, 9).u8(6, 41).blockCount(3);
    // The archive keeps the sum of each row: 10 + 20 + 30 + 40 + 5 = 105 for the first winch and 1
    // + 2 + 3 + 4 + 0 = 10 for the second.
    key.cycles(1, {10, 20, 30, 40, 5}).cycles(2, {1, 2, 3, 4, 0});
    for (int i = 0; i < 3; ++i)
        key.record(i, {.day = 3, .month = 4, .hour = seed, .minute = static_cast<std::uint8_t>(i)});
    return key.image();
}

// The motor hours follow i, so no two files of a folder hold the same image and each gives a
// readout of its own. The limiter runs through 100 to 106, which spreads the keys over seven
// cranes: file key0008.512 is crane 101 with 8 hours. Tests count on both facts when they add up
// readouts and cranes.
QStringList WriteKeys(const QDir &folder, int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i)
        files.append(
            WriteImageFile(folder, QStringLiteral("key%1.512").arg(i, 4, 10, QChar(u'0')),
                           Key(static_cast<std::uint16_t>(100 + i % 7), 1904,
                               static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(i % 251))));
    return files;
}

// A file that cannot be opened reads as empty, so comparing two results does not tell a missing
// file from an empty one. Where that matters the caller checks for it separately.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every readout whole: its stored bytes hash to its name.
void VerifyWhole(const KeyArchive &archive)
{
    // A failed check returns from this helper only: the test is marked as failed, but the caller
    // goes on with its next line.
    for (const ArchivedReadout &r : archive.findReadouts(QString())) {
        const std::optional<KeyImage> image = archive.image(r.hash);
        QVERIFY(image);
        QCOMPARE(KeyArchive::hashOf(*image), r.hash);
    }
}

// A SQLite database of another program, made by the test's own connection.
void WriteForeignDatabase(const QString &path, const QStringList &statements)
{
    {
        // The handle and the queries must be destroyed before removeDatabase() below, or Qt warns
        // that the connection is still in use. The inner block does that on every way out of it, a
        // failed check included.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        for (const QString &sql : statements) {
            QSqlQuery query(db);
            QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
        }
        // Closing the last connection of a WAL database makes SQLite write the log back into the
        // main file and delete the -wal and -shm. The callers read the file's bytes right
        // afterwards and rely on finding everything there.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
}

// The audit log as it was before it was chained.
void UnchainAuditLog(const ArchiveAddress &address)
{
    // The triggers go before the functions, since PostgreSQL refuses to drop a function that a
    // trigger still depends on. They also have to be gone before the columns are dropped below.
    if (ArchiveEngine::isPostgres()) {
        for (const char *sql :
             {"DROP TRIGGER audit_log_chain ON audit_log",
              "DROP TRIGGER audit_log_kept ON audit_log",
              "DROP TRIGGER audit_log_kept_whole ON audit_log", "DROP FUNCTION audit_log_chain()",
              "DROP FUNCTION audit_log_kept()"})
            ArchiveEngine::rawQuery(address, QString::fromLatin1(sql));
    }
    // One statement for each column, because SQLite drops a single column per ALTER TABLE.
    for (const char *column : {"db_role", "state", "prev_hash", "entry_hash"})
        ArchiveEngine::rawQuery(
            address, u"ALTER TABLE audit_log DROP COLUMN %1"_s.arg(QLatin1String(column)));
}

// Copies the 65536 bytes out of the key, so a caller may flip bits or cut the result short without
// touching the KeyImage it came from.
QByteArray ImageOf(const KeyImage &key)
{
    return QByteArray(reinterpret_cast<const char *>(key.bytes().data()), 65536);
}

// Runs the import in a process of its own, so its locks and its connection are as separate as
// another user's. It returns as soon as the start is asked for: the caller waits for the end and
// checks the exit code. The parent owns the process. Errors go to the test's own error output,
// which leaves standard output to be read by the caller.
QProcess *StartImport(const QString &folder, const ArchiveAddress &address, QObject *parent)
{
    auto *process = new QProcess(parent);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(OSTREVIK_DUMP_PATH),
                   {QStringLiteral("archive"), QStringLiteral("import"), folder,
                    QStringLiteral("--archive"), address.text()});
    return process;
}

} // namespace

// One ArchiveEngine serves the whole run and its folder is shared by the tests. Each test
// therefore asks for a fresh address, and the tests that name their own files put the row or the
// rights into the name, or remove what the row before left. Qt Test pairs a test with the slot of
// the same name ending in _data, wherever it stands in the list.
class ArchiveStorageTest : public QObject
{
    Q_OBJECT
    ArchiveEngine m_engine;

private slots:
    void addressesParse_data();
    void addressesParse();
    void certificateChecksParse_data();
    void certificateChecksParse();
    void notAnAddressIsAClearError_data();
    void notAnAddressIsAClearError();
    void unreachableArchiveIsRefused();

    void readoutIsStoredOnceWithItsHeader();
    void readoutsKeepTheirOrigin();
    void cranesAreToldApartByLimiterAndInstallDate();
    void textsComeBackVerbatim_data();
    void textsComeBackVerbatim();
    void craneDesignIsAbsentUntilSet();
    void craneChangesKeepWhatAnotherUserSaved_data();
    void craneChangesKeepWhatAnotherUserSaved();
    void removeTakesOnlyThatReadout();
    void hashPrefixFindsReadouts();
    void reopeningKeepsEverything();
    void newerArchiveIsRefusedUnchanged();
    void damagedSqliteFileIsRefusedUntouched_data();
    void damagedSqliteFileIsRefusedUntouched();

    void foreignSqliteFileIsRefusedByteForByte_data();
    void foreignSqliteFileIsRefusedByteForByte();
    void sideFilesAreLeftAsTheyWere_data();
    void sideFilesAreLeftAsTheyWere();
    void notARegularFileIsRefused_data();
    void notARegularFileIsRefused();
    void sharedFolderGivesTheGroupTheArchive_data();
    void sharedFolderGivesTheGroupTheArchive();
    void damagedImageIsNamedAndRepairedByImport_data();
    void damagedImageIsNamedAndRepairedByImport();
    void rowThatIsNotItsImageIsFoundAndMended_data();
    void tamperingBySqlIsFoundByVerify_data();
    void tamperingBySqlIsFoundByVerify();
    void auditLogRefusesChangesOnTheServer();
    void readoutWithADamagedHashIsRemovedAndImportedAgain();
    void staleSaveDoesNotBringBackARemovedCrane();
    void eightImportersMakeOneChain();
    void rowThatIsNotItsImageIsFoundAndMended();
    void verifyHearsOfEveryReadoutAndMayStop();
    void readerListsWhileAnotherConnectionWrites();
    void auditLogKeepsWhatWasDoneAndByWhom();
    void craneWithoutReadoutsCanBeRemoved();
    void versionOneArchiveIsUpgradedWithItsReadouts();
    void fleetHasEachCraneLatestReadoutWithItsKeptInputs();
    void versionTwoArchiveGetsTheInputsFromItsImages();
    void versionFourLinesGetTheCalibrationOfTheirImages();
    void readOnlyRoleReadsAndIsToldItMayNotWrite();

    void folderImportCountsNewKnownAndRefused();
    void folderImportStopsWhenAsked();
    void fileSourcesHaveTheSystemsSeparatorsHoweverKept();
    void exportWritesTheArchivedBytes();
    void killedImportLeavesEveryReadoutWholeOrAbsent();
    void twoImportersOfOneFolderStoreEachReadoutOnce();
};

// A column that does not apply to the row's engine is left blank and is not compared. Port 0 means
// that the address gave none.
void ArchiveStorageTest::addressesParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ArchiveAddress::Engine>("engine");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("path");
    using E = ArchiveAddress::Engine;
    QTest::newRow("full") << "postgresql://engineer@archive.example:5433/keys" << E::PostgreSQL
                          << "engineer"
                          << "archive.example" << 5433 << "keys"
                          << "";
    QTest::newRow("no port, no user") << "postgres://db/keys" << E::PostgreSQL << ""
                                      << "db" << 0 << "keys"
                                      << "";
    // The slashes of a socket folder have to be encoded: a bare one would end the host and begin
    // the database name. Here %2Fvar%2Frun%2Fpostgresql is read back as /var/run/postgresql.
    QTest::newRow("socket folder")
        << "postgresql://nobody@%2Fvar%2Frun%2Fpostgresql/archive" << E::PostgreSQL << "nobody"
        << "/var/run/postgresql" << 0 << "archive"
        << "";
    // The brackets mark where the host ends, so the colons inside them are not taken for the one
    // before the port. They are not part of the host itself.
    QTest::newRow("ipv6") << "postgresql://u@[::1]:5432/k" << E::PostgreSQL << "u"
                          << "::1" << 5432 << "k"
                          << "";
    QTest::newRow("encoded user and name")
        << "postgresql://%D0%B8%D0%B2@h/%D0%B0" << E::PostgreSQL << "ив"
        << "h" << 0 << "а"
        << "";
    QTest::newRow("sqlite file") << "sqlite:/data/Архив ключей.sqlite" << E::SQLite << ""
                                 << "" << 0 << ""
                                 << "/data/Архив ключей.sqlite";
    QTest::newRow("sqlite in home") << "sqlite:~/keys/a.sqlite" << E::SQLite << ""
                                    << "" << 0 << "" << QDir::homePath() + u"/keys/a.sqlite"_s;
    QTest::newRow("bare path") << "/data/keys.sqlite" << E::SQLite << ""
                               << "" << 0 << ""
                               << "/data/keys.sqlite";
    QTest::newRow("bare path in home") << "~/keys.sqlite" << E::SQLite << ""
                                       << "" << 0 << "" << QDir::homePath() + u"/keys.sqlite"_s;
    // A relative path stays as it was given; it is not made absolute, unlike a leading "~", which
    // is replaced by the home folder.
    QTest::newRow("relative path") << "keys/a.sqlite" << E::SQLite << ""
                                   << "" << 0 << ""
                                   << "keys/a.sqlite";
}

void ArchiveStorageTest::addressesParse()
{
    QFETCH(QString, text);
    const ArchiveAddress a = ArchiveAddress::parse(text);
    QTEST(a.engine(), "engine");
    // The accessors asked depend on the engine: a file has only its path, a server has user, host,
    // port and database name.
    if (a.engine() == ArchiveAddress::Engine::SQLite) {
        QTEST(a.sqlitePath(), "path");
    } else {
        QTEST(a.user(), "user");
        QTEST(a.host(), "host");
        QTEST(a.port(), "port");
        QTEST(a.databaseName(), "database");
    }
    // The text the window shows reads back as the same address.
    const ArchiveAddress again = ArchiveAddress::parse(a.text());
    QCOMPARE(again.text(), a.text());
    QCOMPARE(again.host(), a.host());
    // An empty text is not an error but stands for the default file. Only the end of its path is
    // compared, since the folder depends on who runs the test.
    QVERIFY(
        ArchiveAddress::parse(QString()).sqlitePath().endsWith(QStringLiteral("archive.sqlite")));
}

// An address without parameters gives an empty mode and an empty certificate: nothing is filled in
// for what was left out.
void ArchiveStorageTest::certificateChecksParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("rootCertificate");
    QTest::addColumn<QString>("database");
    QTest::newRow("none") << "postgresql://u@h/k"
                          << ""
                          << ""
                          << "k";
    QTest::newRow("mode alone") << "postgresql://u@h/k?sslmode=require"
                                << "require"
                                << ""
                                << "k";
    QTest::newRow("verify-full with its authority")
        << "postgresql://u@127.0.0.1:5432/k?sslmode=verify-full&sslrootcert=/etc/ca/root.crt"
        << "verify-full"
        << "/etc/ca/root.crt"
        << "k";
    QTest::newRow("either order, authority in home")
        << "postgresql://u@h/k?sslrootcert=~/ca.crt&sslmode=verify-ca"
        << "verify-ca" << QDir::homePath() + u"/ca.crt"_s << "k";
    // The parameters have to be split at "&" and "=" before they are decoded. %3F%26%23%3D is
    // "?&#=", so decoding first would cut this path off after "/ca?".
    QTest::newRow("encoded path with ? & # = and a quote")
        << "postgresql://u@h/k?sslmode=verify-full&sslrootcert=/ca%3F%26%23%3D/it%27s%20ca.crt"
        << "verify-full"
        << "/ca?&#=/it's ca.crt"
        << "k";
    QTest::newRow("Windows path")
        << "postgresql://u@h/k?sslmode=verify-full&sslrootcert=C:\\Users\\u\\ca.crt"
        << "verify-full"
        << "C:\\Users\\u\\ca.crt"
        << "k";
    // The database name ends at the "?", so a slash behind it belongs to the parameter and the
    // name stays "k". The row also shows that a certificate may be given without a mode.
    QTest::newRow("slash in a parameter, not in the name")
        << "postgresql://u@h/k?sslrootcert=/a/b.crt"
        << ""
        << "/a/b.crt"
        << "k";
}

// Reading the text back is the harder half: text() must encode again what parse() decoded, or a
// path with "&" in it would fall apart on the second reading.
void ArchiveStorageTest::certificateChecksParse()
{
    QFETCH(QString, text);
    const ArchiveAddress a = ArchiveAddress::parse(text);
    QCOMPARE(a.engine(), ArchiveAddress::Engine::PostgreSQL);
    QTEST(a.sslMode(), "mode");
    QTEST(a.sslRootCertificate(), "rootCertificate");
    QTEST(a.databaseName(), "database");
    // The text the window shows reads back as the same checks.
    const ArchiveAddress again = ArchiveAddress::parse(a.text());
    QCOMPARE(again.text(), a.text());
    QCOMPARE(again.sslMode(), a.sslMode());
    QCOMPARE(again.sslRootCertificate(), a.sslRootCertificate());
}

// The message must hold the text in "why" and the address as in "shown", which differs from the
// address given only where a password has been masked.
void ArchiveStorageTest::notAnAddressIsAClearError_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("shown"); // the address as the message gives it back
    QTest::newRow("sqlite uri") << "sqlite:file:/tmp/k.sqlite?vfs=unix-none"
                                << "file:"
                                << "sqlite:file:/tmp/k.sqlite?vfs=unix-none";
    // The file: prefix is recognised in capitals too, and without "sqlite:" in front, so neither
    // spelling passes as the name of a plain file.
    QTest::newRow("bare uri") << "FILE:k.sqlite"
                              << "file:"
                              << "FILE:k.sqlite";
    QTest::newRow("options of a file") << "sqlite:/tmp/k.sqlite?mode=ro"
                                       << "«?»"
                                       << "sqlite:/tmp/k.sqlite?mode=ro";
    QTest::newRow("other scheme") << "mysql://u@h/k"
                                  << "ожидается"
                                  << "mysql://u@h/k";
    QTest::newRow("password") << "postgresql://u:secret@h/k"
                              << "пароль"
                              << "postgresql://u:***@h/k";
    // The password reaches up to the last "@", not the first. Ending it at the first would take
    // "cret@h" for the host and print half of the password in the message.
    QTest::newRow("password with @") << "postgresql://u:se@cret@h:5432/k"
                                     << "пароль"
                                     << "postgresql://u:***@h:5432/k";
    QTest::newRow("no database") << "postgresql://u@h"
                                 << "имя базы"
                                 << "postgresql://u@h";
    QTest::newRow("empty database") << "postgresql://u@h/"
                                    << "имя базы"
                                    << "postgresql://u@h/";
    QTest::newRow("port text") << "postgresql://u@h:port/k"
                               << "порт"
                               << "postgresql://u@h:port/k";
    // A port has 16 bits, so 65535 is the highest and 70000 is refused instead of being cut down
    // to 4464.
    QTest::newRow("port range") << "postgresql://u@h:70000/k"
                                << "порт"
                                << "postgresql://u@h:70000/k";
    // Only the certificate checks pass: no other option of libpq is reached from an address.
    QTest::newRow("other parameter") << "postgresql://u@h/k?sslmode=require&host=elsewhere"
                                     << "параметр «host» не поддерживается"
                                     << "postgresql://u@h/k?sslmode=require&host=elsewhere";
    // %6F is "o". The name is decoded before it is checked, so an encoded spelling of "options" is
    // refused like the plain one, while the message repeats the address as it was typed.
    QTest::newRow("encoded other parameter") << "postgresql://u@h/k?%6Fptions=-c%20x"
                                             << "параметр «options» не поддерживается"
                                             << "postgresql://u@h/k?%6Fptions=-c%20x";
    QTest::newRow("password parameter") << "postgresql://u@h/k?sslmode=require&password=secret"
                                        << "пароль"
                                        << "postgresql://u@h/k?sslmode=require&password=***";
    // Masking has to decode the name as well: p%61ssword is "password", and its value must not be
    // shown because of the spelling.
    QTest::newRow("encoded password parameter") << "postgresql://u@h/k?p%61ssword=secret"
                                                << "пароль"
                                                << "postgresql://u@h/k?p%61ssword=***";
    // A parameter given twice is an error, so there is no question of whether the first or the
    // last counts: here one asks for full checks and the other for none.
    QTest::newRow("twice") << "postgresql://u@h/k?sslmode=verify-full&sslmode=disable"
                           << "указан дважды"
                           << "postgresql://u@h/k?sslmode=verify-full&sslmode=disable";
    // Decoded, the value is verify-full' host='x. It begins with a known mode, so the whole value
    // has to match one and not just its beginning.
    QTest::newRow("unknown mode") << "postgresql://u@h/k?sslmode=verify-full%27%20host%3D%27x"
                                  << "sslmode может быть disable, allow, prefer, require"
                                  << "postgresql://u@h/k?sslmode=verify-full%27%20host%3D%27x";
    QTest::newRow("no value") << "postgresql://u@h/k?sslrootcert="
                              << "нет значения"
                              << "postgresql://u@h/k?sslrootcert=";
    QTest::newRow("no value, no equals") << "postgresql://u@h/k?sslmode"
                                         << "нет значения"
                                         << "postgresql://u@h/k?sslmode";
    // Qt separates the options of a connection by semicolons, so a path that holds one, here
    // /a;b.crt, is refused instead of being split.
    QTest::newRow("semicolon in the path") << "postgresql://u@h/k?sslrootcert=/a%3Bb.crt"
                                           << "не может содержать «;»"
                                           << "postgresql://u@h/k?sslrootcert=/a%3Bb.crt";
    QTest::newRow("fragment") << "postgresql://u@h/k?sslmode=require#x"
                              << "после «#»"
                              << "postgresql://u@h/k?sslmode=require#x";
    QTest::newRow("sqlite without path") << "sqlite:"
                                         << "путь"
                                         << "sqlite:";
}

// Parsing alone must fail, before anything is opened. The address is looked for inside its
// quotation marks, so an echo with more text before or after it does not pass.
void ArchiveStorageTest::notAnAddressIsAClearError()
{
    QFETCH(QString, text);
    QFETCH(QString, why);
    QFETCH(QString, shown);
    try {
        ArchiveAddress::parse(text);
        QFAIL("the address was taken");
    } catch (const ArchiveError &e) {
        QVERIFY2(e.message().contains(why) && e.message().contains(u'«' + shown + u'»'), e.what());
        QVERIFY2(!e.message().contains(QStringLiteral("secret")), e.what());
        // Finds the rest of "se@cret" when the password was cut at its first "@"; the check for
        // the whole word would miss that.
        QVERIFY2(!e.message().contains(QStringLiteral("cret")), e.what());
    }
}

void ArchiveStorageTest::unreachableArchiveIsRefused()
{
    // No server listens in an empty folder; a file stands where the SQLite folder should be.
    const QString blocker = m_engine.folder() + QStringLiteral("/blocker");
    // Opening for writing creates the empty file. The temporary closes it at once, and the file
    // itself is what matters: no folder can be made where it stands.
    QFile(blocker).open(QIODevice::WriteOnly);
    const ArchiveAddress address =
        ArchiveEngine::isPostgres()
            ? ArchiveAddress::parse(
                  QStringLiteral("postgresql://postgres@%1/k")
                      .arg(QString::fromUtf8(QUrl::toPercentEncoding(m_engine.folder()))))
            : ArchiveAddress::sqliteFile(blocker + QStringLiteral("/archive.sqlite"));
    // The braces matter. As a statement of its own, KeyArchive(address); would declare a variable
    // named address and open nothing, so no exception could come.
    QVERIFY_THROWS_EXCEPTION(ArchiveError, KeyArchive{address});
}

// The name of a readout is made from its image alone, not from where it came from. The same key
// read from a device after it was opened from a file therefore meets the row already there, and
// nothing of that row changes.
void ArchiveStorageTest::readoutIsStoredOnceWithItsHeader()
{
    KeyArchive archive(m_engine.freshAddress());
    const KeyImage key = Key(4711, 1903, 1234);
    const KeyArchive::Added first = archive.add(key, ReadoutOrigin::File, QStringLiteral("a.512"));
    const KeyArchive::Added again = archive.add(key, ReadoutOrigin::Device, QStringLiteral("COM1"));
    QVERIFY(first.isNew);
    QVERIFY(!again.isNew);
    QCOMPARE(again.hash, first.hash);
    // Worked out here instead of asking KeyArchive::hashOf(), so the test would notice if the
    // naming itself changed. Archives in use and the hashes people have noted depend on it being
    // the lower-case hex of SHA-256.
    const QByteArray expected =
        QCryptographicHash::hash(
            QByteArrayView(reinterpret_cast<const char *>(key.bytes().data()), key.bytes().size()),
            QCryptographicHash::Sha256)
            .toHex();
    QCOMPARE(first.hash, QString::fromLatin1(expected));

    const std::vector<ArchivedReadout> readouts = archive.readouts(4711, 1903);
    QCOMPARE(readouts.size(), 1u);
    const ArchivedReadout &r = readouts.front();
    QCOMPARE(r.readingTime, QStringLiteral("05-12 09:41"));
    QCOMPARE(r.blockCount, 3);
    QCOMPARE(r.motorMinutes, 1234u * 60 + 7);
    QCOMPARE(r.cycles[0], 105u);
    QCOMPARE(r.cycles[1], 10u);
    // Both times are compared as moments. Two minutes leave room for a slow machine or a server
    // whose clock is a little off.
    QVERIFY(qAbs(r.archivedAt.secsTo(QDateTime::currentDateTimeUtc())) < 120);
    // The first arrival is what the archive remembers.
    QCOMPARE(r.source, QStringLiteral("a.512"));
    QCOMPARE(archive.image(first.hash), std::optional<KeyImage>(key));
}

void ArchiveStorageTest::readoutsKeepTheirOrigin()
{
    KeyArchive archive(m_engine.freshAddress());
    archive.add(Key(1, 1901, 10), ReadoutOrigin::Device, QStringLiteral("COM2 (/dev/ttyUSB0)"));
    archive.add(Key(1, 1901, 20), ReadoutOrigin::File, QStringLiteral("/keys/кран 7.512"));
    const std::vector<ArchivedReadout> r = archive.readouts(1, 1901);
    QCOMPARE(r.size(), 2u);
    QCOMPARE(r[0].origin, ReadoutOrigin::Device);
    // The source of a device is kept letter for letter, slashes included; only the source of a
    // file is turned into the system's separators. On Windows the two rules give different results
    // for a name such as /dev/ttyUSB0.
    QCOMPARE(r[0].source, QStringLiteral("COM2 (/dev/ttyUSB0)"));
    QCOMPARE(r[1].origin, ReadoutOrigin::File);
    QCOMPARE(r[1].source, QDir::toNativeSeparators(QStringLiteral("/keys/кран 7.512")));
}

void ArchiveStorageTest::cranesAreToldApartByLimiterAndInstallDate()
{
    KeyArchive archive(m_engine.freshAddress());
    // Added out of time order; one limiter moved to another crane in 2015.
    for (const auto &[id, date, hours] :
         {std::tuple{7, 1203, 300}, {7, 1203, 100}, {7, 1505, 50}, {8, 1203, 10}, {7, 1203, 200}})
        archive.add(Key(static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(date),
                        static_cast<std::uint16_t>(hours)),
                    ReadoutOrigin::File, QStringLiteral("f"));
    const std::vector<ArchivedCrane> cranes = archive.cranes();
    // The list is ordered by limiter and then by install date: 7 of 2012-03, 7 of 2015-05, 8 of
    // 2012-03. The pair is the crane, so limiter 7 appears twice.
    QCOMPARE(cranes.size(), 3u);
    QCOMPARE(cranes[0].limiterId, 7);
    QCOMPARE(cranes[0].installDate, 1203);
    QCOMPARE(cranes[0].readoutCount, 3);
    // The last motor time is the greatest one, not that of the last key added: 300 hours came
    // first here and 200 last.
    QCOMPARE(cranes[0].lastMotorMinutes, 300u * 60 + 7);
    QCOMPARE(cranes[1].installDate, 1505);
    QCOMPARE(cranes[1].readoutCount, 1);
    QCOMPARE(cranes[2].limiterId, 8);

    std::vector<std::uint32_t> hours;
    for (const ArchivedReadout &r : archive.readouts(7, 1203))
        hours.push_back(r.motorMinutes / 60);
    // Readouts are listed by motor time, whatever the order they arrived in. Dividing by 60 drops
    // the fixed 7 minutes: 18007 / 60 is 300.
    QCOMPARE(hours, (std::vector<std::uint32_t>{100, 200, 300}));
    QVERIFY(archive.readouts(9, 1203).empty());
}

void ArchiveStorageTest::textsComeBackVerbatim_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("cyrillic") << QStringLiteral("КБ-403 № 17, «Северный» порт");
    QTest::newRow("quotes") << QStringLiteral("O'Brien \"crane\" `x` \\ %_");
    QTest::newRow("sql") << QStringLiteral("'); DROP TABLE readout; --");
    QTest::newRow("control characters")
        << QStringLiteral("line 1\nline 2\r\n\ttab \x01\x1b[0m\x7f");
    // A null string, which Qt would bind as SQL NULL. It has to be stored as an empty text and
    // come back as one.
    QTest::newRow("empty") << QString();
}

void ArchiveStorageTest::textsComeBackVerbatim()
{
    QFETCH(QString, text);
    KeyArchive archive(m_engine.freshAddress());
    archive.add(Key(5, 2001, 1), ReadoutOrigin::File, text);
    archive.setCraneDetails(5, 2001,
                            {text, text + QStringLiteral(" site"), QStringLiteral("n:") + text});
    archive.setCraneDesign(5, 2001, text);
    const ArchivedCrane crane = archive.cranes().front();
    QCOMPARE(crane.details.name, text.isNull() ? QStringLiteral("") : text);
    QCOMPARE(crane.details.site, text + QStringLiteral(" site"));
    QCOMPARE(crane.details.notes, QStringLiteral("n:") + text);
    // The call to value() is part of the check: a design set to an empty text is still a design,
    // and must not read as one that was never set.
    QCOMPARE(archive.craneDesign(5, 2001).value(), text.isNull() ? QStringLiteral("") : text);
    QCOMPARE(archive.readouts(5, 2001).front().source, text.isNull() ? QStringLiteral("") : text);
    // With the SQL text as source, name and design, this also shows that the readout table is
    // still there and still has its one row.
    QCOMPARE(archive.findReadouts(QString()).size(), 1u);
}

void ArchiveStorageTest::craneDesignIsAbsentUntilSet()
{
    KeyArchive archive(m_engine.freshAddress());
    archive.add(Key(3, 1801, 1), ReadoutOrigin::File, QStringLiteral("f"));
    QCOMPARE(archive.craneDesign(3, 1801), std::nullopt);
    // A crane the archive has never heard of answers like one without a design. Asking is no error
    // and does not create the crane.
    QCOMPARE(archive.craneDesign(4, 1801), std::nullopt);
    archive.setCraneDesign(3, 1801, QStringLiteral("{\"group\": \"A5\"}"));
    // No readout of crane 4 has been added: setting the design is enough to make the crane known.
    archive.setCraneDesign(4, 1801, QStringLiteral("A3"));
    QCOMPARE(archive.craneDesign(3, 1801).value(), QStringLiteral("{\"group\": \"A5\"}"));
    QCOMPARE(archive.craneDesign(4, 1801).value(), QStringLiteral("A3"));
    // Naming a crane keeps its design, and the design keeps its name.
    archive.setCraneDetails(3, 1801, {QStringLiteral("N"), {}, {}});
    QCOMPARE(archive.craneDesign(3, 1801).value(), QStringLiteral("{\"group\": \"A5\"}"));
    archive.setCraneDesign(3, 1801, QStringLiteral("A6"));
    QCOMPARE(archive.cranes().front().details.name, QStringLiteral("N"));
    // A text with a zero character is refused as a whole, since PostgreSQL cannot store one. The
    // design set before must survive the attempt.
    QVERIFY_THROWS_EXCEPTION(ArchiveError,
                             archive.setCraneDesign(3, 1801, QStringLiteral("a") + QChar(u'\0')));
    QCOMPARE(archive.craneDesign(3, 1801).value(), QStringLiteral("A6"));
}

// Three texts take part: what the first user saw, what the second has saved since, and what the
// first now saves. A field counts as changed by the first user only if "edited" differs from
// "shown".
void ArchiveStorageTest::craneChangesKeepWhatAnotherUserSaved_data()
{
    QTest::addColumn<QStringList>("shown");  // name, site, notes as the first user saw them
    QTest::addColumn<QStringList>("other");  // what the second user saved meanwhile
    QTest::addColumn<QStringList>("edited"); // what the first user then saves
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("conflict");
    QTest::addColumn<QStringList>("stored");
    const QStringList blank{u""_s, u""_s, u""_s};
    // The first user changed only the note, so the name and site come from the second user's save
    // and the note from the first.
    QTest::newRow("a note beside another user's name")
        << blank << QStringList{u"КБ-403"_s, u"Порт"_s, u""_s}
        << QStringList{u""_s, u""_s, u"осмотр"_s} << false << false
        << QStringList{u"КБ-403"_s, u"Порт"_s, u"осмотр"_s};
    // Both changed the name, A to C and A to B. Nothing is stored until the user has answered:
    // even the note "n", which nobody disputes, is left out.
    QTest::newRow("one name over another is asked")
        << QStringList{u"A"_s, u"S"_s, u""_s} << QStringList{u"B"_s, u"S"_s, u""_s}
        << QStringList{u"C"_s, u"S"_s, u"n"_s} << false << true
        << QStringList{u"B"_s, u"S"_s, u""_s};
    // With the answer given, C replaces B. The site was not touched by the first user, S before
    // and after, so the other user's T stays even now.
    QTest::newRow("one name over another when answered")
        << QStringList{u"A"_s, u"S"_s, u""_s} << QStringList{u"B"_s, u"T"_s, u""_s}
        << QStringList{u"C"_s, u"S"_s, u"n"_s} << true << false
        << QStringList{u"C"_s, u"T"_s, u"n"_s};
    // The same change made twice is no conflict. It still counts as a save and adds an entry to
    // the log, because what is compared for that is "edited" with "shown".
    QTest::newRow("both gave the same name")
        << QStringList{u"A"_s, u""_s, u""_s} << QStringList{u"C"_s, u"x"_s, u""_s}
        << QStringList{u"C"_s, u""_s, u""_s} << false << false
        << QStringList{u"C"_s, u"x"_s, u""_s};
    QTest::newRow("nothing changed writes nothing")
        << QStringList{u"A"_s, u""_s, u""_s} << QStringList{u"B"_s, u"y"_s, u"z"_s}
        << QStringList{u"A"_s, u""_s, u""_s} << false << false
        << QStringList{u"B"_s, u"y"_s, u"z"_s};
}

// Two connections play the two users. The second one saves and closes between the moment the first
// user saw the details and the moment they are saved, which is the gap that saveCraneChanges() has
// to bridge.
void ArchiveStorageTest::craneChangesKeepWhatAnotherUserSaved()
{
    QFETCH(QStringList, shown);
    QFETCH(QStringList, other);
    QFETCH(QStringList, edited);
    QFETCH(bool, overwrite);
    QFETCH(bool, conflict);
    QFETCH(QStringList, stored);
    const auto details = [](const QStringList &t) { return CraneDetails{t[0], t[1], t[2]}; };
    const ArchiveAddress address = m_engine.freshAddress();
    KeyArchive first(address);
    first.add(Key(9, 2101, 1), ReadoutOrigin::File, u"f"_s);
    first.setCraneDetails(9, 2101, details(shown));
    {
        KeyArchive second(address);
        second.setCraneDetails(9, 2101, details(other));
    }
    // Counted after both preparing saves, so the comparison at the end sees only what
    // saveCraneChanges() added.
    const std::size_t logged = first.auditLog().size();
    const std::optional<CraneDetails> clash =
        first.saveCraneChanges(9, 2101, details(shown), details(edited), overwrite);
    // The return value is the conflict itself: it holds all three fields as the other user left
    // them, so that they can be shown beside the user's own. No value means that there was nothing
    // to ask.
    QCOMPARE(clash.has_value(), conflict);
    if (clash)
        QCOMPARE(QStringList({clash->name, clash->site, clash->notes}), other);
    // Read through a new connection, so the comparison is with what was really committed and not
    // with anything the first archive object may remember.
    const CraneDetails now = KeyArchive(address).craneDetails(9, 2101).value();
    QCOMPARE(QStringList({now.name, now.site, now.notes}), stored);
    QCOMPARE(first.craneDetails(9, 2102), std::nullopt);
    const bool wrote = !conflict && edited != shown;
    QCOMPARE(first.auditLog().size(), logged + (wrote ? 1u : 0u));
}

// remove() tells whether there was something to remove, so the second call returns false and does
// not throw. An unknown hash is likewise no error for image(), which answers with nothing.
void ArchiveStorageTest::removeTakesOnlyThatReadout()
{
    KeyArchive archive(m_engine.freshAddress());
    const QString a = archive.add(Key(2, 1901, 1), ReadoutOrigin::File, QStringLiteral("a")).hash;
    const QString b = archive.add(Key(2, 1901, 2), ReadoutOrigin::File, QStringLiteral("b")).hash;
    QVERIFY(archive.remove(a));
    QVERIFY(!archive.remove(a));
    QCOMPARE(archive.image(a), std::nullopt);
    QVERIFY(archive.image(b));
    QCOMPARE(archive.readouts(2, 1901).size(), 1u);
    // Removed readouts come back when they are added again.
    QVERIFY(archive.add(Key(2, 1901, 1), ReadoutOrigin::File, QStringLiteral("a")).isNew);
}

// Hashes are looked up by their beginning, in either letter case, and an empty prefix means all of
// them. The expected number for a single digit is counted from the 40 hashes themselves, because
// it depends on how they happen to fall.
void ArchiveStorageTest::hashPrefixFindsReadouts()
{
    KeyArchive archive(m_engine.freshAddress());
    std::set<QString> hashes;
    for (std::uint16_t h = 0; h < 40; ++h)
        hashes.insert(archive.add(Key(1, 1901, h), ReadoutOrigin::File, QStringLiteral("f")).hash);
    const QString some = *hashes.begin();
    QCOMPARE(archive.findReadouts(some).size(), 1u);
    QCOMPARE(archive.findReadouts(some.left(12).toUpper()).front().hash, some);
    QCOMPARE(archive.findReadouts(QString()).size(), 40u);
    const QString first = some.left(1);
    const auto expected = std::count_if(hashes.begin(), hashes.end(),
                                        [&](const QString &h) { return h.startsWith(first); });
    QCOMPARE(static_cast<long>(archive.findReadouts(first).size()), static_cast<long>(expected));
    // Not a hash: nothing, and no pattern characters reach the query.
    QVERIFY(archive.findReadouts(QStringLiteral("%")).empty());
    QVERIFY(archive.findReadouts(QStringLiteral("_")).empty());
}

void ArchiveStorageTest::reopeningKeepsEverything()
{
    const ArchiveAddress address = m_engine.freshAddress();
    QString hash;
    {
        KeyArchive archive(address);
        hash = archive.add(Key(6, 2002, 9), ReadoutOrigin::Device, QStringLiteral("COM1")).hash;
        archive.setCraneDetails(
            6, 2002, {QStringLiteral("Name"), QStringLiteral("Site"), QStringLiteral("Notes")});
    }
    KeyArchive archive(address);
    QCOMPARE(archive.image(hash), std::optional<KeyImage>(Key(6, 2002, 9)));
    QCOMPARE(archive.cranes().front().details.site, QStringLiteral("Site"));
    QCOMPARE(ArchiveEngine::rawQuery(address, QStringLiteral("SELECT version FROM archive_schema"))
                 .toInt(),
             KeyArchive::kSchemaVersion);
    // Opening an existing archive must not add a second version row, or it would no longer be
    // clear which version is in force.
    QCOMPARE(ArchiveEngine::rawQuery(address, QStringLiteral("SELECT count(*) FROM archive_schema"))
                 .toInt(),
             1);
}

// The version is set far ahead of this program's. The archive must be refused before any upgrade
// step runs, since the program cannot know what a later layout means, and both the version and the
// readout are looked up afterwards to show that nothing was written.
void ArchiveStorageTest::newerArchiveIsRefusedUnchanged()
{
    const ArchiveAddress address = m_engine.freshAddress();
    KeyArchive(address).add(Key(6, 2002, 9), ReadoutOrigin::File, QStringLiteral("f"));
    ArchiveEngine::rawQuery(address, QStringLiteral("UPDATE archive_schema SET version = 99"));
    try {
        KeyArchive archive(address);
        QFAIL("a newer archive was opened");
    } catch (const ArchiveError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("более новой версией")), e.what());
    }
    QCOMPARE(ArchiveEngine::rawQuery(address, QStringLiteral("SELECT version FROM archive_schema"))
                 .toInt(),
             99);
    QCOMPARE(
        ArchiveEngine::rawQuery(address, QStringLiteral("SELECT count(*) FROM readout")).toInt(),
        1);
}

// These rows fall into two kinds: files that are no SQLite database at all, and archives with a
// good beginning and bad pages. The message has to tell them apart, since only the second kind was
// once an archive.
void ArchiveStorageTest::damagedSqliteFileIsRefusedUntouched_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("why");
    QTest::newRow("garbage") << QByteArray(70000, 'x') << "не является архивом";
    QTest::newRow("text") << QByteArray("SQLite format 2\nnot really") << "не является архивом";
    // An archive cut short: its header is right, its pages are not all there.
    const QString whole = m_engine.folder() + QStringLiteral("/whole.sqlite");
    {
        // The block closes the archive before its bytes are read, so the pages are in the main
        // file and not in a -wal beside it.
        KeyArchive a(ArchiveAddress::sqliteFile(whole));
        for (std::uint16_t h = 0; h < 30; ++h)
            a.add(Key(1, 1901, h), ReadoutOrigin::File, QStringLiteral("f"));
    }
    const QByteArray archive = FileBytes(whole);
    QTest::newRow("truncated") << archive.left(archive.size() / 2) << "повреждён";
    QByteArray scribbled = archive;
    // The first 4096 bytes, with the file's header, are left alone. The file is thus still
    // recognised as a database and the damage has to be found in the pages behind it.
    for (qsizetype i = 4096; i < 8192; ++i)
        scribbled[i] = static_cast<char>(i * 7);
    QTest::newRow("scribbled page") << scribbled << "повреждён";
}

void ArchiveStorageTest::damagedSqliteFileIsRefusedUntouched()
{
    if (ArchiveEngine::isPostgres())
        QSKIP("the files of the SQLite engine; the server keeps its own");
    QFETCH(QByteArray, content);
    QFETCH(QString, why);
    const QString path = m_engine.folder() + QStringLiteral("/damaged.sqlite");
    // The rows share one file name, so the file of the row before must go first.
    QFile::remove(path);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    try {
        KeyArchive archive(ArchiveAddress::sqliteFile(path));
        QFAIL("a damaged file was opened");
    } catch (const ArchiveError &e) {
        QVERIFY2(e.message().contains(why), e.what());
    }
    // Refusing is not enough: the damaged file may be all that is left to recover from, so not one
    // byte of it may change.
    QCOMPARE(FileBytes(path), content);
}

void ArchiveStorageTest::foreignSqliteFileIsRefusedByteForByte_data()
{
    QTest::addColumn<bool>("archiveFirst");      // an archive of this program to start from
    QTest::addColumn<QStringList>("statements"); // then done by another program
    QTest::addColumn<QString>("why");
    QTest::newRow("another program's database")
        << false
        << QStringList{QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"),
                       QStringLiteral("INSERT INTO notes (text) VALUES ('kept')")}
        << "не является архивом";
    // The table has the name of one of the archive's own but other columns. A familiar table name
    // must not be taken as proof that the file is an archive.
    QTest::newRow("a crane table of its own")
        << false
        << QStringList{QStringLiteral("CREATE TABLE crane (id INTEGER PRIMARY KEY, model TEXT)"),
                       QStringLiteral("INSERT INTO crane (model) VALUES ('КС-45717')")}
        << "не является архивом";
    // A version of 0 with no other table could pass for an archive waiting for its first upgrade.
    // It is refused, and no tables are added to it.
    QTest::newRow("version table of nothing")
        << false
        << QStringList{QStringLiteral("CREATE TABLE archive_schema (version INTEGER)"),
                       QStringLiteral("INSERT INTO archive_schema VALUES (0)")}
        << "не является архивом";
    // Leaving WAL mode matters here: an opening that switched the file back to WAL before reading
    // the version would already have changed its header.
    QTest::newRow("newer archive in rollback-journal mode")
        << true
        << QStringList{QStringLiteral("UPDATE archive_schema SET version = 99"),
                       QStringLiteral("PRAGMA journal_mode=DELETE")}
        << "более новой версией";
}

// The bytes are taken once the other program's connection has closed, and compared after the
// refusal. Anything that opening writes, be it a table, a journal mode or a version, would show as
// a difference.
void ArchiveStorageTest::foreignSqliteFileIsRefusedByteForByte()
{
    if (ArchiveEngine::isPostgres())
        QSKIP("the files of the SQLite engine");
    QFETCH(bool, archiveFirst);
    QFETCH(QStringList, statements);
    QFETCH(QString, why);
    const QString path =
        m_engine.folder() +
        QStringLiteral("/foreign-%1.sqlite").arg(QString::fromUtf8(QTest::currentDataTag()));
    if (archiveFirst)
        KeyArchive(ArchiveAddress::sqliteFile(path))
            .add(Key(8, 1908, 8), ReadoutOrigin::File, QStringLiteral("f"));
    WriteForeignDatabase(path, statements);
    const QByteArray before = FileBytes(path);
    // Bytes 18 and 19 say the journal mode; 1 is the rollback journal.
    QCOMPARE(before.at(18), '\x01');
    QVERIFY(!before.isEmpty());
    try {
        KeyArchive archive(ArchiveAddress::sqliteFile(path));
        QFAIL("a database of another program was taken");
    } catch (const ArchiveError &e) {
        QVERIFY2(e.message().contains(why), e.what());
    }
    QCOMPARE(FileBytes(path), before);
    // The -wal would appear beside the file, where comparing the file's own bytes cannot see it.
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
}

void ArchiveStorageTest::sideFilesAreLeftAsTheyWere_data()
{
    QTest::addColumn<bool>("archiveFirst");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QByteArray>("foreignShm"); // a -shm of another program beside the file
    const QStringList foreign{QStringLiteral("PRAGMA journal_mode=WAL"),
                              QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY)"),
                              QStringLiteral("INSERT INTO notes VALUES (1)")};
    QTest::newRow("foreign WAL database") << false << foreign << QByteArray();
    // The -shm is filled with a single repeated byte, so a rewritten index would differ from it at
    // once.
    QTest::newRow("foreign WAL database with its -shm")
        << false << foreign << QByteArray(32768, '\x5a');
    QTest::newRow("newer archive in WAL mode")
        << true << QStringList{QStringLiteral("UPDATE archive_schema SET version = 99")}
        << QByteArray();
}

// Even reading a WAL database normally makes SQLite create a -wal and a -shm, or set up again the
// -shm it finds. The test asks that a refused file leaves neither behind, and that a -shm already
// there keeps its bytes.
void ArchiveStorageTest::sideFilesAreLeftAsTheyWere()
{
    if (ArchiveEngine::isPostgres())
        QSKIP("the files of the SQLite engine");
    QFETCH(bool, archiveFirst);
    QFETCH(QStringList, statements);
    QFETCH(QByteArray, foreignShm);
    const QString path =
        m_engine.folder() +
        QStringLiteral("/side-%1.sqlite").arg(QString::fromUtf8(QTest::currentDataTag()));
    if (archiveFirst)
        KeyArchive(ArchiveAddress::sqliteFile(path))
            .add(Key(8, 1908, 8), ReadoutOrigin::File, QStringLiteral("f"));
    WriteForeignDatabase(path, statements);
    const QString shm = path + QStringLiteral("-shm");
    if (!foreignShm.isEmpty()) {
        QFile file(shm);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(foreignShm);
    }
    const QByteArray before = FileBytes(path);
    QVERIFY_THROWS_EXCEPTION(ArchiveError, KeyArchive(ArchiveAddress::sqliteFile(path)));
    QCOMPARE(FileBytes(path), before);
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    // Works in both directions: a -shm that was there must still be there, and where there was
    // none, none may appear.
    QCOMPARE(QFile::exists(shm), !foreignShm.isEmpty());
    if (!foreignShm.isEmpty())
        QCOMPARE(FileBytes(shm), foreignShm);

    // A reader of an archive it may not write leaves no -shm with the file's rights, which
    // would refuse every writer once the file may be written again.
    const QString readOnly =
        m_engine.folder() +
        QStringLiteral("/read-only-%1.sqlite").arg(QString::fromUtf8(QTest::currentDataTag()));
    KeyArchive(ArchiveAddress::sqliteFile(readOnly))
        .add(Key(9, 1909, 9), ReadoutOrigin::File, QStringLiteral("r"));
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // Reading must work without the right to write, which also means that opening may not insist
    // on an upgrade or a journal of its own.
    QCOMPARE(KeyArchive(ArchiveAddress::sqliteFile(readOnly)).findReadouts(QString()).size(), 1);
    QVERIFY(!QFile::exists(readOnly + QStringLiteral("-shm")));
    QVERIFY(!QFile::exists(readOnly + QStringLiteral("-wal")));
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner);
    // The write is the real proof. It opens the same file with the rights given back and throws if
    // the reading before it left something that stands in the way.
    KeyArchive(ArchiveAddress::sqliteFile(readOnly))
        .add(Key(10, 1910, 10), ReadoutOrigin::File, QStringLiteral("w"));
}

void ArchiveStorageTest::notARegularFileIsRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("folder") << m_engine.folder();
#ifdef Q_OS_UNIX
    QTest::newRow("null device") << QStringLiteral("/dev/null");
    const QString fifo = m_engine.folder() + QStringLiteral("/pipe.sqlite");
    ::mkfifo(fifo.toLocal8Bit().constData(), 0600);
    // Opening a pipe for reading waits until somebody writes to it. The kind of file has to be
    // looked at before it is opened, or this row would hang instead of failing.
    QTest::newRow("named pipe") << fifo;
#endif
}

void ArchiveStorageTest::notARegularFileIsRefused()
{
    if (ArchiveEngine::isPostgres())
        QSKIP("the files of the SQLite engine");
    QFETCH(QString, path);
    QVERIFY_THROWS_EXCEPTION(ArchiveError, KeyArchive{ArchiveAddress::sqliteFile(path)});
#ifdef Q_OS_UNIX
    // The word struct is needed because stat is also the name of the function called below.
    struct stat info {
    };
    // Checked after each row: a refusal must not delete the path or put a file in its place, which
    // a run with enough rights could do to /dev/null.
    QCOMPARE(::stat("/dev/null", &info), 0);
    QVERIFY(S_ISCHR(info.st_mode));
#endif
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
}

// What decides is whether the group may write to the folder. The setgid bit in the first row makes
// new files take the folder's group, but the archive must be writable for the group without it
// too.
void ArchiveStorageTest::sharedFolderGivesTheGroupTheArchive_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("groupWrites");
    QTest::newRow("setgid group folder") << 02775 << true;
    QTest::newRow("group folder") << 0775 << true;
    QTest::newRow("own folder") << 0755 << false;
}

void ArchiveStorageTest::sharedFolderGivesTheGroupTheArchive()
{
    if (ArchiveEngine::isPostgres())
        QSKIP("the files of the SQLite engine");
#ifndef Q_OS_UNIX
    QSKIP("the rights of a Unix folder");
#else
    QFETCH(int, folderMode);
    QFETCH(bool, groupWrites);
    const QString folder = m_engine.folder() + QStringLiteral("/shared-%1").arg(folderMode, 0, 8);
    QVERIFY(QDir().mkpath(folder));
    // Set explicitly, because the rights that mkpath() gives are cut down by the umask of whoever
    // runs the test.
    QCOMPARE(::chmod(folder.toLocal8Bit().constData(), static_cast<mode_t>(folderMode)), 0);
    // With 022 the system takes the group's write right off each new file: 0666 becomes 0644. The
    // archive has to give it back itself in a group folder. The mask belongs to the whole process,
    // so the old one is restored as soon as the archive is closed.
    const mode_t umask = ::umask(022);
    {
        KeyArchive archive(ArchiveAddress::sqliteFile(folder + QStringLiteral("/archive.sqlite")));
        archive.add(Key(1, 1901, 1), ReadoutOrigin::File, QStringLiteral("f"));
    }
    ::umask(umask);
    struct stat info {
    };
    QCOMPARE(::stat((folder + QStringLiteral("/archive.sqlite")).toLocal8Bit().constData(), &info),
             0);
    QCOMPARE((info.st_mode & S_IWGRP) != 0, groupWrites);
    QVERIFY(info.st_mode & S_IRGRP);
    // Others may read at most, never write, even when the group may do both.
    QCOMPARE(info.st_mode & S_IWOTH, 0u);
#endif
}

// The question mark in a statement also steers the test: a statement with one is given a shortened
// image to bind, a statement without one runs as it stands, and an empty one leaves the work to
// flipBit.
void ArchiveStorageTest::damagedImageIsNamedAndRepairedByImport_data()
{
    QTest::addColumn<QString>("damage"); // done behind the program's back
    QTest::addColumn<bool>("flipBit");
    QTest::newRow("one bit flipped") << QString() << true;
    QTest::newRow("cut short") << QStringLiteral("UPDATE readout_image SET image = ?") << false;
    QTest::newRow("image gone") << QStringLiteral("DELETE FROM readout_image") << false;
}

// The damaged readout is followed through each call that meets it: image() and the export refuse
// it, verify() lists it, and adding the same key again puts it right. A second readout of the same
// crane shows that the damage stays with the one.
void ArchiveStorageTest::damagedImageIsNamedAndRepairedByImport()
{
    QFETCH(QString, damage);
    QFETCH(bool, flipBit);
    const ArchiveAddress address = m_engine.freshAddress();
    KeyArchive archive(address);
    const KeyImage key = Key(31, 2105, 77);
    const QString hash =
        archive.add(key, ReadoutOrigin::File, QStringLiteral("/keys/k31.512")).hash;
    const QString other =
        archive.add(Key(31, 2105, 78), ReadoutOrigin::File, QStringLiteral("o")).hash;
    const qint64 id =
        ArchiveEngine::rawQuery(address, QStringLiteral("SELECT id FROM readout WHERE sha256 = ?"),
                                {hash})
            .toLongLong();
    if (flipBit) {
        QByteArray bytes = ImageOf(key);
        // One bit of the 65536 bytes, far from the header fields. The size and the stored columns
        // still fit, so only the hash can give it away.
        bytes[40000] = static_cast<char>(bytes[40000] ^ 0x10);
        ArchiveEngine::rawQuery(
            address, QStringLiteral("UPDATE readout_image SET image = ? WHERE readout_id = ?"),
            {bytes, id});
    } else if (damage.contains(u'?')) {
        ArchiveEngine::rawQuery(address, damage + QStringLiteral(" WHERE readout_id = ?"),
                                {ImageOf(key).left(512), id});
    } else {
        ArchiveEngine::rawQuery(address, damage + QStringLiteral(" WHERE readout_id = ?"), {id});
    }

    try {
        archive.image(hash.left(64));
        QFAIL("a damaged image was read");
    } catch (const ArchiveError &e) {
        // The message names the file the readout first came from as well as its hash, because
        // importing that file again is what repairs it.
        QVERIFY2(e.message().contains(hash) && e.message().contains(QStringLiteral("повреждён")) &&
                     e.message().contains(QDir::toNativeSeparators(u"/keys/k31.512"_s)),
                 e.what());
    }
    QVERIFY_THROWS_EXCEPTION(
        ArchiveError, ExportReadout(archive, hash, m_engine.folder() + QStringLiteral("/out.512")));
    QVERIFY(archive.image(other));
    const std::vector<DamagedReadout> damaged = archive.verify();
    QCOMPARE(damaged.size(), 1u);
    QCOMPARE(damaged.front().readout.hash, hash);
    QVERIFY(!damaged.front().why.isEmpty());

    const KeyArchive::Added again = archive.add(key, ReadoutOrigin::Device, QStringLiteral("COM1"));
    // The hash is already known, so the readout is not new; "repaired" alone says that its image
    // was written again. On a whole readout the same call reports neither.
    QVERIFY(!again.isNew);
    QVERIFY(again.repaired);
    QCOMPARE(archive.image(hash), std::optional<KeyImage>(key));
    QVERIFY(archive.verify().empty());
    QVERIFY(!archive.add(key, ReadoutOrigin::Device, QStringLiteral("COM1")).repaired);
    // The readout keeps where it first came from.
    QCOMPARE(archive.findReadouts(hash).front().source,
             QDir::toNativeSeparators(QStringLiteral("/keys/k31.512")));
}

void ArchiveStorageTest::rowThatIsNotItsImageIsFoundAndMended_data()
{
    // %1 is the tampered readout's hash, %2 another readout's of another crane.
    QTest::addColumn<QString>("tampering");
    // The column that was changed. The reason given for the damage has to name it, not just say
    // that something is wrong.
    QTest::addColumn<QString>("column");
    QTest::newRow("motor hours") << "UPDATE readout SET motor_minutes = motor_minutes + 600 "
                                    "WHERE sha256 = '%1'"
                                 << "motor_minutes";
    QTest::newRow("reading time") << "UPDATE readout SET reading_time = '01.01.2020 00:00' "
                                     "WHERE sha256 = '%1'"
                                  << "reading_time";
    QTest::newRow("block count") << "UPDATE readout SET block_count = 99 WHERE sha256 = '%1'"
                                 << "block_count";
    QTest::newRow("cycles") << "UPDATE readout SET cycles2 = 0 WHERE sha256 = '%1'"
                            << "cycles2";
    // The line is a genuine one, only taken from another readout. Checking its form would pass it,
    // so it has to be compared with what the readout's own image gives.
    QTest::newRow("another readout's life inputs")
        << "UPDATE readout SET life_inputs = (SELECT life_inputs FROM readout WHERE sha256 = "
           "'%2') WHERE sha256 = '%1'"
        << "life_inputs";
    // All the figures of the row still fit the image. What is wrong is the crane it points to,
    // whose limiter and date are not those in the key's header.
    QTest::newRow("filed under another crane")
        << "UPDATE readout SET crane_id = (SELECT crane_id FROM readout WHERE sha256 = '%2') "
           "WHERE sha256 = '%1'"
        << "crane_id";
}

void ArchiveStorageTest::rowThatIsNotItsImageIsFoundAndMended()
{
    QFETCH(QString, tampering);
    QFETCH(QString, column);
    const ArchiveAddress address = m_engine.freshAddress();
    KeyArchive archive(address);
    const KeyImage key = Key(31, 2105, 77, 3);
    const QString hash = archive.add(key, ReadoutOrigin::File, QStringLiteral("k31")).hash;
    const QString other = archive.add(Key(32, 2106, 900, 9), ReadoutOrigin::File, u"o"_s).hash;
    ArchiveEngine::rawQuery(address,
                            QString(tampering).replace(u"%1"_s, hash).replace(u"%2"_s, other));

    const std::vector<DamagedReadout> damaged = archive.verify();
    QCOMPARE(damaged.size(), 1u);
    QCOMPARE(damaged.front().readout.hash, hash);
    QVERIFY2(damaged.front().why.contains(column), qPrintable(damaged.front().why));
    // The image itself is untouched and still matches its hash. It is refused all the same, since
    // the row's columns must agree with it before anything of the readout is used.
    try {
        archive.image(hash);
        QFAIL("a readout whose row is not its image was read");
    } catch (const ArchiveError &e) {
        QVERIFY2(e.message().contains(hash) && e.message().contains(column), e.what());
    }
    QVERIFY(archive.image(other));

    // Adding the key again rewrites the columns from the image, which is how the readout also
    // finds its way back to its own crane.
    QVERIFY(archive.add(key, ReadoutOrigin::File, QStringLiteral("k31")).repaired);
    QVERIFY(archive.verify().empty());
    QCOMPARE(archive.findReadouts(hash).front().motorMinutes, key.MotorHours().totalMinutes());
    QCOMPARE(archive.readouts(31, 2105).size(), 1u);
}

void ArchiveStorageTest::tamperingBySqlIsFoundByVerify_data()
{
    // Statements split at ";", %1 the hash of readout A (crane 31 2021-05), %2 of readout B
    // (crane 32 2021-06). The log: 1 add A, 2 add B, 3 crane 31, 4 design 31. What verify
    // must name is given as a piece of its text.
    QTest::addColumn<QString>("tampering");
    // A text of two words may be found in two places; a longer one has to appear as it stands.
    QTest::addColumn<QString>("named");
    QTest::newRow("derived column") << "UPDATE readout SET motor_minutes = 1 WHERE sha256 = '%1'"
                                    << "%1 motor_minutes";
    QTest::newRow("another's life inputs")
        << "UPDATE readout SET life_inputs = (SELECT life_inputs FROM readout WHERE sha256 = "
           "'%2') WHERE sha256 = '%1'"
        << "%1 life_inputs";
    // The image goes first, while the readout row that leads to it still exists. The entry of its
    // addition stays in the log, and that is what betrays the missing readout.
    QTest::newRow("readout deleted")
        << "DELETE FROM readout_image WHERE readout_id = (SELECT id FROM readout WHERE sha256 = "
           "'%2');DELETE FROM readout WHERE sha256 = '%2'"
        << "считывание %2 добавлено";
    QTest::newRow("image deleted") << "DELETE FROM readout_image WHERE readout_id = (SELECT id "
                                      "FROM readout WHERE sha256 = '%2')"
                                   << "%2 образ ключа отсутствует";
    // The new row copies the columns of readout A under a hash the log has never seen, so it is
    // found by going from the archive to the log and not the other way round.
    QTest::newRow("readout without its entry")
        << u"INSERT INTO readout (sha256, crane_id, limiter_id, install_date, reading_time, "
           "block_count, motor_minutes, overload_minutes, cycles1, cycles2, archived_at, origin, "
           "source, life_inputs) SELECT '"_s +
               QString(64, u'e') +
               u"', crane_id, limiter_id, install_date, reading_time, block_count, motor_minutes, "
               "overload_minutes, cycles1, cycles2, archived_at, origin, source, life_inputs FROM "
               "readout WHERE sha256 = '%1'"_s
        << u"считывание "_s + QString(64, u'e') + u" (кран 31 2021-05) есть в архиве без записи"_s;
    QTest::newRow("entry's user") << "UPDATE audit_log SET os_user = 'someone' WHERE id = 2"
                                  << "записи 2";
    // Entry 4 is the one named, not the deleted 3: each entry carries the hash of the one before
    // it, and 4 no longer follows on from what now precedes it.
    QTest::newRow("entry deleted") << "DELETE FROM audit_log WHERE id = 3"
                                   << "записи 4";
    // The id continues the numbering, so the order looks right. The empty hashes are what does not
    // fit the chain.
    QTest::newRow("back-dated entry")
        << "INSERT INTO audit_log (id, at, action, os_user, db_role, host, limiter_id, "
           "install_date, sha256, details, state, prev_hash, entry_hash) VALUES (5, "
           "'2001-01-01T00:00:00.000Z', 'import', 'u', '', 'h', 0, 0, '', '', '', '', '')"
        << "записи 5";
    // The entries swap places by way of id 100, because two rows cannot have the same id even for
    // a moment. Their contents are unchanged, so only the order gives them away.
    QTest::newRow("ids swapped") << "UPDATE audit_log SET id = 100 WHERE id = 1;UPDATE audit_log "
                                    "SET id = 1 WHERE id = 2;UPDATE audit_log SET id = 2 WHERE id "
                                    "= 100"
                                 << "записи 1";
    // The chain of the log stays whole here. The design is found by comparing the crane as it is
    // now with the state that its last entry recorded.
    QTest::newRow("design unlogged") << "UPDATE crane SET design = 'другая' WHERE limiter_id = 31"
                                     << "кран 31 2021-05 изменён";
    QTest::newRow("name unlogged") << "UPDATE crane SET name = 'другой' WHERE limiter_id = 32"
                                   << "кран 32 2021-06 изменён";
    // An empty log has no broken link in it. Only the readouts and cranes that no entry accounts
    // for show that there used to be one.
    QTest::newRow("log truncated") << "DELETE FROM audit_log"
                                   << "считывание %1 (кран 31 2021-05)";
}

void ArchiveStorageTest::tamperingBySqlIsFoundByVerify()
{
    QFETCH(QString, tampering);
    QFETCH(QString, named);
    const ArchiveAddress address = m_engine.freshAddress();
    KeyArchive archive(address);
    const QString a = archive.add(Key(31, 2105, 77, 3), ReadoutOrigin::File, u"a"_s).hash;
    const QString b = archive.add(Key(32, 2106, 900, 9), ReadoutOrigin::File, u"b"_s).hash;
    archive.setCraneDetails(31, 2105, {u"Р-31"_s, u"порт"_s, {}});
    archive.setCraneDesign(31, 2105, u"балочная"_s);
    // Both checks must come out empty before the tampering, or a problem found later might have
    // been there all along.
    QVERIFY(archive.verify().empty());
    QVERIFY2(archive.checkAuditLog().problems.isEmpty(),
             qPrintable(archive.checkAuditLog().problems.join(u'\n')));

    // On the server an owner would first switch the log's triggers off.
    QStringList statements = QString(tampering).replace(u"%1"_s, a).replace(u"%2"_s, b).split(u';');
    if (ArchiveEngine::isPostgres()) {
        statements.prepend(u"ALTER TABLE audit_log DISABLE TRIGGER USER"_s);
        statements.append(u"ALTER TABLE audit_log ENABLE TRIGGER USER"_s);
    }
    for (const QString &statement : statements)
        ArchiveEngine::rawQuery(address, statement);

    QStringList found;
    for (const DamagedReadout &d : archive.verify())
        found.append(d.readout.hash + u' ' + d.why);
    // The two checks are put together because either may be the one to notice: verify() compares
    // rows with their images, checkAuditLog() compares the log with itself and with the archive.
    found.append(archive.checkAuditLog().problems);
    const QString text = found.join(u'\n');
    const QString expected = QString(named).replace(u"%1"_s, a).replace(u"%2"_s, b);
    // "%1 motor_minutes" splits into two pieces that may stand apart, since other words can come
    // between the hash and the column. "%2 образ ключа отсутствует" makes four and must be found
    // whole.
    const QStringList pieces = expected.split(u' ');
    // The readout or entry first, then what of it.
    QVERIFY2(text.contains(expected) ||
                 (pieces.size() == 2 && text.contains(pieces[0]) && text.contains(pieces[1])),
             qPrintable(u"expected «%1» in:\n%2"_s.arg(expected, text)));
}

void ArchiveStorageTest::auditLogRefusesChangesOnTheServer()
{
    if (!ArchiveEngine::isPostgres())
        QSKIP("SQLite has no roles: a file's owner may write anything in it");
    const ArchiveAddress address = m_engine.freshAddress();
    KeyArchive archive(address);
    archive.add(Key(31, 2105, 77, 3), ReadoutOrigin::File, u"a"_s);
    {
        QSqlDatabase db = ArchiveEngine::rawConnection(address, u"owner"_s);
        for (const QString &sql : {u"UPDATE audit_log SET os_user = 'x'"_s,
                                   u"DELETE FROM audit_log"_s, u"TRUNCATE audit_log"_s}) {
            QSqlQuery query(db);
            // The statements must fail even for the role that owns the table. Rights alone would
            // not stop an owner, so it is the triggers that refuse.
            QVERIFY2(!query.exec(sql), qPrintable(sql));
        }
        // What a client writes of time and role is the server's.
        QSqlQuery insert(db);
        // The insert itself is allowed and names a false time and role. The server has to replace
        // both and link the entry into the chain.
        QVERIFY(insert.exec(u"INSERT INTO audit_log (at, action, os_user, db_role, host, "
                            "limiter_id, install_date, sha256, details) VALUES "
                            "('2001-01-01T00:00:00.000Z', 'import', 'u', 'nobody', 'h', 0, 0, '', "
                            "'')"_s));
    }
    QSqlDatabase::removeDatabase(u"owner"_s);
    const std::vector<AuditEntry> log = archive.auditLog();
    // One entry from adding the key and one from the insert: the three refused statements took
    // nothing away.
    QCOMPARE(log.size(), 2u);
    QVERIFY(log.back().at.date().year() > 2001);
    QVERIFY(archive.checkAuditLog().problems.isEmpty());
    // Compared on the server, because the role the test connects with depends on how the server
    // was set up.
    QCOMPARE(ArchiveEngine::rawQuery(address,
                                     u"SELECT db_role = session_user FROM audit_log WHERE id = 2"_s)
                 .toBool(),
             true);
}

// The details are read before the crane is removed and saved after it, as by a window left open
// meanwhile. Treating the missing crane as a new one would undo the removal without telling
// anybody.
void ArchiveStorageTest::staleSaveDoesNotBringBackARemovedCrane()
{
    KeyArchive archive(m_engine.freshAddress());
    archive.setCraneDetails(40, 2004, {u"Р-40"_s, {}, {}});
    const CraneDetails shown = *archive.craneDetails(40, 2004);
    QVERIFY(archive.removeCrane(40, 2004));
    try {
        archive.saveCraneChanges(40, 2004, shown, {u"Р-41"_s, {}, {}}, false);
        QFAIL("a removed crane was saved");
    } catch (const ArchiveError &e) {
        // The install date is written out for the reader: 2004 is April 2020, not a year.
        QVERIFY2(e.message().contains(u"удалён"_s) && e.message().contains(u"2020-04"_s), e.what());
    }
    QVERIFY(!archive.craneDetails(40, 2004));
}

void ArchiveStorageTest::readoutWithADamagedHashIsRemovedAndImportedAgain()
{
    const ArchiveAddress address = m_engine.freshAddress();
    KeyArchive archive(address);
    const KeyImage key = Key(31, 2105, 77, 3);
    const QString hash = archive.add(key, ReadoutOrigin::File, u"a"_s).hash;
    // Changes the first digit to a different one in any case, 0 to 1 and anything else to 0. The
    // result still has the form of a hash but belongs to no image.
    const QString broken = (hash.front() == u'0' ? u"1"_s : u"0"_s) + hash.mid(1);
    ArchiveEngine::rawQuery(address, u"UPDATE readout SET sha256 = ?"_s, {broken});
    QCOMPARE(archive.verify().size(), 1u);

    // The readout must be removable under the damaged name it now has. Asking that the name match
    // the image first would leave a row nobody could get rid of.
    QVERIFY(archive.remove(broken));
    // New, not repaired: with the damaged row gone, nothing in the archive has the true hash.
    QVERIFY(archive.add(key, ReadoutOrigin::File, u"a"_s).isNew);
    QVERIFY(archive.verify().empty());
    QCOMPARE(archive.findReadouts(QString()).size(), 1u);
    // The log now holds a removal between two additions of the same key, and must still agree with
    // what the archive contains.
    const AuditCheck log = archive.checkAuditLog();
    QVERIFY2(log.problems.isEmpty(), qPrintable(log.problems.join(u'\n')));
}

// Each entry of the log refers to the one before it, so two writers that read the same last entry
// would fork the chain. Eight processes working through one folder at the same time make that as
// likely as possible.
void ArchiveStorageTest::eightImportersMakeOneChain()
{
    QTemporaryDir folder;
    WriteKeys(QDir(folder.path()), 160);
    const ArchiveAddress address = m_engine.freshAddress();
    KeyArchive(address).add(Key(1, 1, 1), ReadoutOrigin::File, u"before"_s);
    std::vector<QProcess *> importers;
    for (int i = 0; i < 8; ++i)
        importers.push_back(StartImport(folder.path(), address, this));
    for (QProcess *importer : importers) {
        // The importers run side by side from the start; waiting for them in turn only collects
        // the results. Having to wait for another's write must not make an import fail, hence exit
        // code 0 from each.
        QVERIFY(importer->waitForFinished(120000));
        QCOMPARE(importer->exitCode(), 0);
    }
    KeyArchive archive(address);
    const AuditCheck log = archive.checkAuditLog();
    QVERIFY2(log.problems.isEmpty(), qPrintable(log.problems.join(u'\n')));
    // One add for each readout, one import line for each importer.
    QCOMPARE(log.head.count, 1 + 160 + 8);
    // The quick look at the head must agree with the head that the full check arrives at by
    // walking the chain.
    QCOMPARE(archive.auditHead().hash, log.head.hash);
}

// The callback is told how many readouts are done, counted from 1, and the total. Returning false
// ends the check early.
void ArchiveStorageTest::verifyHearsOfEveryReadoutAndMayStop()
{
    KeyArchive archive(m_engine.freshAddress());
    for (std::uint16_t h = 0; h < 6; ++h)
        archive.add(Key(2, 1902, h), ReadoutOrigin::File, QStringLiteral("f"));
    std::vector<std::pair<int, int>> heard;
    QVERIFY(archive
                .verify([&](int done, int total) {
                    heard.emplace_back(done, total);
                    return true;
                })
                .empty());
    QCOMPARE(heard,
             (std::vector<std::pair<int, int>>{{1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}}));
    int calls = 0;
    archive.verify([&](int done, int) {
        ++calls;
        return done < 2;
    });
    // The first call returns 1 < 2, true, and the second 2 < 2, false, so the third of the six
    // readouts is never reported.
    QCOMPARE(calls, 2);
}

void ArchiveStorageTest::readerListsWhileAnotherConnectionWrites()
{
    const ArchiveAddress address = m_engine.freshAddress();
    KeyArchive(address).add(Key(12, 1912, 3), ReadoutOrigin::File, QStringLiteral("f"));
    {
        // Another program in the middle of a write, holding every lock a writer takes.
        QSqlDatabase writer = ArchiveEngine::rawConnection(address, QStringLiteral("writer"));
        QSqlQuery hold(writer);
        // IMMEDIATE takes SQLite's write lock at once; a plain BEGIN would leave it until the
        // first write. The transaction stays open until the ROLLBACK below, so the reader meets it
        // at each step.
        QVERIFY(hold.exec(ArchiveEngine::isPostgres() ? QStringLiteral("BEGIN")
                                                      : QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(hold.exec(
            QStringLiteral("INSERT INTO crane (limiter_id, install_date) VALUES (99, 1999)")));
        if (ArchiveEngine::isPostgres()) {
            QVERIFY(hold.exec(
                QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(0x4f73747265766bLL)));
            // This mode shuts out everybody who would change the table but not those who only
            // select from it. A reader that took a writer's lock while opening would be held up
            // here.
            QVERIFY(hold.exec(QStringLiteral("LOCK TABLE crane IN SHARE ROW EXCLUSIVE MODE")));
        }
        QElapsedTimer took;
        took.start();
        KeyArchive reader(address);
        const std::vector<ArchivedCrane> cranes = reader.cranes();
        // Just the committed crane: number 99 belongs to the open transaction and must not be
        // seen.
        QCOMPARE(cranes.size(), 1u);
        QCOMPARE(cranes.front().limiterId, 12);
        QVERIFY(reader.image(reader.readouts(12, 1912).front().hash));
        // The time is only reported. A reader that had to wait would be held up for good on
        // PostgreSQL, since the lock is released by this same thread further down.
        qInfo("listed in %lld ms while another connection wrote", took.elapsed());
        QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
}

void ArchiveStorageTest::auditLogKeepsWhatWasDoneAndByWhom()
{
    KeyArchive archive(m_engine.freshAddress());
    QTemporaryDir folder;
    // Importing two files leaves three entries: an "add" for each key and one "import" with the
    // totals after them.
    ImportKeyFiles(archive, WriteKeys(QDir(folder.path()), 2));
    const KeyImage key = Key(40, 2003, 5);
    const QString hash = archive.add(key, ReadoutOrigin::Device, QStringLiteral("COM3")).hash;
    archive.setCraneDetails(40, 2003, {QStringLiteral("А 123 ВС"), QStringLiteral("порт"), {}});
    archive.setCraneDesign(40, 2003, QStringLiteral("A5"));
    QVERIFY(archive.remove(hash));
    // The second removal finds nothing and must leave no entry, so the log ends with a single
    // "remove".
    QVERIFY(!archive.remove(hash));

    const std::vector<AuditEntry> log = archive.auditLog();
    QStringList actions;
    for (const AuditEntry &e : log) {
        actions.append(e.action);
        QVERIFY(!e.user.isEmpty());
        // The host and the user come from the machine the program runs on, not from the server, so
        // they are there with either engine.
        QCOMPARE(e.host, QSysInfo::machineHostName());
        QVERIFY(qAbs(e.at.secsTo(QDateTime::currentDateTimeUtc())) < 120);
    }
    QCOMPARE(actions, (QStringList{u"add"_s, u"add"_s, u"import"_s, u"add"_s, u"crane"_s,
                                   u"design"_s, u"remove"_s}));
    QVERIFY2(log[2].details.contains(QStringLiteral("новых 2")), qPrintable(log[2].details));
    QCOMPARE(log[4].limiterId, 40);
    QVERIFY(log[4].details.contains(QStringLiteral("А 123 ВС")));
    // What was removed can still be told: its hash, where it came from and what it held.
    const AuditEntry &removed = log.back();
    QCOMPARE(removed.hash, hash);
    QCOMPARE(removed.limiterId, 40);
    QCOMPARE(removed.installDate, 2003);
    QVERIFY2(removed.details.contains(QStringLiteral("device COM3")), qPrintable(removed.details));
}

// A crane may go only when nothing is filed under it. Removing its last readout does not take the
// crane along: its name stays until removeCrane() is called, which then returns true once and
// false from there on.
void ArchiveStorageTest::craneWithoutReadoutsCanBeRemoved()
{
    KeyArchive archive(m_engine.freshAddress());
    const QString hash =
        archive.add(Key(50, 2004, 1), ReadoutOrigin::File, QStringLiteral("f")).hash;
    archive.add(Key(51, 2004, 1), ReadoutOrigin::File, QStringLiteral("f"));
    archive.setCraneDetails(50, 2004, {QStringLiteral("Кран 50"), {}, {}});
    try {
        archive.removeCrane(50, 2004);
        QFAIL("a crane with readouts was removed");
    } catch (const ArchiveError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("остались")), e.what());
    }
    QCOMPARE(archive.cranes().size(), 2u);
    QVERIFY(archive.remove(hash));
    QVERIFY(archive.removeCrane(50, 2004));
    QVERIFY(!archive.removeCrane(50, 2004));
    // Never known at all, which gives the same answer as already removed.
    QVERIFY(!archive.removeCrane(7, 7));
    QCOMPARE(archive.cranes().size(), 1u);
    QCOMPARE(archive.cranes().front().limiterId, 51);
    QCOMPARE(archive.auditLog().back().action, QStringLiteral("remove-crane"));
    // The name is copied into the entry, since the row it stood in no longer exists.
    QVERIFY(archive.auditLog().back().details.contains(QStringLiteral("Кран 50")));
    // A crane of that limiter and date that comes again starts afresh.
    archive.add(Key(50, 2004, 2), ReadoutOrigin::File, QStringLiteral("f"));
    QCOMPARE(archive.cranes().front().details.name, QString());
}

void ArchiveStorageTest::versionOneArchiveIsUpgradedWithItsReadouts()
{
    const ArchiveAddress address = m_engine.freshAddress();
    const KeyImage key = Key(60, 2006, 6);
    const QString hash =
        KeyArchive(address).add(key, ReadoutOrigin::File, QStringLiteral("f")).hash;
    // As the program before the audit log left it.
    ArchiveEngine::rawQuery(address, QStringLiteral("DROP TABLE audit_log"));
    ArchiveEngine::rawQuery(address, QStringLiteral("ALTER TABLE readout DROP COLUMN life_inputs"));
    ArchiveEngine::rawQuery(address, QStringLiteral("UPDATE archive_schema SET version = 1"));
    {
        // Opening the archive is what upgrades it. The block closes it again, so the version
        // compared at the end is read from what was left behind.
        KeyArchive archive(address);
        QCOMPARE(archive.image(hash), std::optional<KeyImage>(key));
        // The readout kept before the log has an "add" said to be from before it.
        QCOMPARE(archive.auditLog().size(), 1u);
        QCOMPARE(archive.auditLog().front().details, u"в архиве до журнала"_s);
        QVERIFY(archive.checkAuditLog().problems.isEmpty());
        QVERIFY(archive.remove(hash));
        // Removing works on an upgraded readout like on any other, and its entry follows the one
        // written for the past.
        QCOMPARE(archive.auditLog().size(), 2u);
    }
    QCOMPARE(ArchiveEngine::rawQuery(address, QStringLiteral("SELECT version FROM archive_schema"))
                 .toInt(),
             KeyArchive::kSchemaVersion);
}

namespace
{

// The expected line is made by the functions that turn a key into its life inputs, so the tests
// need not spell out the figures and keep up with them when the format grows.
QString KeptInputs(const KeyImage &key)
{
    return QString::fromStdString(ostrevik::FormatLifeInputs(ostrevik::BuildSummary(key, ".")));
}

} // namespace

void ArchiveStorageTest::fleetHasEachCraneLatestReadoutWithItsKeptInputs()
{
    KeyArchive archive(m_engine.freshAddress());
    const KeyImage later = Key(80, 2008, 900);
    // Out of their order: the latest is the one of most motor hours, as in cranes().
    archive.add(later, ReadoutOrigin::File, QStringLiteral("a"));
    const KeyImage earlier = Key(80, 2008, 100);
    archive.add(earlier, ReadoutOrigin::File, QStringLiteral("b"));
    const KeyImage other = Key(79, 2012, 5);
    archive.add(other, ReadoutOrigin::Device, QStringLiteral("c"));
    // Known only by its details. The fleet is built from readouts, so this crane must not appear
    // in it, and two entries are expected instead of three.
    archive.setCraneDetails(81, 2008, {QStringLiteral("без показаний"), {}, {}});
    archive.setCraneDesign(80, 2008, QStringLiteral("crane=A5;winch1=M5;winch2=;kind=tower"));

    const std::vector<ArchivedFleetCrane> fleet = archive.fleet();
    QCOMPARE(fleet.size(), 2u);
    QCOMPARE(fleet[0].crane.limiterId, 79);
    QCOMPARE(fleet[0].hash, KeyArchive::hashOf(other));
    QCOMPARE(fleet[0].lifeInputs, KeptInputs(other));
    QVERIFY(!fleet[0].design);
    // Beside the latest, the latest of fewer motor minutes: none for a crane of one readout.
    QVERIFY(!fleet[0].earlierArchivedAt.isValid());
    // Of the readouts with 900 and 100 hours the first is the latest and the second the earlier
    // one, though they were added the other way round.
    QCOMPARE(fleet[1].earlierLifeInputs, KeptInputs(earlier));
    QCOMPARE(fleet[1].earlierArchivedAt.date(), QDateTime::currentDateTimeUtc().date());
    QCOMPARE(fleet[1].crane.limiterId, 80);
    QCOMPARE(fleet[1].crane.readoutCount, 2);
    QCOMPARE(fleet[1].hash, KeyArchive::hashOf(later));
    QCOMPARE(fleet[1].lifeInputs, KeptInputs(later));
    QCOMPARE(fleet[1].design, QStringLiteral("crane=A5;winch1=M5;winch2=;kind=tower"));
    QCOMPARE(fleet[1].archivedAt.date(), QDateTime::currentDateTimeUtc().date());
}

// Lines kept before the winches' calibration joined them: the upgrade adds it from a whole
// image, and leaves a line that says other figures for the check to find.
void ArchiveStorageTest::versionFourLinesGetTheCalibrationOfTheirImages()
{
    const ArchiveAddress address = m_engine.freshAddress();
    const KeyImage kept = Key(84, 2010, 300);
    const KeyImage altered = Key(85, 2010, 400);
    {
        KeyArchive archive(address);
        archive.add(kept, ReadoutOrigin::File, QStringLiteral("k"));
        archive.add(altered, ReadoutOrigin::File, QStringLiteral("a"));
    }
    // The first figures of a line, as the program before the calibration wrote them.
    const auto withoutCalibration = [](const KeyImage &key) {
        QStringList numbers = KeptInputs(key).split(u' ');
        // The calibration is the last 18 figures of the line. What remains is what the older
        // format held.
        numbers.resize(numbers.size() - 18);
        return numbers.join(u' ');
    };
    QString other = withoutCalibration(altered);
    // Replaces the first figure with 1 and leaves the others, so the line keeps its form and its
    // length but is no longer what the image gives.
    other.replace(0, other.indexOf(u' '), QStringLiteral("1"));
    const auto keep = [&](int limiter, const QString &line) {
        ArchiveEngine::rawQuery(
            address,
            QStringLiteral("UPDATE readout SET life_inputs = ? WHERE limiter_id = %1").arg(limiter),
            {line});
    };
    keep(84, withoutCalibration(kept));
    keep(85, other);
    ArchiveEngine::rawQuery(address, QStringLiteral("UPDATE archive_schema SET version = 4"));

    KeyArchive archive(address);
    const std::vector<ArchivedFleetCrane> fleet = archive.fleet();
    QCOMPARE(fleet.size(), 2u);
    QCOMPARE(fleet[0].lifeInputs, KeptInputs(kept));
    // Left exactly as it was, without the calibration. Completing it would mix figures of the
    // image with a figure that does not come from it, and overwriting it would hide the
    // difference.
    QCOMPARE(fleet[1].lifeInputs, other);
    const std::vector<DamagedReadout> damaged = archive.verify();
    QCOMPARE(damaged.size(), 1u);
    QCOMPARE(damaged.front().readout.limiterId, 85);
    QVERIFY2(damaged.front().why.contains(QStringLiteral("life_inputs")),
             qPrintable(damaged.front().why));
}

void ArchiveStorageTest::versionTwoArchiveGetsTheInputsFromItsImages()
{
    const ArchiveAddress address = m_engine.freshAddress();
    const KeyImage whole = Key(82, 2009, 300);
    const KeyImage damaged = Key(83, 2009, 400);
    {
        KeyArchive archive(address);
        archive.add(whole, ReadoutOrigin::File, QStringLiteral("w"));
        archive.add(damaged, ReadoutOrigin::File, QStringLiteral("d"));
    }
    // As the program before the kept inputs left it, one image damaged meanwhile.
    ArchiveEngine::rawQuery(address, QStringLiteral("ALTER TABLE readout DROP COLUMN life_inputs"));
    // The log already existed in this version, but without its chain. Only the chain's columns and
    // triggers go; the two entries stay and have to be linked by the upgrade.
    UnchainAuditLog(address);
    ArchiveEngine::rawQuery(address, QStringLiteral("UPDATE archive_schema SET version = 2"));
    QByteArray bytes = ImageOf(damaged);
    // A single changed bit in the stored image, so it no longer hashes to the readout's name.
    bytes[100] = static_cast<char>(bytes[100] ^ 0x01);
    ArchiveEngine::rawQuery(address,
                            QStringLiteral("UPDATE readout_image SET image = ? WHERE readout_id = "
                                           "(SELECT id FROM readout WHERE limiter_id = 83)"),
                            {bytes});
    // One damaged image must not stop the upgrade: the archive opens, reaches the current version
    // and serves the other readout.
    KeyArchive archive(address);
    QCOMPARE(ArchiveEngine::rawQuery(address, QStringLiteral("SELECT version FROM archive_schema"))
                 .toInt(),
             KeyArchive::kSchemaVersion);
    const std::vector<ArchivedFleetCrane> fleet = archive.fleet();
    QCOMPARE(fleet.size(), 2u);
    QCOMPARE(fleet[0].lifeInputs, KeptInputs(whole));
    // Bytes that are not the readout's give no figures of it.
    QCOMPARE(fleet[1].lifeInputs, QString());
    // Importing its file again repairs the image and gives the figures.
    QVERIFY(archive.add(damaged, ReadoutOrigin::File, QStringLiteral("d")).repaired);
    QCOMPARE(archive.fleet()[1].lifeInputs, KeptInputs(damaged));
    // The log as it stood is chained from its first entry on.
    const AuditCheck log = archive.checkAuditLog();
    QVERIFY2(log.problems.isEmpty(), qPrintable(log.problems.join(u'\n')));
    // The two additions and the repair. The upgrade fills in the inputs and the chain without
    // entries of its own.
    QCOMPARE(log.head.count, 3);
}

void ArchiveStorageTest::readOnlyRoleReadsAndIsToldItMayNotWrite()
{
    if (!ArchiveEngine::isPostgres())
        QSKIP("roles are the server's");
    // A refused write leaves no prepared query the server will not free.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Unable to free statement")));
    const ArchiveAddress address = m_engine.freshAddress();
    const KeyImage key = Key(70, 2007, 7);
    QString hash;
    {
        KeyArchive owner(address);
        hash = owner.add(key, ReadoutOrigin::File, QStringLiteral("f")).hash;
        owner.setCraneDetails(71, 2007, {QStringLiteral("без показаний"), {}, {}});
    }
    // Roles belong to the whole server and not to one database, so a fresh archive does not bring
    // fresh roles. The process number keeps the names apart from those of other runs.
    const QString inspector =
        QStringLiteral("inspector_%1").arg(QCoreApplication::applicationPid());
    const QString importer = QStringLiteral("importer_%1").arg(QCoreApplication::applicationPid());
    // The roles as the README gives them.
    for (const QString &sql :
         {QStringLiteral("CREATE ROLE %1 LOGIN").arg(inspector),
          QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(inspector),
          QStringLiteral("CREATE ROLE %1 LOGIN").arg(importer),
          QStringLiteral("GRANT SELECT, INSERT, UPDATE ON ALL TABLES IN SCHEMA public TO %1")
              .arg(importer),
          QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO %1").arg(importer),
          QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE postgres IN SCHEMA public GRANT "
                         "SELECT ON TABLES TO %1")
              .arg(inspector),
          QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE postgres IN SCHEMA public GRANT "
                         "SELECT, INSERT, UPDATE ON TABLES TO %1")
              .arg(importer),
          QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE postgres IN SCHEMA public GRANT "
                         "USAGE ON SEQUENCES TO %1")
              .arg(importer)})
        ArchiveEngine::rawQuery(address, sql);
    // The owner upgrades the archive after the roles were given: the new table is theirs too.
    ArchiveEngine::rawQuery(address, QStringLiteral("DROP TABLE audit_log"));
    ArchiveEngine::rawQuery(address, QStringLiteral("ALTER TABLE readout DROP COLUMN life_inputs"));
    // The version goes back to 1 after the rights were given, so that the next opening creates the
    // log anew. Its rights can then come only from the default privileges set above.
    ArchiveEngine::rawQuery(address, QStringLiteral("UPDATE archive_schema SET version = 1"));
    // Opening as the owner upgrades the archive, which gives the old readout its entry, and saving
    // the details writes the second. These are the two entries the inspector counts below.
    KeyArchive(address).setCraneDetails(71, 2007, {QStringLiteral("без показаний"), {}, {}});
    // The default privileges have just given the importer UPDATE on the new log as well. It is
    // taken back here, so the importer may add entries but not change them.
    ArchiveEngine::rawQuery(
        address,
        u"REVOKE UPDATE, DELETE, TRUNCATE ON audit_log FROM %1, %2"_s.arg(importer, inspector));

    // Opening itself must get by with reading: the inspector may not create tables, raise the
    // version or write to the log.
    KeyArchive reader(ArchiveEngine::asRole(address, inspector));
    QCOMPARE(reader.cranes().size(), 2u);
    QCOMPARE(reader.image(hash), std::optional<KeyImage>(key));
    QVERIFY(reader.verify().empty());
    QCOMPARE(reader.auditLog().size(), 2u);
    ExportReadout(reader, hash, m_engine.folder() + QStringLiteral("/inspected.512"));
    const std::vector<std::function<void()>> writes = {
        [&] { reader.add(Key(70, 2007, 8), ReadoutOrigin::File, QStringLiteral("f")); },
        [&] { reader.remove(hash); },
        [&] {
            reader.setCraneDetails(70, 2007, {QStringLiteral("N"), {}, {}});
        },
        [&] { reader.removeCrane(71, 2007); }};
    for (const auto &write : writes) {
        try {
            write();
            QFAIL("a read-only role wrote");
        } catch (const ArchiveError &e) {
            // The server's own refusal is turned into a sentence a user can understand, the same
            // one whichever call was refused.
            QVERIFY2(e.message().contains(QStringLiteral("нет права записи в архив")), e.what());
        }
    }
    // A readout the archive has is kept, whoever opens its key again.
    const KeyArchive::Added again = reader.add(key, ReadoutOrigin::File, QStringLiteral("f"));
    QCOMPARE(again.hash, hash);
    QVERIFY(!again.isNew);

    KeyArchive importing(ArchiveEngine::asRole(address, importer));
    QVERIFY(importing.add(Key(70, 2007, 9), ReadoutOrigin::File, QStringLiteral("g")).isNew);
    importing.setCraneDetails(70, 2007, {QStringLiteral("N"), {}, {}});
    // The importer was given SELECT, INSERT and UPDATE but not DELETE, so it can add and rename
    // but not remove.
    QVERIFY_THROWS_EXCEPTION(ArchiveError, importing.remove(hash));
    // The keys with 7 and 9 hours. The one with 8 was the inspector's refused attempt and must
    // have left nothing.
    QCOMPARE(reader.readouts(70, 2007).size(), 2u);
    // The importer's entries carry its role and stay in the chain; the log it may only add to.
    QVERIFY2(reader.checkAuditLog().problems.isEmpty(),
             qPrintable(reader.checkAuditLog().problems.join(u'\n')));
    QCOMPARE(ArchiveEngine::rawQuery(address,
                                     u"SELECT db_role FROM audit_log ORDER BY id DESC LIMIT 1"_s)
                 .toString(),
             importer);
    {
        QSqlDatabase db =
            ArchiveEngine::rawConnection(ArchiveEngine::asRole(address, importer), u"importer"_s);
        QSqlQuery update(db);
        // Asked past KeyArchive, on a plain connection of the importer's role: it is the server
        // that refuses, not the program.
        QVERIFY(!update.exec(u"UPDATE audit_log SET host = 'x'"_s));
    }
    QSqlDatabase::removeDatabase(u"importer"_s);
}

void ArchiveStorageTest::folderImportCountsNewKnownAndRefused()
{
    QTemporaryDir folder;
    QDir dir(folder.path());
    dir.mkpath(QStringLiteral("sub/deeper"));
    const QStringList keys = WriteKeys(dir, 3);
    // A copy under another name, with the same bytes. It is looked at like any other file but must
    // be counted as known.
    QFile::copy(keys[0], dir.filePath(QStringLiteral("sub/copy.512")));
    WriteImageFile(QDir(dir.filePath(QStringLiteral("sub/deeper"))), QStringLiteral("k.512"),
                   Key(9, 1, 9));
    QFile bad(dir.filePath(QStringLiteral("sub/not a key.512")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("AA55");
    bad.close();
    QFile(dir.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);

    KeyArchive archive(m_engine.freshAddress());
    const QStringList files = KeyFilesIn(folder.path());
    // Three keys, the copy, the one two folders down and the file that is no key. Files are chosen
    // by their name, so notes.txt is left out and the bad file is only found out when it is read.
    QCOMPARE(files.size(), 6);
    std::vector<int> progress;
    const ImportCounts counts = ImportKeyFiles(archive, files, [&](int done) {
        progress.push_back(done);
        return true;
    });
    // The three keys and the one in the deeper folder are new. The copy is the known one, and the
    // bad file is refused by name without ending the import.
    QCOMPARE(counts.added, 4);
    QCOMPARE(counts.known, 1);
    QCOMPARE(counts.refused, QStringList{dir.filePath(QStringLiteral("sub/not a key.512"))});
    // The callback hears of each file, also of those that were known or refused, so a progress bar
    // reaches its end.
    QCOMPARE(progress, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    const ImportCounts again = ImportKeyFiles(archive, files);
    QCOMPARE(again.added, 0);
    // Five this time: the four readouts stored before and the copy. The refused file is not among
    // them.
    QCOMPARE(again.known, 5);
    QCOMPARE(archive.findReadouts(QString()).size(), 4u);
}

void ArchiveStorageTest::folderImportStopsWhenAsked()
{
    QTemporaryDir folder;
    const QStringList files = WriteKeys(QDir(folder.path()), 5);
    KeyArchive archive(m_engine.freshAddress());
    // The callback runs after a file is done: 1 < 2 goes on, 2 < 2 stops. The two readouts stored
    // by then are kept, and stopping is not an error.
    const ImportCounts counts = ImportKeyFiles(archive, files, [](int done) { return done < 2; });
    QCOMPARE(counts.added, 2);
    QCOMPARE(archive.findReadouts(QString()).size(), 2u);
}

// The window hands over the path as Qt writes it, the import as the system found it: the
// archive keeps either in the one form the system's own programs show.
void ArchiveStorageTest::fileSourcesHaveTheSystemsSeparatorsHoweverKept()
{
    QTemporaryDir folder;
    QDir dir(folder.path());
    QVERIFY(dir.mkpath(QStringLiteral("ключи")));
    const QDir keys(dir.filePath(QStringLiteral("ключи")));
    const KeyImage opened = Key(1, 1901, 10);
    const KeyImage imported = Key(1, 1901, 20);
    const QString openedPath = WriteImageFile(keys, QStringLiteral("окно.512"), opened);
    const QString importedPath = WriteImageFile(keys, QStringLiteral("кран.512"), imported);
    KeyArchive archive(m_engine.freshAddress());
    archive.add(opened, ReadoutOrigin::File, openedPath);
    // The import also comes across the key that was opened before. It is known already and keeps
    // the source it was given then, so only one is added.
    QCOMPARE(ImportKeyFiles(archive, KeyFilesIn(folder.path())).added, 1);
    const std::vector<ArchivedReadout> r = archive.readouts(1, 1901);
    QCOMPARE(r.size(), 2u);
    QCOMPARE(r[0].source, QDir::toNativeSeparators(QFileInfo(openedPath).absoluteFilePath()));
    QCOMPARE(r[1].source, QDir::toNativeSeparators(QFileInfo(importedPath).absoluteFilePath()));
}

void ArchiveStorageTest::exportWritesTheArchivedBytes()
{
    KeyArchive archive(m_engine.freshAddress());
    const KeyImage key = Key(77, 2112, 5);
    const QString hash = archive.add(key, ReadoutOrigin::Device, QStringLiteral("COM1")).hash;
    const QString target = m_engine.folder() + QStringLiteral("/exported.512");
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file is longer than the 65536 bytes of an image. If it were only written over
        // and not cut, its tail would remain and the comparison below would fail.
        old.write(QByteArray(100000, 'o'));
    }
    ExportReadout(archive, hash, target);
    QCOMPARE(FileBytes(target),
             QByteArray(reinterpret_cast<const char *>(key.bytes().data()), 65536));
    // An unknown hash must be reported, not exported as an empty file. The second case is a folder
    // that does not exist, where the writing itself fails.
    QVERIFY_THROWS_EXCEPTION(ArchiveError, ExportReadout(archive, QString(64, u'0'), target));
    QVERIFY_THROWS_EXCEPTION(
        std::runtime_error,
        ExportReadout(archive, hash, m_engine.folder() + QStringLiteral("/none/x.512")));
}

void ArchiveStorageTest::killedImportLeavesEveryReadoutWholeOrAbsent()
{
    QTemporaryDir folder;
    const int total = 400;
    WriteKeys(QDir(folder.path()), total);
    const ArchiveAddress address = m_engine.freshAddress();
    // Creates the tables before the importer starts, so the watcher opens a finished archive. This
    // key is not in the folder, which is why one is added to or taken off the counts below.
    KeyArchive(address).add(Key(1, 1, 1), ReadoutOrigin::File, QStringLiteral("before"));

    QProcess *importer = StartImport(folder.path(), address, this);
    QVERIFY(importer->waitForStarted());
    {
        // Killed once it is well into the folder.
        KeyArchive watcher(address);
        QElapsedTimer waited;
        waited.start();
        // Waits for 30 readouts, so the kill comes in the middle of the work. The time limit keeps
        // the loop from running for ever if the importer never gets that far.
        while (watcher.findReadouts(QString()).size() < 30 && waited.elapsed() < 30000)
            QTest::qWait(2);
    }
    importer->kill();
    QVERIFY(importer->waitForFinished());
    // Proves that the importer was still at work when it was killed; an import that had finished
    // would end with NormalExit and show nothing.
    QCOMPARE(importer->exitStatus(), QProcess::CrashExit);

    KeyArchive archive(address);
    const std::size_t kept = archive.findReadouts(QString()).size();
    // At least what the watcher had seen, and fewer than all 401: readouts once visible must
    // survive the kill.
    QVERIFY2(kept >= 30 && kept < total + 1u, qPrintable(QString::number(kept)));
    VerifyWhole(archive);
    const ImportCounts rest = ImportKeyFiles(archive, KeyFilesIn(folder.path()));
    // What was kept is recognised and only the rest is added. With 37 kept, 36 are known, since
    // the first key is not in the folder, and the other 364 bring the total to 401.
    QCOMPARE(rest.known, static_cast<int>(kept) - 1);
    QCOMPARE(archive.findReadouts(QString()).size(), total + 1u);
}

// Two processes look for the same readouts at the same time. For each key one of them stores it
// and the other has to find it known, without an error and without a second row.
void ArchiveStorageTest::twoImportersOfOneFolderStoreEachReadoutOnce()
{
    QTemporaryDir folder;
    const int total = 120;
    WriteKeys(QDir(folder.path()), total);
    const ArchiveAddress address = m_engine.freshAddress();
    // Both start on an archive that does not exist yet: its tables are made once.
    QProcess *first = StartImport(folder.path(), address, this);
    QProcess *second = StartImport(folder.path(), address, this);
    // Both are already running, so waiting for the first does not hold back the second.
    for (QProcess *p : {first, second}) {
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    const QString firstOut = QString::fromUtf8(first->readAllStandardOutput());
    const QString secondOut = QString::fromUtf8(second->readAllStandardOutput());
    // The number added is the second field of the first line, after a tab. A change to that output
    // would make toInt() give 0.
    const auto added = [](const QString &out) {
        return out.section(u'\n', 0, 0).section(u'\t', 1).toInt();
    };
    // The share of each importer differs from run to run; only the sum is fixed, as each readout
    // is new to exactly one of them.
    QCOMPARE(added(firstOut) + added(secondOut), total);
    KeyArchive archive(address);
    QCOMPARE(archive.findReadouts(QString()).size(), static_cast<std::size_t>(total));
    QCOMPARE(archive.cranes().size(), 7u);
    VerifyWhole(archive);
}

// Gives the suite a QCoreApplication and no window system, which is enough for processes,
// databases and QTest::qWait() and lets it run on a machine without a display.
QTEST_GUILESS_MAIN(ArchiveStorageTest)
#include "ArchiveStorageTest.moc"
