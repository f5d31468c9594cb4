#include "ArchiveSchema.h"

#include "ArchiveAuditLog.h"
#include "ArchiveConnection.h"
#include "ArchiveError.h"
#include "ArchiveReadouts.h"
#include "AuditChain.h"
#include "ReadoutRow.h"

#include <QSqlQuery>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace
{

// Two programs creating the tables of one PostgreSQL archive at once take turns on this.
constexpr qint64 kSchemaLockKey = 0x4f73747265766b;

} // namespace

ArchiveSchema::ArchiveSchema(ArchiveConnection &db) : m_db(db) {}

QString ArchiveSchema::newerArchive(const QString &address, int version)
{
    return u"Архив %1 создан более новой версией программы (версия %2, эта программа знает "
           "версию %3); он оставлен без изменений."_s.arg(address)
               .arg(version)
               .arg(kVersion);
}

int ArchiveSchema::storedVersion() const
{
    QSqlQuery exists =
        // The catalog table itself rather than to_regclass, whose cached answer from before
        // the schema lock could say a table made meanwhile by another program is not there.
        m_db.prepared(m_db.isPostgres()
                          ? u"SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = "
                            "current_schema() AND tablename = 'archive_schema'"_s
                          : u"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                            "name = 'archive_schema'"_s);
    m_db.execute(exists);
    exists.next();
    if (!exists.value(0).toBool())
        return 0;
    QSqlQuery current = m_db.prepared(u"SELECT version FROM archive_schema"_s);
    m_db.execute(current);
    if (!current.next())
        m_db.fail(u"чтение версии"_s, u"версия не записана"_s);
    return current.value(0).toInt();
}

void ArchiveSchema::prepare()
{
    // A current archive is only read here: readers never wait for the write lock.
    const int found = storedVersion();
    if (found > kVersion)
        throw ArchiveError(newerArchive(m_db.address().text(), found));
    if (found == kVersion)
        return;
    m_db.inTransaction([&] {
        if (m_db.isPostgres()) {
            QSqlQuery lock = m_db.prepared(u"SELECT pg_advisory_xact_lock(?)"_s);
            lock.addBindValue(kSchemaLockKey);
            m_db.execute(lock);
        }
        // Again under the lock: another program may have prepared it meanwhile.
        const int version = storedVersion();
        if (version > kVersion)
            throw ArchiveError(newerArchive(m_db.address().text(), version));
        // One step per version: an archive of any older version is brought up to date in
        // the same transaction.
        using Step = void (ArchiveSchema::*)();
        static constexpr Step kSteps[kVersion] = {&ArchiveSchema::createTables,
                                                  &ArchiveSchema::createAuditLog,
                                                  &ArchiveSchema::addLifeInputs,
                                                  &ArchiveSchema::chainAuditLog,
                                                  &ArchiveSchema::addCalibrationToLifeInputs,
                                                  &ArchiveSchema::addOfficeDelivery};
        for (int v = version; v < kVersion; ++v)
            (this->*kSteps[v])();
        if (version != kVersion) {
            QSqlQuery update = m_db.prepared(u"UPDATE archive_schema SET version = ?"_s);
            update.addBindValue(kVersion);
            m_db.execute(update);
        }
    });
}

void ArchiveSchema::createTables()
{
    const QString id = m_db.isPostgres() ? u"BIGSERIAL PRIMARY KEY"_s : u"INTEGER PRIMARY KEY"_s;
    const QString blob = m_db.isPostgres() ? u"BYTEA"_s : u"BLOB"_s;
    m_db.execute(u"CREATE TABLE archive_schema (version INTEGER NOT NULL)"_s);
    m_db.execute(u"INSERT INTO archive_schema (version) VALUES (0)"_s);
    m_db.execute(
        u"CREATE TABLE crane (id %1, limiter_id INTEGER NOT NULL, install_date INTEGER "
        "NOT NULL, name TEXT NOT NULL DEFAULT '', site TEXT NOT NULL DEFAULT '', notes TEXT "
        "NOT NULL DEFAULT '', design TEXT, UNIQUE (limiter_id, install_date))"_s.arg(id));
    m_db.execute(
        u"CREATE TABLE readout (id %1, sha256 TEXT NOT NULL UNIQUE, crane_id BIGINT NOT "
        "NULL REFERENCES crane (id), limiter_id INTEGER NOT NULL, "
        "install_date INTEGER NOT NULL, reading_time TEXT NOT NULL, block_count INTEGER NOT "
        "NULL, motor_minutes BIGINT NOT NULL, overload_minutes BIGINT NOT NULL, cycles1 "
        "BIGINT NOT NULL, cycles2 BIGINT NOT NULL, archived_at TEXT NOT NULL, origin TEXT "
        "NOT NULL, source TEXT NOT NULL)"_s.arg(id));
    // The images apart, so that listing a crane's readouts never reads 64 KiB a row.
    m_db.execute(
        u"CREATE TABLE readout_image (readout_id BIGINT PRIMARY KEY REFERENCES readout (id), "
        "image %1 NOT NULL)"_s.arg(blob));
    m_db.execute(
        u"CREATE INDEX readout_by_crane ON readout (crane_id, motor_minutes, archived_at)"_s);
}

void ArchiveSchema::createAuditLog()
{
    // No references: the lines of a removed readout or crane stay.
    m_db.execute(u"CREATE TABLE audit_log (id %1, at TEXT NOT NULL, action TEXT NOT NULL, os_user "
                 "TEXT NOT NULL, host TEXT NOT NULL, limiter_id INTEGER NOT NULL, install_date "
                 "INTEGER NOT NULL, sha256 TEXT NOT NULL, details TEXT NOT NULL)"_s.arg(
                     m_db.isPostgres() ? u"BIGSERIAL PRIMARY KEY"_s : u"INTEGER PRIMARY KEY"_s));
    // Readouts kept before there was a log get an "add" each, said to be from before it, so
    // that the log accounts for every readout.
    m_db.execute(u"INSERT INTO audit_log (at, action, os_user, host, limiter_id, install_date, "
                 "sha256, details) SELECT archived_at, 'add', '', '', limiter_id, install_date, "
                 "sha256, 'в архиве до журнала' FROM readout ORDER BY id"_s);
}

void ArchiveSchema::addLifeInputs()
{
    m_db.execute(u"ALTER TABLE readout ADD COLUMN life_inputs TEXT NOT NULL DEFAULT ''"_s);
    deriveLifeInputs([](const QString &, const QString &) { return true; });
}

void ArchiveSchema::deriveLifeInputs(bool (*replaces)(const QString &kept, const QString &derived))
{
    QSqlQuery stored = m_db.prepared(u"SELECT r.id, r.sha256, r.life_inputs, i.image FROM readout "
                                     "r JOIN readout_image i ON i.readout_id = r.id"_s);
    stored.setForwardOnly(true);
    m_db.execute(stored);
    QSqlQuery update = m_db.prepared(u"UPDATE readout SET life_inputs = ? WHERE id = ?"_s);
    while (stored.next()) {
        const QByteArray bytes = stored.value(3).toByteArray();
        if (ArchiveReadouts::damage(stored.value(1).toString(), bytes))
            continue;
        const QString derived =
            ReadoutRow::of(
                ostrevik::ImageFromBytes({reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                          ostrevik::kImageSize}))
                .values.back()
                .toString();
        if (!replaces(stored.value(2).toString(), derived))
            continue;
        update.addBindValue(derived);
        update.addBindValue(stored.value(0).toLongLong());
        m_db.execute(update);
    }
}

// The lines kept before the winches' calibration joined them hold the same figures without
// it; their whole images give the calibration, so that the limiter's history reaches back to
// them and every row is still proven by its image. A line that differs otherwise stays as it
// is, for the check to find.
void ArchiveSchema::addCalibrationToLifeInputs()
{
    deriveLifeInputs([](const QString &kept, const QString &derived) {
        return !kept.isEmpty() && derived.startsWith(kept + u' ');
    });
}

void ArchiveSchema::chainAuditLog()
{
    for (const QString &column : {u"db_role"_s, u"state"_s, u"prev_hash"_s, u"entry_hash"_s})
        m_db.execute(u"ALTER TABLE audit_log ADD COLUMN %1 TEXT NOT NULL DEFAULT ''"_s.arg(column));
    // The log as it stands, chained from its first entry.
    ArchiveAuditLog(m_db).chainAsItStands();
    if (m_db.isPostgres()) {
        for (const QString &statement : AuditChain::postgresTriggers(ArchiveAuditLog::kLockKey))
            m_db.execute(statement);
    }
}

// Both sides of a delivery, on either engine: a computer keeps what waits for the office
// (readouts sent, edits with the text they started from, conflicts, the link's state and
// its own random id); the office keeps what came (each computer's audit entries beside the
// time they arrived, and the outcome of each edit, so that an edit delivered twice is
// decided once).
void ArchiveSchema::addOfficeDelivery()
{
    const bool pg = m_db.isPostgres();
    // Tables a later step left when an archive was set back to an older version stay.
    const QStringList tables = {
        u"office_link (laptop_id TEXT NOT NULL, entries_sent BIGINT NOT NULL DEFAULT 0, "
        "unreachable_since TEXT NOT NULL DEFAULT '', unreachable_reason TEXT NOT NULL "
        "DEFAULT '')"_s,
        u"office_sent (sha256 TEXT PRIMARY KEY)"_s,
        // Never an id again, so that the office never takes a new edit for one it decided.
        u"office_edit (id %1, limiter_id INTEGER NOT NULL, install_date INTEGER NOT NULL, "
        "field TEXT NOT NULL, start_value TEXT, value TEXT)"_s.arg(
            pg ? u"BIGSERIAL PRIMARY KEY"_s : u"INTEGER PRIMARY KEY AUTOINCREMENT"_s),
        u"office_conflict (limiter_id INTEGER NOT NULL, install_date INTEGER NOT NULL, field "
        "TEXT NOT NULL, site_text TEXT NOT NULL, office_text TEXT, PRIMARY KEY (limiter_id, "
        "install_date, field))"_s,
        u"office_entry (laptop_id TEXT NOT NULL, entry_id BIGINT NOT NULL, at TEXT NOT NULL, "
        "action TEXT NOT NULL, os_user TEXT NOT NULL, db_role TEXT NOT NULL, host TEXT NOT "
        "NULL, limiter_id INTEGER NOT NULL, install_date INTEGER NOT NULL, sha256 TEXT NOT "
        "NULL, details TEXT NOT NULL, state TEXT NOT NULL, prev_hash TEXT NOT NULL, entry_hash "
        "TEXT NOT NULL, arrived_at TEXT NOT NULL, PRIMARY KEY (laptop_id, entry_id))"_s,
        u"office_edit_done (laptop_id TEXT NOT NULL, edit_id BIGINT NOT NULL, outcome TEXT NOT "
        "NULL, office_text TEXT, PRIMARY KEY (laptop_id, edit_id))"_s};
    for (const QString &table : tables)
        m_db.execute(u"CREATE TABLE IF NOT EXISTS "_s + table);
    // The id is made once.
    QSqlQuery link = m_db.prepared(u"INSERT INTO office_link (laptop_id) SELECT ? WHERE NOT "
                                   "EXISTS (SELECT 1 FROM office_link)"_s);
    link.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
    m_db.execute(link);
}
