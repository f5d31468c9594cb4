#pragma once

#include "ArchiveChange.h"
#include "ArchivedReadout.h"

#include <QString>

#include <cstdint>
#include <vector>

class ArchiveConnection;

// What was added, removed and edited in the archive, by whom and on which computer.
class ArchiveAuditLog
{
public:
    // Held by each append on PostgreSQL to the end of its transaction.
    static constexpr qint64 kLockKey = 0x4f737472657641;

    explicit ArchiveAuditLog(ArchiveConnection &db);

    // A line of the change in hand, within its write transaction, chained to the one before;
    // `state` is the crane's state after a change of its texts.
    void audit(const QString &action, std::uint16_t limiterId, std::uint16_t installDate,
               const QString &hash, const QString &details, const QString &state = QString());
    // Notes a finished import of files (each new readout is noted as it is added).
    void logImport(int added, int known, int refused);
    // Oldest first.
    std::vector<AuditEntry> entries() const;
    AuditHead head() const;
    // The changes the log names after the entry of this id, oldest first; 0 for all.
    std::vector<ArchiveChange> changesAfter(qint64 id) const;
    // The id of the last entry; 0 for an empty log.
    qint64 lastId() const;
    // The position from 1 in the log, oldest first, of the latest "add" of the readout; 0 when
    // the log has none.
    qint64 addPosition(const QString &hash) const;
    // Walks the chain and tells it against the readouts and cranes of the archive.
    AuditCheck check() const;
    // Sets the links of every entry from the first one on, as the entries stand.
    void chainAsItStands();

private:
    ArchiveConnection &m_db;
};
