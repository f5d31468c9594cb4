#include "KeyArchive.h"

#include "ArchiveError.h"

#include "HeaderText.h"
#include "LifeInputsText.h"
#include "LongTermSummary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>

#include <array>
#include <atomic>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace
{

// Two programs creating the tables of one PostgreSQL archive at once take turns on this.
constexpr qint64 kSchemaLockKey = 0x4f73747265766b;

const QString kReadoutColumns =
    u"sha256, limiter_id, install_date, reading_time, block_count, motor_minutes, "
    "overload_minutes, cycles1, cycles2, archived_at, origin, source"_s;

// A crane, its count of readouts and its latest readout: the one of most motor hours, the
// newest of those. CraneRow reads these first columns of a row.
const QString kCraneColumns = u"c.limiter_id, c.install_date, c.name, c.site, c.notes, "
                              "(SELECT count(*) FROM readout r WHERE r.crane_id = c.id), "
                              "last.motor_minutes, last.reading_time, last.archived_at"_s;
constexpr int kCraneColumnCount = 9;
const QString kLatestReadout =
    u"readout last ON last.id = (SELECT r.id FROM readout r WHERE r.crane_id = c.id "
    "ORDER BY r.motor_minutes DESC, r.archived_at DESC, r.id DESC LIMIT 1)"_s;

ArchivedCrane CraneRow(const QSqlQuery &query)
{
    ArchivedCrane c;
    c.limiterId = static_cast<std::uint16_t>(query.value(0).toUInt());
    c.installDate = static_cast<std::uint16_t>(query.value(1).toUInt());
    c.details = {query.value(2).toString(), query.value(3).toString(), query.value(4).toString()};
    c.readoutCount = query.value(5).toInt();
    c.lastMotorMinutes = static_cast<std::uint32_t>(query.value(6).toLongLong());
    c.lastReadingTime = query.value(7).toString();
    c.lastArchivedAt = QDateTime::fromString(query.value(8).toString(), Qt::ISODateWithMs);
    return c;
}

QString LifeInputs(const ostrevik::KeyImage &image)
{
    // The separator only shapes the summary's texts, which are not kept.
    return QString::fromStdString(ostrevik::FormatLifeInputs(ostrevik::BuildSummary(image, ".")));
}

std::uint32_t TotalCycles(const ostrevik::KeyImage &image, int winch)
{
    std::uint32_t total = 0;
    for (int band = 1; band <= ostrevik::kBandCount; ++band)
        total += image.CycleCount(winch, band);
    return total;
}

// A text column never holds NULL: an empty text is bound as one.
QVariant Text(const QString &text)
{
    if (text.contains(QChar(u'\0')))
        throw ArchiveError(u"Текст с нулевым символом не может быть сохранён в архиве."_s);
    return text.isNull() ? u""_s : text;
}

QString TimeText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString OriginText(ReadoutOrigin origin)
{
    return origin == ReadoutOrigin::Device ? u"device"_s : u"file"_s;
}

// The database's own words; a driver that gives none still leaves its code.
QString ErrorText(const QSqlError &error)
{
    const QString text = error.text().trimmed();
    if (!text.isEmpty())
        return text;
    if (!error.nativeErrorCode().isEmpty())
        return u"база данных не назвала причину, код ошибки %1"_s.arg(error.nativeErrorCode());
    return u"база данных не назвала причину"_s;
}

// libpq's options for the connection: a server that is down must not hold up the read of a
// key for long, and the address's certificate checks. Each value is quoted as libpq reads it,
// so that a value stays one, whatever it holds (the address has no «;», which the driver
// would make a space).
QString ConnectOptions(const ArchiveAddress &address)
{
    QStringList options{u"connect_timeout=5"_s};
    const auto add = [&options](const QString &name, QString value) {
        if (value.isEmpty())
            return;
        value.replace(u'\\', u"\\\\"_s).replace(u'\'', u"\\'"_s);
        options << name + u"='"_s + value + u'\'';
    };
    add(u"sslmode"_s, address.sslMode());
    add(u"sslrootcert"_s, address.sslRootCertificate());
    return options.join(u';');
}

// PostgreSQL's insufficient_privilege; SQLite's SQLITE_READONLY family.
bool IsWriteRefusal(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == u"42501"_s || code == u"8"_s ||
           error.databaseText().contains(u"readonly database"_s);
}

QString NotAnArchive(const QString &path)
{
    return u"Файл %1 не является архивом ключей; он оставлен без изменений."_s.arg(path);
}

QString NewerArchive(const QString &address, int version)
{
    return u"Архив %1 создан более новой версией программы (версия %2, эта программа знает "
           "версию %3); он оставлен без изменений."_s.arg(address)
               .arg(version)
               .arg(KeyArchive::kSchemaVersion);
}

QString FolderNotWritable(const QString &path, const QString &folder)
{
    return u"Архив %1 не может быть открыт: папка %2 недоступна для записи, а SQLite ведёт "
           "журнал архива в его папке."_s.arg(path, folder);
}

QString OsUser()
{
#ifdef Q_OS_UNIX
    if (const passwd *entry = ::getpwuid(::geteuid()); entry != nullptr)
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    const QString user = qEnvironmentVariable("USERNAME");
    return user.isEmpty() ? qEnvironmentVariable("USER") : user;
}

QString Sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Why stored bytes are not the readout they are kept as, if they are not.
std::optional<QString> Damage(const QString &hash, const QByteArray &bytes)
{
    if (bytes.isNull())
        return u"образ ключа отсутствует"_s;
    if (bytes.size() != static_cast<qsizetype>(ostrevik::kImageSize))
        return u"записано %1 байт вместо 65536"_s.arg(bytes.size());
    if (Sha256(bytes) != hash)
        return u"сохранённые байты не совпадают с его SHA-256"_s;
    return std::nullopt;
}

QString ReadoutDetails(const ArchivedReadout &r)
{
    return u"ограничитель %1, установка %2, считан %3, моточасы %4:%5, %6 %7"_s.arg(r.limiterId)
        .arg(r.installDate, 4, 10, QChar(u'0'))
        .arg(r.readingTime)
        .arg(r.motorMinutes / 60)
        .arg(r.motorMinutes % 60, 2, 10, QChar(u'0'))
        .arg(OriginText(r.origin), r.source);
}

} // namespace

KeyArchive::KeyArchive(const ArchiveAddress &address) : m_address(address)
{
    static std::atomic<int> connections{0};
    m_connection = u"ostrevik-archive-%1"_s.arg(++connections);
    try {
        open();
        prepareSchema();
    } catch (...) {
        closeConnection();
        throw;
    }
}

KeyArchive::~KeyArchive()
{
    closeConnection();
}

void KeyArchive::closeConnection()
{
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
}

QString KeyArchive::hashOf(const ostrevik::KeyImage &image)
{
    const auto &bytes = image.bytes();
    return QString::fromLatin1(
        QCryptographicHash::hash(
            QByteArrayView(reinterpret_cast<const char *>(bytes.data()), bytes.size()),
            QCryptographicHash::Sha256)
            .toHex());
}

void KeyArchive::open()
{
    const QString driver = isPostgres() ? u"QPSQL"_s : u"QSQLITE"_s;
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw ArchiveError(
            u"Архив %1 недоступен: драйвер %2 не установлен."_s.arg(m_address.text(), driver));
    if (!isPostgres())
        checkSqliteFile();
    m_db = QSqlDatabase::addDatabase(driver, m_connection);
    if (isPostgres()) {
        m_db.setHostName(m_address.host());
        if (m_address.port() != 0)
            m_db.setPort(m_address.port());
        m_db.setUserName(m_address.user());
        m_db.setDatabaseName(m_address.databaseName());
        m_db.setConnectOptions(ConnectOptions(m_address));
    } else {
        m_db.setDatabaseName(m_address.sqlitePath());
        // Another program importing into the same file holds it for one readout at a time,
        // a few milliseconds; a file locked for longer is reported rather than waited for.
        m_db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
    }
    if (!m_db.open())
        throw ArchiveError(
            u"Архив %1 недоступен: %2"_s.arg(m_address.text(), ErrorText(m_db.lastError())));
    if (!isPostgres()) {
        // WAL: a program killed in the middle of an import leaves every readout whole or
        // absent, and readers never wait for a writer. The mode is the file's: an archive
        // made by this program has it already, and asking again would need the file alone.
        QSqlQuery mode(m_db);
        const bool wal = mode.exec(u"PRAGMA journal_mode"_s) && mode.next() &&
                         mode.value(0).toString() == u"wal"_s;
        mode.finish();
        if (!wal)
            useWriteAheadLog();
        execute(u"PRAGMA synchronous=NORMAL"_s);
        execute(u"PRAGMA foreign_keys=ON"_s);
    }
}

void KeyArchive::useWriteAheadLog()
{
    // Setting the mode on a new file needs the file to itself for a moment, which a second
    // program opening the new archive may not give at once (SQLite then answers "locked"
    // without waiting).
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QSqlQuery mode(m_db);
        if (mode.exec(u"PRAGMA journal_mode=WAL"_s) && mode.next() &&
            mode.value(0).toString() == u"wal"_s)
            return;
        if (waited.elapsed() > 5000)
            fail(u"журнал WAL"_s, mode.lastError());
        QThread::msleep(20);
    }
}

void KeyArchive::checkSqliteFile() const
{
    const QString path = m_address.sqlitePath();
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!info.exists() && !info.isSymLink()) {
        if (!QDir().mkpath(folder))
            throw ArchiveError(
                u"Архив %1 не может быть создан: нет доступа к папке %2."_s.arg(path, folder));
        if (!QFileInfo(folder).isWritable())
            throw ArchiveError(FolderNotWritable(path, folder));
        createSqliteFile();
        return;
    }
    // A device, a pipe or a folder is never an archive, and SQLite would write to it.
    if (!info.isFile())
        throw ArchiveError(
            u"%1 не является файлом архива ключей (это не обычный файл); он оставлен без "
            "изменений."_s.arg(path));
    // SQLite keeps its journal beside the archive, also for a reader.
    if (!QFileInfo(folder).isWritable())
        throw ArchiveError(FolderNotWritable(path, folder));
    if (info.size() == 0)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ArchiveError(u"Архив %1 не удается открыть: %2."_s.arg(path, file.errorString()));
    if (file.read(16) != QByteArray("SQLite format 3", 16))
        throw ArchiveError(NotAnArchive(path));
    file.close();
    // A database without a single table may be an archive that another program is making
    // this moment (its tables come in one transaction); one that stays so is not an archive.
    QElapsedTimer waited;
    waited.start();
    while (!inspectSqliteFile()) {
        if (waited.elapsed() > 5000)
            throw ArchiveError(NotAnArchive(path));
        QThread::msleep(20);
    }
}

bool KeyArchive::inspectSqliteFile() const
{
    // Read-only, so that a database of another program, a damaged file or a newer archive
    // stays exactly as it was: not even its journal mode is touched.
    const QString path = m_address.sqlitePath();
    const QString name = m_connection + u"-inspection"_s;
    QString refusal;
    bool unfinished = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"_s);
        if (!db.open()) {
            refusal = u"Архив %1 не удается открыть: %2"_s.arg(path, ErrorText(db.lastError()));
        } else {
            QSqlQuery query(db);
            if (!query.exec(u"PRAGMA quick_check"_s) || !query.next() ||
                query.value(0).toString() != u"ok"_s) {
                refusal =
                    u"Файл %1 повреждён или не является архивом ключей; он оставлен без "
                    "изменений. %2"_s.arg(path, query.isActive() ? query.value(0).toString()
                                                                 : ErrorText(query.lastError()));
            } else if (query.exec(u"SELECT count(*) FROM sqlite_master"_s) && query.next() &&
                       query.value(0).toInt() == 0) {
                unfinished = true;
            } else if (!query.exec(u"SELECT version FROM archive_schema"_s) || !query.next()) {
                refusal = NotAnArchive(path);
            } else if (const int version = query.value(0).toInt(); version > kSchemaVersion) {
                refusal = NewerArchive(m_address.text(), version);
            } else if (version < 1) {
                refusal = NotAnArchive(path);
            }
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!refusal.isEmpty())
        throw ArchiveError(refusal);
    return !unfinished;
}

void KeyArchive::createSqliteFile() const
{
    // A folder shared by a group (setgid, umask 002 style) gets an archive the whole group
    // may write; SQLite gives its journal files the archive's own rights.
    const QString path = m_address.sqlitePath();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (file.error() == QFileDevice::OpenError && QFileInfo::exists(path))
            return; // another program made it a moment ago
        throw ArchiveError(u"Архив %1 не может быть создан: %2."_s.arg(path, file.errorString()));
    }
    file.close();
    const QFileDevice::Permissions folder = QFileInfo(QFileInfo(path).absolutePath()).permissions();
    if (folder.testFlag(QFileDevice::WriteGroup))
        file.setPermissions(file.permissions() | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
}

int KeyArchive::schemaVersion() const
{
    QSqlQuery exists =
        // The catalog table itself rather than to_regclass, whose cached answer from before
        // the schema lock could say a table made meanwhile by another program is not there.
        prepared(isPostgres() ? u"SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = "
                                "current_schema() AND tablename = 'archive_schema'"_s
                              : u"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                "name = 'archive_schema'"_s);
    execute(exists);
    exists.next();
    if (!exists.value(0).toBool())
        return 0;
    QSqlQuery current = prepared(u"SELECT version FROM archive_schema"_s);
    execute(current);
    if (!current.next())
        fail(u"чтение версии"_s, u"версия не записана"_s);
    return current.value(0).toInt();
}

void KeyArchive::prepareSchema()
{
    // A current archive is only read here: readers never wait for the write lock.
    const int found = schemaVersion();
    if (found > kSchemaVersion)
        throw ArchiveError(NewerArchive(m_address.text(), found));
    if (found == kSchemaVersion)
        return;
    inTransaction([&] {
        if (isPostgres()) {
            QSqlQuery lock = prepared(u"SELECT pg_advisory_xact_lock(?)"_s);
            lock.addBindValue(kSchemaLockKey);
            execute(lock);
        }
        // Again under the lock: another program may have prepared it meanwhile.
        const int version = schemaVersion();
        if (version > kSchemaVersion)
            throw ArchiveError(NewerArchive(m_address.text(), version));
        // One step per version: an archive of any older version is brought up to date in
        // the same transaction.
        using Step = void (KeyArchive::*)();
        static constexpr Step kSteps[kSchemaVersion] = {
            &KeyArchive::createTables, &KeyArchive::createAuditLog, &KeyArchive::addLifeInputs};
        for (int v = version; v < kSchemaVersion; ++v)
            (this->*kSteps[v])();
        if (version != kSchemaVersion) {
            QSqlQuery update = prepared(u"UPDATE archive_schema SET version = ?"_s);
            update.addBindValue(kSchemaVersion);
            execute(update);
        }
    });
}

void KeyArchive::createTables()
{
    const QString id = isPostgres() ? u"BIGSERIAL PRIMARY KEY"_s : u"INTEGER PRIMARY KEY"_s;
    const QString blob = isPostgres() ? u"BYTEA"_s : u"BLOB"_s;
    execute(u"CREATE TABLE archive_schema (version INTEGER NOT NULL)"_s);
    execute(u"INSERT INTO archive_schema (version) VALUES (0)"_s);
    execute(u"CREATE TABLE crane (id %1, limiter_id INTEGER NOT NULL, install_date INTEGER "
            "NOT NULL, name TEXT NOT NULL DEFAULT '', site TEXT NOT NULL DEFAULT '', notes TEXT "
            "NOT NULL DEFAULT '', design TEXT, UNIQUE (limiter_id, install_date))"_s.arg(id));
    execute(u"CREATE TABLE readout (id %1, sha256 TEXT NOT NULL UNIQUE, crane_id BIGINT NOT "
            "NULL REFERENCES crane (id), limiter_id INTEGER NOT NULL, "
            "install_date INTEGER NOT NULL, reading_time TEXT NOT NULL, block_count INTEGER NOT "
            "NULL, motor_minutes BIGINT NOT NULL, overload_minutes BIGINT NOT NULL, cycles1 "
            "BIGINT NOT NULL, cycles2 BIGINT NOT NULL, archived_at TEXT NOT NULL, origin TEXT "
            "NOT NULL, source TEXT NOT NULL)"_s.arg(id));
    // The images apart, so that listing a crane's readouts never reads 64 KiB a row.
    execute(u"CREATE TABLE readout_image (readout_id BIGINT PRIMARY KEY REFERENCES readout (id), "
            "image %1 NOT NULL)"_s.arg(blob));
    execute(u"CREATE INDEX readout_by_crane ON readout (crane_id, motor_minutes, archived_at)"_s);
}

void KeyArchive::createAuditLog()
{
    // No references: the lines of a removed readout or crane stay.
    execute(u"CREATE TABLE audit_log (id %1, at TEXT NOT NULL, action TEXT NOT NULL, os_user "
            "TEXT NOT NULL, host TEXT NOT NULL, limiter_id INTEGER NOT NULL, install_date "
            "INTEGER NOT NULL, sha256 TEXT NOT NULL, details TEXT NOT NULL)"_s.arg(
                isPostgres() ? u"BIGSERIAL PRIMARY KEY"_s : u"INTEGER PRIMARY KEY"_s));
}

void KeyArchive::addLifeInputs()
{
    execute(u"ALTER TABLE readout ADD COLUMN life_inputs TEXT NOT NULL DEFAULT ''"_s);
    QSqlQuery stored = prepared(u"SELECT r.id, r.sha256, i.image FROM readout r JOIN "
                                "readout_image i ON i.readout_id = r.id"_s);
    stored.setForwardOnly(true);
    execute(stored);
    QSqlQuery update = prepared(u"UPDATE readout SET life_inputs = ? WHERE id = ?"_s);
    while (stored.next()) {
        const QByteArray bytes = stored.value(2).toByteArray();
        if (Damage(stored.value(1).toString(), bytes))
            continue;
        update.addBindValue(LifeInputs(ostrevik::ImageFromBytes(
            {reinterpret_cast<const std::uint8_t *>(bytes.constData()), ostrevik::kImageSize})));
        update.addBindValue(stored.value(0).toLongLong());
        execute(update);
    }
}

void KeyArchive::audit(const QString &action, std::uint16_t limiterId, std::uint16_t installDate,
                       const QString &hash, const QString &details)
{
    QSqlQuery insert = prepared(u"INSERT INTO audit_log (at, action, os_user, host, limiter_id, "
                                "install_date, sha256, details) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s);
    insert.addBindValue(TimeText(QDateTime::currentDateTimeUtc()));
    insert.addBindValue(action);
    insert.addBindValue(Text(OsUser()));
    insert.addBindValue(Text(QSysInfo::machineHostName()));
    insert.addBindValue(int{limiterId});
    insert.addBindValue(int{installDate});
    insert.addBindValue(Text(hash));
    insert.addBindValue(Text(details));
    execute(insert);
}

void KeyArchive::logImport(int added, int known, int refused)
{
    inTransaction([&] {
        audit(u"import"_s, 0, 0, QString(),
              u"новых %1, уже были %2, не приняты %3"_s.arg(added).arg(known).arg(refused));
    });
}

std::vector<AuditEntry> KeyArchive::auditLog() const
{
    QSqlQuery query = prepared(u"SELECT at, action, os_user, host, limiter_id, install_date, "
                               "sha256, details FROM audit_log ORDER BY id"_s);
    execute(query);
    std::vector<AuditEntry> entries;
    while (query.next()) {
        AuditEntry e;
        e.at = QDateTime::fromString(query.value(0).toString(), Qt::ISODateWithMs);
        e.action = query.value(1).toString();
        e.user = query.value(2).toString();
        e.host = query.value(3).toString();
        e.limiterId = static_cast<std::uint16_t>(query.value(4).toUInt());
        e.installDate = static_cast<std::uint16_t>(query.value(5).toUInt());
        e.hash = query.value(6).toString();
        e.details = query.value(7).toString();
        entries.push_back(std::move(e));
    }
    return entries;
}

qint64 KeyArchive::craneId(std::uint16_t limiterId, std::uint16_t installDate)
{
    QSqlQuery insert = prepared(u"INSERT INTO crane (limiter_id, install_date) VALUES (?, ?) "
                                "ON CONFLICT (limiter_id, install_date) DO NOTHING"_s);
    insert.addBindValue(int{limiterId});
    insert.addBindValue(int{installDate});
    execute(insert);
    QSqlQuery select =
        prepared(u"SELECT id FROM crane WHERE limiter_id = ? AND install_date = ?"_s);
    select.addBindValue(int{limiterId});
    select.addBindValue(int{installDate});
    execute(select);
    if (!select.next())
        fail(u"запись крана"_s, u"кран не найден после записи"_s);
    return select.value(0).toLongLong();
}

KeyArchive::Added KeyArchive::add(const ostrevik::KeyImage &image, ReadoutOrigin origin,
                                  const QString &source)
{
    Added added{hashOf(image), false};
    const auto &bytes = image.bytes();
    inTransaction([&] {
        const qint64 crane = craneId(image.LimiterId(), image.InstallDate());
        QSqlQuery insert =
            prepared(u"INSERT INTO readout (crane_id, "_s + kReadoutColumns +
                     u", life_inputs) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                     "ON CONFLICT (sha256) DO NOTHING RETURNING id"_s);
        insert.addBindValue(crane);
        insert.addBindValue(added.hash);
        insert.addBindValue(int{image.LimiterId()});
        insert.addBindValue(int{image.InstallDate()});
        insert.addBindValue(QString::fromStdString(ostrevik::ReadingTimeText(image)));
        insert.addBindValue(int{image.BlockCount()});
        insert.addBindValue(qint64{image.MotorHours().totalMinutes()});
        insert.addBindValue(qint64{image.OverloadMotorHour().totalMinutes()});
        insert.addBindValue(qint64{TotalCycles(image, 1)});
        insert.addBindValue(qint64{TotalCycles(image, 2)});
        insert.addBindValue(TimeText(QDateTime::currentDateTimeUtc()));
        insert.addBindValue(OriginText(origin));
        insert.addBindValue(Text(source));
        insert.addBindValue(LifeInputs(image));
        execute(insert);
        added.isNew = insert.next();
        const qint64 id = added.isNew ? insert.value(0).toLongLong() : 0;
        insert.finish();
        const QByteArray stored(reinterpret_cast<const char *>(bytes.data()),
                                static_cast<qsizetype>(bytes.size()));
        if (added.isNew) {
            QSqlQuery store =
                prepared(u"INSERT INTO readout_image (readout_id, image) VALUES (?, ?)"_s);
            store.addBindValue(id);
            store.addBindValue(stored);
            execute(store);
            audit(u"add"_s, image.LimiterId(), image.InstallDate(), added.hash,
                  OriginText(origin) + u' ' + source);
            return;
        }
        // A readout known already: its stored image, if damaged or gone, is these bytes.
        // Bytes equal to these have their hash, so a comparison spares hashing them again.
        const std::optional<QByteArray> kept = storedImage(added.hash);
        if (!kept || *kept == stored)
            return;
        QSqlQuery repair = prepared(
            kept->isNull() ? u"INSERT INTO readout_image (image, readout_id) SELECT ?, id FROM "
                             "readout WHERE sha256 = ?"_s
                           : u"UPDATE readout_image SET image = ? WHERE readout_id = (SELECT id "
                             "FROM readout WHERE sha256 = ?)"_s);
        repair.addBindValue(stored);
        repair.addBindValue(added.hash);
        execute(repair);
        // The upgrade that kept the inputs of each readout passed over a damaged image.
        QSqlQuery inputs = prepared(u"UPDATE readout SET life_inputs = ? WHERE sha256 = ?"_s);
        inputs.addBindValue(LifeInputs(image));
        inputs.addBindValue(added.hash);
        execute(inputs);
        added.repaired = true;
        audit(u"repair"_s, image.LimiterId(), image.InstallDate(), added.hash,
              OriginText(origin) + u' ' + source);
    });
    return added;
}

std::vector<ArchivedReadout> KeyArchive::listed(QSqlQuery &query) const
{
    execute(query);
    std::vector<ArchivedReadout> readouts;
    while (query.next()) {
        ArchivedReadout r;
        r.hash = query.value(0).toString();
        r.limiterId = static_cast<std::uint16_t>(query.value(1).toUInt());
        r.installDate = static_cast<std::uint16_t>(query.value(2).toUInt());
        r.readingTime = query.value(3).toString();
        r.blockCount = query.value(4).toInt();
        r.motorMinutes = static_cast<std::uint32_t>(query.value(5).toLongLong());
        r.overloadMinutes = static_cast<std::uint32_t>(query.value(6).toLongLong());
        r.cycles = {static_cast<std::uint32_t>(query.value(7).toLongLong()),
                    static_cast<std::uint32_t>(query.value(8).toLongLong())};
        r.archivedAt = QDateTime::fromString(query.value(9).toString(), Qt::ISODateWithMs);
        r.origin =
            query.value(10).toString() == u"device"_s ? ReadoutOrigin::Device : ReadoutOrigin::File;
        r.source = query.value(11).toString();
        readouts.push_back(std::move(r));
    }
    return readouts;
}

std::vector<ArchivedReadout> KeyArchive::readouts(std::uint16_t limiterId,
                                                  std::uint16_t installDate) const
{
    QSqlQuery query = prepared(u"SELECT "_s + kReadoutColumns +
                               u" FROM readout WHERE crane_id = (SELECT id FROM crane WHERE "
                               "limiter_id = ? AND install_date = ?) "
                               "ORDER BY motor_minutes, archived_at, id"_s);
    query.addBindValue(int{limiterId});
    query.addBindValue(int{installDate});
    return listed(query);
}

std::vector<ArchivedReadout> KeyArchive::findReadouts(const QString &hashPrefix) const
{
    const QString prefix = hashPrefix.toLower();
    for (QChar c : prefix) {
        if (!c.isDigit() && (c < u'a' || c > u'f'))
            return {};
    }
    QSqlQuery query = prepared(u"SELECT "_s + kReadoutColumns +
                               u" FROM readout WHERE sha256 LIKE ? ORDER BY sha256"_s);
    query.addBindValue(QString(prefix + u'%'));
    return listed(query);
}

std::optional<QByteArray> KeyArchive::storedImage(const QString &hash) const
{
    QSqlQuery query = prepared(u"SELECT i.image FROM readout r LEFT JOIN readout_image i ON "
                               "i.readout_id = r.id WHERE r.sha256 = ?"_s);
    query.addBindValue(hash.toLower());
    execute(query);
    if (!query.next())
        return std::nullopt;
    return query.isNull(0) ? QByteArray() : query.value(0).toByteArray();
}

void KeyArchive::failDamaged(const QString &hash, const QString &why) const
{
    const std::vector<ArchivedReadout> found = findReadouts(hash);
    const QString which =
        found.empty() ? QString() : u" ("_s + ReadoutDetails(found.front()) + u')';
    throw ArchiveError(u"Ключ %1%2 в архиве %3 повреждён: %4. Импорт файла этого ключа "
                       "восстановит его."_s.arg(hash.toLower(), which, m_address.text(), why));
}

std::optional<ostrevik::KeyImage> KeyArchive::image(const QString &hash) const
{
    const std::optional<QByteArray> bytes = storedImage(hash);
    if (!bytes)
        return std::nullopt;
    if (const std::optional<QString> why = Damage(hash.toLower(), *bytes))
        failDamaged(hash, *why);
    return ostrevik::ImageFromBytes(
        {reinterpret_cast<const std::uint8_t *>(bytes->constData()), ostrevik::kImageSize});
}

std::vector<DamagedReadout> KeyArchive::verify(const Progress &progress) const
{
    const std::vector<ArchivedReadout> all = findReadouts(QString());
    const int total = static_cast<int>(all.size());
    std::vector<DamagedReadout> damaged;
    int done = 0;
    for (const ArchivedReadout &r : all) {
        // Removed by another program since the list was read: nothing to check.
        if (const std::optional<QByteArray> bytes = storedImage(r.hash)) {
            if (const std::optional<QString> why = Damage(r.hash, *bytes))
                damaged.push_back({r, *why});
        }
        if (progress && !progress(++done, total))
            break;
    }
    return damaged;
}

bool KeyArchive::remove(const QString &hash)
{
    bool removed = false;
    inTransaction([&] {
        const std::vector<ArchivedReadout> found = findReadouts(hash);
        QSqlQuery image = prepared(u"DELETE FROM readout_image WHERE readout_id IN (SELECT id "
                                   "FROM readout WHERE sha256 = ?)"_s);
        image.addBindValue(hash.toLower());
        execute(image);
        QSqlQuery readout = prepared(u"DELETE FROM readout WHERE sha256 = ?"_s);
        readout.addBindValue(hash.toLower());
        execute(readout);
        removed = readout.numRowsAffected() > 0;
        if (removed && found.size() == 1) {
            const ArchivedReadout &r = found.front();
            audit(u"remove"_s, r.limiterId, r.installDate, r.hash,
                  ReadoutDetails(r) + u", в архиве с "_s + TimeText(r.archivedAt));
        }
    });
    return removed;
}

bool KeyArchive::removeCrane(std::uint16_t limiterId, std::uint16_t installDate)
{
    bool removed = false;
    inTransaction([&] {
        QSqlQuery crane = prepared(
            u"SELECT c.id, (SELECT count(*) FROM readout r WHERE r.crane_id = c.id), c.name, "
            "c.site, c.notes, c.design FROM crane c WHERE limiter_id = ? AND install_date = ?"_s);
        crane.addBindValue(int{limiterId});
        crane.addBindValue(int{installDate});
        execute(crane);
        if (!crane.next())
            return;
        if (const int left = crane.value(1).toInt(); left > 0)
            throw ArchiveError(u"Кран %1 (установка %2) не удалён: в архиве остались его "
                               "показания (%3)."_s.arg(limiterId)
                                   .arg(installDate, 4, 10, QChar(u'0'))
                                   .arg(left));
        const qint64 id = crane.value(0).toLongLong();
        const QString details = u"имя: %1; место: %2; заметки: %3; конструкция: %4"_s.arg(
            crane.value(2).toString(), crane.value(3).toString(), crane.value(4).toString(),
            crane.value(5).toString());
        crane.finish();
        QSqlQuery remove = prepared(u"DELETE FROM crane WHERE id = ?"_s);
        remove.addBindValue(id);
        execute(remove);
        audit(u"remove-crane"_s, limiterId, installDate, QString(), details);
        removed = true;
    });
    return removed;
}

std::vector<ArchivedCrane> KeyArchive::cranes() const
{
    QSqlQuery query = prepared(u"SELECT "_s + kCraneColumns + u" FROM crane c LEFT JOIN "_s +
                               kLatestReadout + u" ORDER BY c.limiter_id, c.install_date"_s);
    execute(query);
    std::vector<ArchivedCrane> cranes;
    while (query.next())
        cranes.push_back(CraneRow(query));
    return cranes;
}

std::vector<ArchivedFleetCrane> KeyArchive::fleet() const
{
    // Only the cranes that have a readout; beside the latest, the latest of fewer motor
    // minutes, from which the service life takes its rate since the earlier readout.
    QSqlQuery query = prepared(
        u"SELECT "_s + kCraneColumns +
        u", c.design, last.sha256, last.life_inputs, earlier.archived_at, earlier.life_inputs "
        "FROM crane c JOIN "_s +
        kLatestReadout +
        u" LEFT JOIN readout earlier ON earlier.id = (SELECT r.id FROM readout r WHERE "
        "r.crane_id = c.id AND r.motor_minutes < last.motor_minutes ORDER BY r.motor_minutes "
        "DESC, r.archived_at DESC, r.id DESC LIMIT 1) ORDER BY c.limiter_id, c.install_date"_s);
    query.setForwardOnly(true);
    execute(query);
    std::vector<ArchivedFleetCrane> fleet;
    while (query.next()) {
        ArchivedFleetCrane f;
        f.crane = CraneRow(query);
        if (!query.isNull(kCraneColumnCount))
            f.design = query.value(kCraneColumnCount).toString();
        f.hash = query.value(kCraneColumnCount + 1).toString();
        f.archivedAt = f.crane.lastArchivedAt;
        f.lifeInputs = query.value(kCraneColumnCount + 2).toString();
        if (!query.isNull(kCraneColumnCount + 3)) {
            f.earlierArchivedAt = QDateTime::fromString(
                query.value(kCraneColumnCount + 3).toString(), Qt::ISODateWithMs);
            f.earlierLifeInputs = query.value(kCraneColumnCount + 4).toString();
        }
        fleet.push_back(std::move(f));
    }
    return fleet;
}

void KeyArchive::setCraneDetails(std::uint16_t limiterId, std::uint16_t installDate,
                                 const CraneDetails &details)
{
    updateCrane(
        limiterId, installDate, u"name = ?, site = ?, notes = ?"_s,
        {Text(details.name), Text(details.site), Text(details.notes)}, u"crane"_s,
        u"имя: %1; место: %2; заметки: %3"_s.arg(details.name, details.site, details.notes));
}

std::optional<CraneDetails> KeyArchive::saveCraneChanges(std::uint16_t limiterId,
                                                         std::uint16_t installDate,
                                                         const CraneDetails &shown,
                                                         const CraneDetails &edited, bool overwrite)
{
    struct Field {
        const char *column;
        QString CraneDetails::*text;
        QString label;
    };
    static const std::array<Field, 3> fields{{{"name", &CraneDetails::name, u"имя"_s},
                                              {"site", &CraneDetails::site, u"место"_s},
                                              {"notes", &CraneDetails::notes, u"заметки"_s}}};
    std::optional<CraneDetails> conflict;
    inTransaction([&] {
        const qint64 crane = craneId(limiterId, installDate);
        // The row stays locked until the end, so that no other save slips in between.
        QSqlQuery select = prepared(u"SELECT name, site, notes FROM crane WHERE id = ?"_s +
                                    (isPostgres() ? u" FOR UPDATE"_s : QString()));
        select.addBindValue(crane);
        execute(select);
        if (!select.next())
            fail(u"запись крана"_s, u"кран не найден после записи"_s);
        const CraneDetails stored{select.value(0).toString(), select.value(1).toString(),
                                  select.value(2).toString()};
        QStringList assignments, changes;
        QVariantList values;
        bool clash = false;
        for (const Field &f : fields) {
            const QString &now = edited.*f.text;
            if (now == shown.*f.text)
                continue;
            const QString &there = stored.*f.text;
            clash = clash || (there != shown.*f.text && there != now);
            assignments << QString::fromLatin1(f.column) + u" = ?"_s;
            values << Text(now);
            changes << u"%1: %2"_s.arg(f.label, now);
        }
        if (clash && !overwrite) {
            conflict = stored;
            return;
        }
        if (assignments.isEmpty())
            return;
        QSqlQuery update =
            prepared(u"UPDATE crane SET "_s + assignments.join(u", "_s) + u" WHERE id = ?"_s);
        for (const QVariant &value : values)
            update.addBindValue(value);
        update.addBindValue(crane);
        execute(update);
        audit(u"crane"_s, limiterId, installDate, QString(), changes.join(u"; "_s));
    });
    return conflict;
}

void KeyArchive::updateCrane(std::uint16_t limiterId, std::uint16_t installDate,
                             const QString &assignments, const QVariantList &values,
                             const QString &action, const QString &details)
{
    inTransaction([&] {
        const qint64 crane = craneId(limiterId, installDate);
        QSqlQuery update = prepared(u"UPDATE crane SET "_s + assignments + u" WHERE id = ?"_s);
        for (const QVariant &value : values)
            update.addBindValue(value);
        update.addBindValue(crane);
        execute(update);
        audit(action, limiterId, installDate, QString(), details);
    });
}

std::optional<CraneDetails> KeyArchive::craneDetails(std::uint16_t limiterId,
                                                     std::uint16_t installDate) const
{
    QSqlQuery query = prepared(
        u"SELECT name, site, notes FROM crane WHERE limiter_id = ? AND install_date = ?"_s);
    query.addBindValue(int{limiterId});
    query.addBindValue(int{installDate});
    execute(query);
    if (!query.next())
        return std::nullopt;
    return CraneDetails{query.value(0).toString(), query.value(1).toString(),
                        query.value(2).toString()};
}

std::optional<QString> KeyArchive::craneDesign(std::uint16_t limiterId,
                                               std::uint16_t installDate) const
{
    QSqlQuery query =
        prepared(u"SELECT design FROM crane WHERE limiter_id = ? AND install_date = ?"_s);
    query.addBindValue(int{limiterId});
    query.addBindValue(int{installDate});
    execute(query);
    if (!query.next() || query.isNull(0))
        return std::nullopt;
    return query.value(0).toString();
}

void KeyArchive::setCraneDesign(std::uint16_t limiterId, std::uint16_t installDate,
                                const QString &text)
{
    updateCrane(limiterId, installDate, u"design = ?"_s, {Text(text)}, u"design"_s, text);
}

void KeyArchive::inTransaction(const std::function<void()> &work)
{
    begin();
    try {
        work();
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

void KeyArchive::begin()
{
    // SQLite: take the write lock at once, so that two writers wait for each other instead
    // of one failing when it upgrades a read lock.
    execute(isPostgres() ? u"BEGIN"_s : u"BEGIN IMMEDIATE"_s);
}

void KeyArchive::commit()
{
    execute(u"COMMIT"_s);
}

void KeyArchive::rollback()
{
    QSqlQuery query(m_db);
    query.exec(u"ROLLBACK"_s);
}

QSqlQuery KeyArchive::prepared(const QString &sql) const
{
    QSqlQuery query(m_db);
    if (!query.prepare(sql))
        fail(u"подготовка запроса"_s, query.lastError());
    return query;
}

void KeyArchive::execute(QSqlQuery &query) const
{
    if (!query.exec())
        fail(u"запрос"_s, query.lastError());
}

void KeyArchive::execute(const QString &sql) const
{
    QSqlQuery query(m_db);
    if (!query.exec(sql))
        fail(u"запрос"_s, query.lastError());
}

void KeyArchive::fail(const QString &what, const QSqlError &error) const
{
    // A query that failed without a word of its own: Qt gives none when the connection has
    // closed (a server that went away), else the connection may have one.
    if (error.type() == QSqlError::NoError && !m_db.isOpen())
        fail(what, u"соединение с базой данных закрыто: %1"_s.arg(ErrorText(m_db.lastError())));
    const QSqlError reason = error.type() == QSqlError::NoError ? m_db.lastError() : error;
    if (IsWriteRefusal(reason))
        throw ArchiveError(
            u"Архив %1: нет права записи в архив. %2"_s.arg(m_address.text(), ErrorText(reason)));
    fail(what, ErrorText(reason));
}

void KeyArchive::fail(const QString &what, const QString &detail) const
{
    throw ArchiveError(u"Ошибка архива %1 (%2): %3"_s.arg(m_address.text(), what, detail));
}
