#include "ArchiveFleetRows.h"

#include "ArchiveConnection.h"
#include "ArchiveCranes.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

ArchiveFleetRows::ArchiveFleetRows(const ArchiveConnection &db) : m_db(db) {}

std::vector<ArchivedFleetCrane>
ArchiveFleetRows::fleet(const std::optional<ArchiveCranes::CraneKey> &only) const
{
    std::vector<ArchivedFleetCrane> rows;
    fleet([&rows](const ArchivedFleetCrane &f) { rows.push_back(f); }, only);
    return rows;
}

void ArchiveFleetRows::fleet(const std::function<void(const ArchivedFleetCrane &)> &each,
                             const std::optional<ArchiveCranes::CraneKey> &only) const
{
    // Only the cranes that have a readout; beside the latest, the latest of fewer motor
    // minutes, from which the service life takes its rate since the earlier readout. The whole
    // fleet is read as it streams: the first cranes are assessed while the server finds the
    // rest.
    const bool postgres = m_db.isPostgres();
    const QString sql =
        u"SELECT "_s + ArchiveCranes::kColumns +
        u", c.design, last.sha256, last.life_inputs, earlier.archived_at, earlier.life_inputs "
        "FROM crane c JOIN "_s +
        ArchiveCranes::readoutJoin(postgres, u"last"_s) + u" LEFT JOIN "_s +
        ArchiveCranes::readoutJoin(postgres, u"earlier"_s,
                                   u" AND r.motor_minutes < last.motor_minutes"_s) +
        (only ? ArchiveCranes::kOnlyCrane : QString()) +
        u" ORDER BY c.limiter_id, c.install_date"_s;
    QSqlQuery query =
        m_db.rows(sql, only ? QVariantList{int{only->first}, int{only->second}} : QVariantList{});
    while (query.next()) {
        ArchivedFleetCrane f;
        f.crane = ArchiveCranes::row(query);
        if (!query.isNull(ArchiveCranes::kColumnCount))
            f.design = query.value(ArchiveCranes::kColumnCount).toString();
        f.hash = query.value(ArchiveCranes::kColumnCount + 1).toString();
        f.archivedAt = f.crane.lastArchivedAt;
        f.lifeInputs = query.value(ArchiveCranes::kColumnCount + 2).toString();
        if (!query.isNull(ArchiveCranes::kColumnCount + 3)) {
            f.earlierArchivedAt = QDateTime::fromString(
                query.value(ArchiveCranes::kColumnCount + 3).toString(), Qt::ISODateWithMs);
            f.earlierLifeInputs = query.value(ArchiveCranes::kColumnCount + 4).toString();
        }
        each(f);
    }
}
