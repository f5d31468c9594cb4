/*
 * Appends entries to a hash-chained log table, reads them back and compares the log with the
 * archive's contents. An entry keeps the hash of the one before it and its own, which AuditChain
 * computes from the list of its twelve other fields; audit(), chainAsItStands() and check() must
 * therefore agree on the order and text form of that list. On SQLite the id and links are worked
 * out here from lastId() and head(), on PostgreSQL by a trigger. audit() opens no transaction
 * itself, so the entry stands or falls with the change it describes.
 */
#include "ArchiveAuditLog.h"

#include "ArchiveChange.h"
#include "ArchiveConnection.h"
#include "AuditChain.h"

#include "HeaderText.h"

#include <QSqlQuery>
#include <QSysInfo>

#include <map>
#include <set>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace
{

// Asks the system for the effective user first; the environment is read only where there is no
// passwd entry or no Unix. The result may be empty.
QString OsUser()
{
#ifdef Q_OS_UNIX
    if (const passwd *entry = ::getpwuid(::geteuid()); entry != nullptr)
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    const QString user = qEnvironmentVariable("USERNAME");
    return user.isEmpty() ? qEnvironmentVariable("USER") : user;
}

} // namespace

// Keeps a reference, not a copy, so the connection must outlive the log.
ArchiveAuditLog::ArchiveAuditLog(ArchiveConnection &db) : m_db(db) {}

void ArchiveAuditLog::audit(const QString &action, std::uint16_t limiterId,
                            std::uint16_t installDate, const QString &hash, const QString &details,
                            const QString &state)
{
    // Positions follow the columns of the INSERT below, from 0 for id to 11 for prev_hash. The
    // slots left null are filled further down or stay empty; db_role (4) is empty on SQLite.
    // text() throws on a null character, so such a host, hash or detail stops the change before
    // anything is written.
    QStringList fields{QString(),
                       ArchiveConnection::timeText(QDateTime::currentDateTimeUtc()),
                       action,
                       ArchiveConnection::text(OsUser()).toString(),
                       QString(),
                       ArchiveConnection::text(QSysInfo::machineHostName()).toString(),
                       QString::number(limiterId),
                       QString::number(installDate),
                       ArchiveConnection::text(hash).toString(),
                       ArchiveConnection::text(details).toString(),
                       state,
                       QString()};
    if (!m_db.isPostgres()) {
        // The write transaction of SQLite is the lock on the head.
        const AuditHead last = head();
        // Both values must be in place before entryHash() is called below, since it gets the whole
        // list. In an empty log the id becomes 0 + 1 = 1 and the previous hash is empty.
        fields[0] = QString::number(lastId() + 1);
        fields[11] = last.hash;
    }
    // A null QString would be bound as SQL NULL; the columns are to hold empty text instead.
    for (QString &field : fields) {
        if (field.isNull())
            field = u""_s;
    }
    const QString entry = u"INSERT INTO audit_log (id, at, action, os_user, db_role, host, "
                          "limiter_id, install_date, sha256, details, state, prev_hash, "
                          "entry_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
    // On PostgreSQL every program that shows the archive hears of the change when it commits,
    // and of none that is rolled back: the announcement is part of the same transaction.
    QSqlQuery insert = m_db.prepared(
        m_db.isPostgres()
            ? u"WITH entry AS ("_s + entry +
                  u" RETURNING id, action, limiter_id, install_date, sha256) SELECT "
                  "pg_notify('%1', concat_ws(' ', id, action, limiter_id, install_date, "
                  "NULLIF(sha256, ''))) FROM entry"_s.arg(
                      QLatin1StringView(ArchiveChange::kChannel))
            : entry);
    // PostgreSQL's trigger sets the id, time, role and links itself.
    insert.addBindValue(m_db.isPostgres() ? QVariant(qint64{0}) : QVariant(fields[0].toLongLong()));
    for (int i = 1; i < 6; ++i)
        insert.addBindValue(fields[i]);
    // Bound as numbers for the columns, while the hash is taken from their decimal text in
    // fields[6] and fields[7]; hence the loops leave these two out.
    insert.addBindValue(int{limiterId});
    insert.addBindValue(int{installDate});
    for (int i = 8; i < 12; ++i)
        insert.addBindValue(fields[i]);
    insert.addBindValue(m_db.isPostgres() ? u""_s : AuditChain::entryHash(fields));
    m_db.execute(insert);
}

std::vector<ArchiveChange> ArchiveAuditLog::changesAfter(qint64 id) const
{
    // Strictly greater, so a caller that passes the last id it has seen gets no entry twice.
    QSqlQuery query = m_db.prepared(u"SELECT id, action, limiter_id, install_date, sha256 FROM "
                                    "audit_log WHERE id > ? ORDER BY id"_s);
    query.setForwardOnly(true);
    query.addBindValue(id);
    m_db.execute(query);
    std::vector<ArchiveChange> changes;
    while (query.next())
        changes.push_back({query.value(0).toLongLong(), query.value(1).toString(),
                           static_cast<std::uint16_t>(query.value(2).toUInt()),
                           static_cast<std::uint16_t>(query.value(3).toUInt()),
                           query.value(4).toString()});
    return changes;
}

qint64 ArchiveAuditLog::lastId() const
{
    // max() over an empty table still returns one row, holding NULL, which toLongLong() turns into
    // 0.
    QSqlQuery query = m_db.prepared(u"SELECT max(id) FROM audit_log"_s);
    m_db.execute(query);
    return query.next() ? query.value(0).toLongLong() : 0;
}

AuditHead ArchiveAuditLog::head() const
{
    // One statement reads count and hash, so both describe the same state of the log. The outer
    // SELECT has a row even for an empty log: count 0 and a null hash.
    QSqlQuery query = m_db.prepared(
        u"SELECT (SELECT count(*) FROM audit_log), (SELECT entry_hash FROM audit_log ORDER BY "
        "id DESC LIMIT 1)"_s);
    m_db.execute(query);
    if (!query.next())
        return {};
    return {query.value(0).toLongLong(), query.value(1).toString()};
}

qint64 ArchiveAuditLog::addPosition(const QString &hash) const
{
    // Counts rows instead of using the id, so gaps do not matter: with ids 1, 2 and 5, an "add" at
    // 5 has position 3. Without an "add" the inner max() is NULL, no id compares with it, and the
    // count is 0.
    QSqlQuery query = m_db.prepared(
        u"SELECT count(*) FROM audit_log WHERE id <= (SELECT max(id) FROM audit_log WHERE "
        "action = 'add' AND sha256 = ?)"_s);
    query.addBindValue(ArchiveConnection::text(hash));
    m_db.execute(query);
    return query.next() ? query.value(0).toLongLong() : 0;
}

void ArchiveAuditLog::logImport(int added, int known, int refused)
{
    // Opens its own transaction, so it must not be called inside another one. Crane 0 0 and the
    // empty hash mark a summary that concerns no single crane.
    m_db.inTransaction([&] {
        audit(u"import"_s, 0, 0, QString(),
              u"новых %1, уже были %2, не приняты %3"_s.arg(added).arg(known).arg(refused));
    });
}

std::vector<AuditEntry> ArchiveAuditLog::entries() const
{
    QSqlQuery query = m_db.prepared(u"SELECT at, action, os_user, host, limiter_id, install_date, "
                                    "sha256, details FROM audit_log ORDER BY id"_s);
    m_db.execute(query);
    std::vector<AuditEntry> entries;
    while (query.next()) {
        AuditEntry e;
        // The same format that ArchiveConnection::timeText() writes.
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

namespace
{

// check() and ChainFields() read these columns by position; a changed order here must be followed
// there and in audit().
const QString kChainColumns = u"id, at, action, os_user, db_role, host, limiter_id, install_date, "
                              "sha256, details, state, prev_hash, entry_hash"_s;

QStringList ChainFields(const QSqlQuery &query)
{
    QStringList fields;
    // Stops before column 12, entry_hash, because an entry's hash cannot be part of its own input.
    for (int i = 0; i < 12; ++i)
        fields.append(query.value(i).toString());
    return fields;
}

QString CraneText(std::uint16_t limiterId, std::uint16_t installDate)
{
    return u"кран %1 %2"_s.arg(limiterId).arg(
        QString::fromStdString(ostrevik::InstallDateText(installDate)));
}

} // namespace

void ArchiveAuditLog::chainAsItStands()
{
    // All entries are read into memory and the query finished before the first UPDATE, so no row
    // is changed under an open SELECT. No transaction is opened here: a caller that wants all
    // links or none must hold one.
    QSqlQuery all = m_db.prepared(u"SELECT "_s + kChainColumns + u" FROM audit_log ORDER BY id"_s);
    m_db.execute(all);
    std::vector<std::pair<qint64, QStringList>> entries;
    while (all.next())
        entries.emplace_back(all.value(0).toLongLong(), ChainFields(all));
    all.finish();
    QSqlQuery update =
        m_db.prepared(u"UPDATE audit_log SET prev_hash = ?, entry_hash = ? WHERE id = ?"_s);
    QString previous = u""_s;
    for (auto &[id, fields] : entries) {
        // The new link goes in before hashing, since the hash covers it. Each result is then the
        // next entry's link, so one changed entry alters every hash after it.
        fields[11] = previous;
        previous = AuditChain::entryHash(fields);
        update.addBindValue(fields[11]);
        update.addBindValue(previous);
        update.addBindValue(id);
        m_db.execute(update);
    }
}

AuditCheck ArchiveAuditLog::check() const
{
    AuditCheck found;
    QSqlQuery all = m_db.prepared(u"SELECT "_s + kChainColumns + u" FROM audit_log ORDER BY id"_s);
    all.setForwardOnly(true);
    m_db.execute(all);
    // Null compares equal to empty text, so the first entry must have an empty link.
    QString previous;
    bool broken = false;
    // What the log says is there: each readout's last word, each crane's last state.
    std::map<QString, QString> readoutWord;
    std::map<std::pair<int, int>, QString> craneState;
    while (all.next()) {
        const QStringList fields = ChainFields(all);
        const QString stored = all.value(12).toString();
        ++found.head.count;
        found.head.hash = stored;
        // Only the first break is reported. The walk goes on, because the head and the last words
        // below need every entry.
        if (!broken && (fields[11] != previous || AuditChain::entryHash(fields) != stored)) {
            broken = true;
            found.problems.append(u"журнал: цепочка нарушена на записи %1 (%2 %3, %4): %5"_s.arg(
                fields[0], fields[1], fields[2], fields[3],
                fields[11] != previous ? u"ссылка на предыдущую запись не совпадает"_s
                                       : u"запись изменена"_s));
        }
        // Takes the stored hash, not a recomputed one, so the next link is compared with what the
        // log really holds.
        previous = stored;
        const QString &action = fields[2];
        const std::pair<int, int> crane{fields[6].toInt(), fields[7].toInt()};
        // Later entries overwrite earlier ones: add, remove, add leaves "add". A removed crane
        // gets "-", which keeps it apart from the empty state of an old entry.
        if (action == u"add"_s || action == u"remove"_s)
            readoutWord[fields[8]] = action;
        else if (action == u"crane"_s || action == u"design"_s || action == u"remove-crane"_s)
            craneState[crane] = action == u"remove-crane"_s ? u"-"_s : fields[10];
    }
    all.finish();

    QSqlQuery readouts =
        m_db.prepared(u"SELECT sha256, limiter_id, install_date FROM readout ORDER BY sha256"_s);
    m_db.execute(readouts);
    std::set<QString> present;
    while (readouts.next()) {
        const QString hash = readouts.value(0).toString();
        present.insert(hash);
        // A readout in the archive must have "add" as its last word; no entry at all or a final
        // "remove" is a problem. The loop after this one tests the opposite direction.
        const auto word = readoutWord.find(hash);
        if (word == readoutWord.end() || word->second != u"add"_s)
            found.problems.append(
                u"журнал: считывание %1 (%2) есть в архиве без записи о "
                "добавлении"_s.arg(
                    hash, CraneText(static_cast<std::uint16_t>(readouts.value(1).toUInt()),
                                    static_cast<std::uint16_t>(readouts.value(2).toUInt()))));
    }
    for (const auto &[hash, word] : readoutWord) {
        if (word == u"add"_s && !present.contains(hash))
            found.problems.append(
                u"журнал: считывание %1 добавлено, но его нет в архиве и нет записи об "
                "удалении"_s.arg(hash));
    }

    // The state of a crane with no texts and no design, expected where the log names no edit.
    const QString untouched =
        AuditChain::craneState(QString(), QString(), QString(), QString(), false);
    QSqlQuery cranes = m_db.prepared(u"SELECT limiter_id, install_date, name, site, notes, design "
                                     "FROM crane ORDER BY limiter_id, install_date"_s);
    m_db.execute(cranes);
    while (cranes.next()) {
        const std::pair<int, int> crane{cranes.value(0).toInt(), cranes.value(1).toInt()};
        // isNull() is passed separately because toString() makes a NULL design and an empty one
        // look alike.
        const QString now = AuditChain::craneState(
            cranes.value(2).toString(), cranes.value(3).toString(), cranes.value(4).toString(),
            cranes.value(5).toString(), !cranes.isNull(5));
        // An entry from before the log was chained tells no state: nothing to compare.
        const auto logged = craneState.find(crane);
        if (logged != craneState.end() && logged->second.isEmpty())
            continue;
        // A crane that is back after "remove-crane" starts from the untouched state again, not
        // from its last texts.
        const QString expected =
            logged == craneState.end() || logged->second == u"-"_s ? untouched : logged->second;
        if (now != expected)
            found.problems.append(u"журнал: %1 изменён без записи в журнале"_s.arg(
                CraneText(static_cast<std::uint16_t>(crane.first),
                          static_cast<std::uint16_t>(crane.second))));
    }
    return found;
}
