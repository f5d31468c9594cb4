#include "ArchiveFleetRows.h"

#include "ArchiveConnection.h"
#include "ArchiveCranes.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

ArchiveFleetRows::ArchiveFleetRows(const ArchiveConnection &db) : m_db(db) {}

std::vector<ArchivedFleetCrane> ArchiveFleetRows::fleet() const
{
    // Only the cranes that have a readout.
    QSqlQuery query =
        m_db.prepared(u"SELECT "_s + ArchiveCranes::kColumns +
                      u", c.design, last.sha256, last.life_inputs FROM crane c JOIN "_s +
                      ArchiveCranes::kLatestReadout + u" ORDER BY c.limiter_id, c.install_date"_s);
    query.setForwardOnly(true);
    m_db.execute(query);
    std::vector<ArchivedFleetCrane> fleet;
    while (query.next()) {
        ArchivedFleetCrane f;
        f.crane = ArchiveCranes::row(query);
        if (!query.isNull(ArchiveCranes::kColumnCount))
            f.design = query.value(ArchiveCranes::kColumnCount).toString();
        f.hash = query.value(ArchiveCranes::kColumnCount + 1).toString();
        f.archivedAt = f.crane.lastArchivedAt;
        f.lifeInputs = query.value(ArchiveCranes::kColumnCount + 2).toString();
        fleet.push_back(std::move(f));
    }
    return fleet;
}
