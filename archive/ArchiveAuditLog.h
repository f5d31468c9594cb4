#pragma once

#include "ArchivedReadout.h"

#include <QString>

#include <cstdint>
#include <vector>

class ArchiveConnection;

// What was added, removed and edited in the archive, by whom and on which computer.
class ArchiveAuditLog
{
public:
    explicit ArchiveAuditLog(ArchiveConnection &db);

    // A line of the change in hand, within its transaction.
    void audit(const QString &action, std::uint16_t limiterId, std::uint16_t installDate,
               const QString &hash, const QString &details);
    // Notes a finished import of files (each new readout is noted as it is added).
    void logImport(int added, int known, int refused);
    // Oldest first.
    std::vector<AuditEntry> entries() const;

private:
    ArchiveConnection &m_db;
};
