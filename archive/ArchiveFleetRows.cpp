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
    // minutes, from which the service life takes its rate since the earlier readout. The
    // server places every readout among its crane's in one pass rather than twice a crane
    // (a third of the time for a hundred thousand cranes); SQLite is quicker by its index, and
    // so is either for one crane.
    const QString tail = u", c.design, last.sha256, last.life_inputs, earlier.archived_at, "
                         "earlier.life_inputs "_s;
    const QString postgres =
        u"WITH counted AS (SELECT id, crane_id, motor_minutes, archived_at, max(motor_minutes) "
        "OVER (PARTITION BY crane_id) AS top, count(*) OVER (PARTITION BY crane_id) AS readouts "
        "FROM readout), placed AS (SELECT id, crane_id, readouts, motor_minutes < top AS fewer, "
        "row_number() OVER (PARTITION BY crane_id, motor_minutes < top ORDER BY motor_minutes "
        "DESC, archived_at DESC, id DESC) AS place FROM counted) SELECT c.limiter_id, "
        "c.install_date, c.name, c.site, c.notes, latest.readouts, last.motor_minutes, "
        "last.reading_time, last.archived_at"_s +
        tail +
        u"FROM crane c JOIN placed latest ON latest.crane_id = c.id AND NOT latest.fewer AND "
        "latest.place = 1 JOIN readout last ON last.id = latest.id LEFT JOIN placed prior ON "
        "prior.crane_id = c.id AND prior.fewer AND prior.place = 1 LEFT JOIN readout earlier ON "
        "earlier.id = prior.id ORDER BY c.limiter_id, c.install_date"_s;
    const QString sqlite =
        u"SELECT "_s + ArchiveCranes::kColumns + tail + u"FROM crane c JOIN "_s +
        ArchiveCranes::kLatestReadout +
        u" LEFT JOIN readout earlier ON earlier.id = (SELECT r.id FROM readout r WHERE "
        "r.crane_id = c.id AND r.motor_minutes < last.motor_minutes ORDER BY r.motor_minutes "
        "DESC, r.archived_at DESC, r.id DESC LIMIT 1)"_s +
        (only ? ArchiveCranes::kOnlyCrane : QString()) +
        u" ORDER BY c.limiter_id, c.install_date"_s;
    QSqlQuery query = m_db.prepared(m_db.isPostgres() && !only ? postgres : sqlite);
    query.setForwardOnly(true);
    if (only) {
        query.addBindValue(int{only->first});
        query.addBindValue(int{only->second});
    }
    m_db.execute(query);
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
