#include "KeyArchive.h"

#include "ArchiveError.h"

#include "HeaderText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

namespace
{

// Two programs creating the tables of one PostgreSQL archive at once take turns on this.
constexpr qint64 kSchemaLockKey = 0x4f73747265766b;

const QString kReadoutColumns =
    u"sha256, limiter_id, install_date, reading_time, block_count, motor_minutes, "
    "overload_minutes, cycles1, cycles2, archived_at, origin, source"_s;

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
        // A server that is down must not hold up the read of a key for long.
        m_db.setConnectOptions(u"connect_timeout=5"_s);
    } else {
        m_db.setDatabaseName(m_address.sqlitePath());
        // Another program importing into the same file holds it for one readout at a time,
        // a few milliseconds; a file locked for longer is reported rather than waited for.
        m_db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
    }
    if (!m_db.open())
        throw ArchiveError(
            u"Архив %1 недоступен: %2"_s.arg(m_address.text(), m_db.lastError().text()));
    if (!isPostgres()) {
        QSqlQuery check(m_db);
        const bool intact = check.exec(u"PRAGMA quick_check"_s) && check.next() &&
                            check.value(0).toString() == u"ok"_s;
        const QString detail = check.lastError().text();
        check.finish();
        if (!intact) {
            throw ArchiveError(u"Файл %1 повреждён или не является архивом ключей; он оставлен "
                               "без изменений. %2"_s.arg(m_address.sqlitePath(), detail));
        }
        // WAL: a program killed in the middle of an import leaves every readout whole or
        // absent, and readers never wait for a writer.
        useWriteAheadLog();
        execute(u"PRAGMA synchronous=NORMAL"_s);
        execute(u"PRAGMA foreign_keys=ON"_s);
    }
}

void KeyArchive::useWriteAheadLog()
{
    // The mode is the file's and stays once set; setting it on a new file needs the file to
    // itself for a moment, which a second program opening the new archive may not give at
    // once (SQLite then answers "locked" without waiting).
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QSqlQuery mode(m_db);
        if (mode.exec(u"PRAGMA journal_mode=WAL"_s) && mode.next() &&
            mode.value(0).toString() == u"wal"_s)
            return;
        if (waited.elapsed() > 5000)
            fail(u"журнал WAL"_s, mode.lastError().text());
        QThread::msleep(20);
    }
}

void KeyArchive::checkSqliteFile() const
{
    const QString path = m_address.sqlitePath();
    const QFileInfo info(path);
    if (!info.exists()) {
        if (!QDir().mkpath(info.absolutePath()))
            throw ArchiveError(u"Архив %1 не может быть создан: нет доступа к папке %2."_s.arg(
                path, info.absolutePath()));
        return;
    }
    if (info.size() == 0)
        return;
    // A file of something else is refused before SQLite sees it, so nothing is written.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ArchiveError(u"Архив %1 не удается открыть: %2."_s.arg(path, file.errorString()));
    if (file.read(16) != QByteArray("SQLite format 3", 16))
        throw ArchiveError(
            u"Файл %1 не является архивом ключей; он оставлен без изменений."_s.arg(path));
}

void KeyArchive::prepareSchema()
{
    inTransaction([&] {
        if (isPostgres()) {
            QSqlQuery lock = prepared(u"SELECT pg_advisory_xact_lock(?)"_s);
            lock.addBindValue(kSchemaLockKey);
            execute(lock);
        }
        QSqlQuery exists =
            prepared(isPostgres() ? u"SELECT to_regclass('archive_schema') IS NOT NULL"_s
                                  : u"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                    "name = 'archive_schema'"_s);
        execute(exists);
        exists.next();
        int version = 0;
        if (exists.value(0).toBool()) {
            QSqlQuery current = prepared(u"SELECT version FROM archive_schema"_s);
            execute(current);
            if (!current.next())
                fail(u"чтение версии"_s, u"версия не записана"_s);
            version = current.value(0).toInt();
        }
        if (version > kSchemaVersion)
            throw ArchiveError(
                u"Архив %1 создан более новой версией программы (версия %2, эта программа "
                "знает версию %3); он оставлен без изменений."_s.arg(m_address.text())
                    .arg(version)
                    .arg(kSchemaVersion));
        // One step per version: an archive of any older version is brought up to date in
        // the same transaction.
        using Step = void (KeyArchive::*)();
        static constexpr Step kSteps[kSchemaVersion] = {&KeyArchive::createTables};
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
        QSqlQuery insert = prepared(u"INSERT INTO readout (crane_id, "_s + kReadoutColumns +
                                    u") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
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
        execute(insert);
        added.isNew = insert.next();
        if (added.isNew) {
            const qint64 id = insert.value(0).toLongLong();
            insert.finish();
            QSqlQuery image =
                prepared(u"INSERT INTO readout_image (readout_id, image) VALUES (?, ?)"_s);
            image.addBindValue(id);
            image.addBindValue(QByteArray(reinterpret_cast<const char *>(bytes.data()),
                                          static_cast<qsizetype>(bytes.size())));
            execute(image);
        }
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

std::optional<ostrevik::KeyImage> KeyArchive::image(const QString &hash) const
{
    QSqlQuery query = prepared(u"SELECT i.image FROM readout_image i JOIN readout r ON "
                               "r.id = i.readout_id WHERE r.sha256 = ?"_s);
    query.addBindValue(hash.toLower());
    execute(query);
    if (!query.next())
        return std::nullopt;
    const QByteArray bytes = query.value(0).toByteArray();
    if (bytes.size() != static_cast<qsizetype>(ostrevik::kImageSize))
        fail(u"чтение ключа"_s, u"записано %1 байт вместо 65536"_s.arg(bytes.size()));
    return ostrevik::ImageFromBytes(
        {reinterpret_cast<const std::uint8_t *>(bytes.constData()), ostrevik::kImageSize});
}

bool KeyArchive::remove(const QString &hash)
{
    bool removed = false;
    inTransaction([&] {
        QSqlQuery image = prepared(u"DELETE FROM readout_image WHERE readout_id IN (SELECT id "
                                   "FROM readout WHERE sha256 = ?)"_s);
        image.addBindValue(hash.toLower());
        execute(image);
        QSqlQuery readout = prepared(u"DELETE FROM readout WHERE sha256 = ?"_s);
        readout.addBindValue(hash.toLower());
        execute(readout);
        removed = readout.numRowsAffected() > 0;
    });
    return removed;
}

std::vector<ArchivedCrane> KeyArchive::cranes() const
{
    QSqlQuery query = prepared(
        u"SELECT c.limiter_id, c.install_date, c.name, c.site, c.notes, "
        "(SELECT count(*) FROM readout r WHERE r.crane_id = c.id), "
        "last.motor_minutes, last.reading_time, last.archived_at FROM crane c "
        "LEFT JOIN readout last ON last.id = (SELECT r.id FROM readout r WHERE r.crane_id = c.id "
        "ORDER BY r.motor_minutes DESC, r.archived_at DESC, r.id DESC LIMIT 1) "
        "ORDER BY c.limiter_id, c.install_date"_s);
    execute(query);
    std::vector<ArchivedCrane> cranes;
    while (query.next()) {
        ArchivedCrane c;
        c.limiterId = static_cast<std::uint16_t>(query.value(0).toUInt());
        c.installDate = static_cast<std::uint16_t>(query.value(1).toUInt());
        c.details = {query.value(2).toString(), query.value(3).toString(),
                     query.value(4).toString()};
        c.readoutCount = query.value(5).toInt();
        c.lastMotorMinutes = static_cast<std::uint32_t>(query.value(6).toLongLong());
        c.lastReadingTime = query.value(7).toString();
        c.lastArchivedAt = QDateTime::fromString(query.value(8).toString(), Qt::ISODateWithMs);
        cranes.push_back(std::move(c));
    }
    return cranes;
}

void KeyArchive::setCraneDetails(std::uint16_t limiterId, std::uint16_t installDate,
                                 const CraneDetails &details)
{
    updateCrane(limiterId, installDate, u"name = ?, site = ?, notes = ?"_s,
                {Text(details.name), Text(details.site), Text(details.notes)});
}

void KeyArchive::updateCrane(std::uint16_t limiterId, std::uint16_t installDate,
                             const QString &assignments, const QVariantList &values)
{
    inTransaction([&] {
        const qint64 crane = craneId(limiterId, installDate);
        QSqlQuery update = prepared(u"UPDATE crane SET "_s + assignments + u" WHERE id = ?"_s);
        for (const QVariant &value : values)
            update.addBindValue(value);
        update.addBindValue(crane);
        execute(update);
    });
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
    updateCrane(limiterId, installDate, u"design = ?"_s, {Text(text)});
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
        fail(u"подготовка запроса"_s, query.lastError().text());
    return query;
}

void KeyArchive::execute(QSqlQuery &query) const
{
    if (!query.exec())
        fail(u"запрос"_s, query.lastError().text());
}

void KeyArchive::execute(const QString &sql) const
{
    QSqlQuery query(m_db);
    if (!query.exec(sql))
        fail(u"запрос"_s, query.lastError().text());
}

void KeyArchive::fail(const QString &what, const QString &detail) const
{
    throw ArchiveError(u"Ошибка архива %1 (%2): %3"_s.arg(m_address.text(), what, detail));
}
