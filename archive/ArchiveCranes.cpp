#include "ArchiveCranes.h"

#include "ArchiveAuditLog.h"
#include "ArchiveConnection.h"
#include "ArchiveError.h"
#include "AuditChain.h"

#include "HeaderText.h"

#include <QSqlQuery>

#include <array>

using namespace Qt::StringLiterals;

ArchiveCranes::ArchiveCranes(ArchiveConnection &db, ArchiveAuditLog &auditLog)
    : m_db(db), m_auditLog(auditLog)
{
}

ArchivedCrane ArchiveCranes::row(const QSqlQuery &query)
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

std::vector<ArchivedCrane> ArchiveCranes::cranes(const std::optional<CraneKey> &only) const
{
    QSqlQuery query = m_db.prepared(u"SELECT "_s + kColumns + u" FROM crane c LEFT JOIN "_s +
                                    kLatestReadout + (only ? kOnlyCrane : QString()) +
                                    u" ORDER BY c.limiter_id, c.install_date"_s);
    if (only) {
        query.addBindValue(int{only->first});
        query.addBindValue(int{only->second});
    }
    m_db.execute(query);
    std::vector<ArchivedCrane> cranes;
    while (query.next())
        cranes.push_back(row(query));
    return cranes;
}

qint64 ArchiveCranes::craneId(std::uint16_t limiterId, std::uint16_t installDate)
{
    QSqlQuery insert = m_db.prepared(u"INSERT INTO crane (limiter_id, install_date) VALUES (?, ?) "
                                     "ON CONFLICT (limiter_id, install_date) DO NOTHING"_s);
    insert.addBindValue(int{limiterId});
    insert.addBindValue(int{installDate});
    m_db.execute(insert);
    QSqlQuery select =
        m_db.prepared(u"SELECT id FROM crane WHERE limiter_id = ? AND install_date = ?"_s);
    select.addBindValue(int{limiterId});
    select.addBindValue(int{installDate});
    m_db.execute(select);
    if (!select.next())
        m_db.fail(u"запись крана"_s, u"кран не найден после записи"_s);
    return select.value(0).toLongLong();
}

bool ArchiveCranes::removeCrane(std::uint16_t limiterId, std::uint16_t installDate)
{
    bool removed = false;
    m_db.inTransaction([&] {
        QSqlQuery crane = m_db.prepared(
            u"SELECT c.id, (SELECT count(*) FROM readout r WHERE r.crane_id = c.id), c.name, "
            "c.site, c.notes, c.design FROM crane c WHERE limiter_id = ? AND install_date = ?"_s);
        crane.addBindValue(int{limiterId});
        crane.addBindValue(int{installDate});
        m_db.execute(crane);
        if (!crane.next())
            return;
        if (const int left = crane.value(1).toInt(); left > 0)
            throw ArchiveError(
                u"Кран %1 (установка %2) не удалён: в архиве остались его показания (%3)."_s
                    .arg(limiterId)
                    .arg(QString::fromStdString(ostrevik::InstallDateText(installDate)))
                    .arg(left));
        const qint64 id = crane.value(0).toLongLong();
        const QString details = u"имя: %1; место: %2; заметки: %3; конструкция: %4"_s.arg(
            crane.value(2).toString(), crane.value(3).toString(), crane.value(4).toString(),
            crane.value(5).toString());
        crane.finish();
        QSqlQuery remove = m_db.prepared(u"DELETE FROM crane WHERE id = ?"_s);
        remove.addBindValue(id);
        m_db.execute(remove);
        m_auditLog.audit(u"remove-crane"_s, limiterId, installDate, QString(), details);
        removed = true;
    });
    return removed;
}

void ArchiveCranes::setCraneDetails(std::uint16_t limiterId, std::uint16_t installDate,
                                    const CraneDetails &details)
{
    updateCrane(
        limiterId, installDate, u"name = ?, site = ?, notes = ?"_s,
        {ArchiveConnection::text(details.name), ArchiveConnection::text(details.site),
         ArchiveConnection::text(details.notes)},
        u"crane"_s,
        u"имя: %1; место: %2; заметки: %3"_s.arg(details.name, details.site, details.notes));
}

std::optional<CraneDetails> ArchiveCranes::saveCraneChanges(std::uint16_t limiterId,
                                                            std::uint16_t installDate,
                                                            const CraneDetails &shown,
                                                            const CraneDetails &edited,
                                                            bool overwrite)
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
    m_db.inTransaction([&] {
        // A crane removed since the window showed it stays removed: the window's texts would
        // bring back a crane without its readouts.
        QSqlQuery exists =
            m_db.prepared(u"SELECT id FROM crane WHERE limiter_id = ? AND install_date = ?"_s);
        exists.addBindValue(int{limiterId});
        exists.addBindValue(int{installDate});
        m_db.execute(exists);
        if (!exists.next())
            throw ArchiveError(
                u"Кран %1 (установка %2) удалён из архива; изменения не сохранены."_s.arg(limiterId)
                    .arg(QString::fromStdString(ostrevik::InstallDateText(installDate))));
        exists.finish();
        const qint64 crane = craneId(limiterId, installDate);
        // The row stays locked until the end, so that no other save slips in between.
        QSqlQuery select = m_db.prepared(u"SELECT name, site, notes FROM crane WHERE id = ?"_s +
                                         (m_db.isPostgres() ? u" FOR UPDATE"_s : QString()));
        select.addBindValue(crane);
        m_db.execute(select);
        if (!select.next())
            m_db.fail(u"запись крана"_s, u"кран не найден после записи"_s);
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
            values << ArchiveConnection::text(now);
            changes << u"%1: %2"_s.arg(f.label, now);
        }
        if (clash && !overwrite) {
            conflict = stored;
            return;
        }
        if (assignments.isEmpty())
            return;
        QSqlQuery update =
            m_db.prepared(u"UPDATE crane SET "_s + assignments.join(u", "_s) + u" WHERE id = ?"_s);
        for (const QVariant &value : values)
            update.addBindValue(value);
        update.addBindValue(crane);
        m_db.execute(update);
        m_auditLog.audit(u"crane"_s, limiterId, installDate, QString(), changes.join(u"; "_s),
                         stateOf(crane));
    });
    return conflict;
}

void ArchiveCranes::updateCrane(std::uint16_t limiterId, std::uint16_t installDate,
                                const QString &assignments, const QVariantList &values,
                                const QString &action, const QString &details)
{
    m_db.inTransaction([&] {
        const qint64 crane = craneId(limiterId, installDate);
        QSqlQuery update = m_db.prepared(u"UPDATE crane SET "_s + assignments + u" WHERE id = ?"_s);
        for (const QVariant &value : values)
            update.addBindValue(value);
        update.addBindValue(crane);
        m_db.execute(update);
        m_auditLog.audit(action, limiterId, installDate, QString(), details, stateOf(crane));
    });
}

QString ArchiveCranes::stateOf(qint64 crane) const
{
    QSqlQuery query = m_db.prepared(u"SELECT name, site, notes, design FROM crane WHERE id = ?"_s);
    query.addBindValue(crane);
    m_db.execute(query);
    if (!query.next())
        m_db.fail(u"запись крана"_s, u"кран не найден после записи"_s);
    return AuditChain::craneState(query.value(0).toString(), query.value(1).toString(),
                                  query.value(2).toString(), query.value(3).toString(),
                                  !query.isNull(3));
}

std::optional<CraneDetails> ArchiveCranes::craneDetails(std::uint16_t limiterId,
                                                        std::uint16_t installDate) const
{
    QSqlQuery query = m_db.prepared(
        u"SELECT name, site, notes FROM crane WHERE limiter_id = ? AND install_date = ?"_s);
    query.addBindValue(int{limiterId});
    query.addBindValue(int{installDate});
    m_db.execute(query);
    if (!query.next())
        return std::nullopt;
    return CraneDetails{query.value(0).toString(), query.value(1).toString(),
                        query.value(2).toString()};
}

std::optional<QString> ArchiveCranes::craneDesign(std::uint16_t limiterId,
                                                  std::uint16_t installDate) const
{
    QSqlQuery query =
        m_db.prepared(u"SELECT design FROM crane WHERE limiter_id = ? AND install_date = ?"_s);
    query.addBindValue(int{limiterId});
    query.addBindValue(int{installDate});
    m_db.execute(query);
    if (!query.next() || query.isNull(0))
        return std::nullopt;
    return query.value(0).toString();
}

void ArchiveCranes::setCraneDesign(std::uint16_t limiterId, std::uint16_t installDate,
                                   const QString &text)
{
    updateCrane(limiterId, installDate, u"design = ?"_s, {ArchiveConnection::text(text)},
                u"design"_s, text);
}
