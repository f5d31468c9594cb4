#pragma once

#include "ArchiveAddress.h"
#include "ArchiveAuditLog.h"
#include "ArchiveConnection.h"
#include "ArchiveCranes.h"
#include "ArchiveFleetRows.h"
#include "ArchiveReadouts.h"
#include "ArchiveSchema.h"
#include "ArchivedFleetCrane.h"
#include "ArchivedReadout.h"
#include "KeyImage.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Every key that was read or opened, kept per crane in a SQLite file or a shared PostgreSQL
// database. Each change is one transaction; a readout is stored once, found by its SHA-256,
// however often it comes in. All values reach the database as bound parameters.
// Every failure throws ArchiveError with a text for the user. The one face of the parts that
// keep the readouts, the cranes, the audit log and the fleet's rows.
class KeyArchive
{
public:
    static constexpr int kSchemaVersion = ArchiveSchema::kVersion;

    using Added = ArchiveReadouts::Added;
    using Progress = ArchiveReadouts::Progress;

    // Opens the archive. A SQLite file is looked at read-only first: it is taken only when it
    // is not there yet, empty, or an archive of a version this program knows; anything else
    // is refused and left byte for byte as it was. Only an archive that is new or older is
    // prepared, in one write transaction; opening a current one takes no write lock.
    // An archive file that is not there is made only when the opening may create it.
    explicit KeyArchive(const ArchiveAddress &address,
                        ArchiveConnection::Opening opening = ArchiveConnection::Opening::MayCreate);
    ~KeyArchive();
    KeyArchive(const KeyArchive &) = delete;
    KeyArchive &operator=(const KeyArchive &) = delete;

    const ArchiveAddress &address() const { return m_connection.address(); }

    static QString hashOf(const ostrevik::KeyImage &image);

    // `alongside` runs at the end of the readout's own transaction, new or not.
    Added add(const ostrevik::KeyImage &image, ReadoutOrigin origin, const QString &source,
              const std::function<void(const Added &)> &alongside = {});
    // The cranes in the order of their limiter number and installation date.
    std::vector<ArchivedCrane> cranes() const;
    // The one crane's row as cranes() lists it; nothing when there is no such crane.
    std::optional<ArchivedCrane> crane(std::uint16_t limiterId, std::uint16_t installDate) const;
    // A crane's readouts in time order (by motor hours, which only grow on one limiter).
    std::vector<ArchivedReadout> readouts(std::uint16_t limiterId, std::uint16_t installDate) const;
    // The readouts whose hash begins with the prefix (any case).
    std::vector<ArchivedReadout> findReadouts(const QString &hashPrefix) const;
    // The stored image, checked against its hash and the row kept beside it against the
    // image: a damaged one throws ArchiveError naming the readout and the column (adding its
    // good bytes again repairs both).
    std::optional<ostrevik::KeyImage> image(const QString &hash) const;
    // Reads every stored image, checks it against its hash and every column derived from it
    // against what it says; the damaged ones in hash order.
    std::vector<DamagedReadout> verify(const Progress &progress = {}) const;
    // False when no such readout was there. The audit log keeps its hash and origin.
    bool remove(const QString &hash);
    // Removes a crane that has no readouts left; false when there is no such crane. Throws
    // ArchiveError while it still has readouts.
    bool removeCrane(std::uint16_t limiterId, std::uint16_t installDate);
    // Notes a finished import of files in the audit log (each new readout is noted by add).
    void logImport(int added, int known, int refused);
    // What was added, removed and edited, oldest first.
    std::vector<AuditEntry> auditLog() const;
    // The count and last hash of the audit log's chain.
    AuditHead auditHead() const;
    // The changes after the audit entry of this id, oldest first, and the last entry's id:
    // what a program that listens to the archive's announcements reads after it missed some.
    std::vector<ArchiveChange> changesAfter(qint64 id) const;
    qint64 lastChangeId() const;
    // The connection's driver, whose notifications a listener subscribes to; PostgreSQL only.
    QSqlDriver *driver() const { return m_connection.driver(); }
    // Where the latest "add" of the readout stands in the audit log, from 1 (as `archive log`
    // lists it); 0 when the log has none.
    qint64 addPosition(const QString &hash) const;
    // Walks the audit log's chain and tells it against the readouts and cranes kept.
    AuditCheck checkAuditLog() const;

    // A crane that has no readout yet is created by these.
    void setCraneDetails(std::uint16_t limiterId, std::uint16_t installDate,
                         const CraneDetails &details);
    // Writes only the fields the user changed from `shown`. Another user may have saved the
    // crane since it was shown: when a field changed here was also changed there to another
    // text, nothing is written (unless `overwrite`) and the stored details come back, so that
    // the user can see both; fields only the other user changed stay as they saved them.
    std::optional<CraneDetails> saveCraneChanges(std::uint16_t limiterId, std::uint16_t installDate,
                                                 const CraneDetails &shown,
                                                 const CraneDetails &edited, bool overwrite);
    // The details of a crane, or nothing when the archive has no such crane.
    std::optional<CraneDetails> craneDetails(std::uint16_t limiterId,
                                             std::uint16_t installDate) const;
    // The design classification of the crane, a text the archive does not interpret.
    std::optional<QString> craneDesign(std::uint16_t limiterId, std::uint16_t installDate) const;
    void setCraneDesign(std::uint16_t limiterId, std::uint16_t installDate, const QString &text);
    // Every crane that has a readout, with its latest (as cranes() takes it), in the order
    // of cranes(); one query, no image read.
    std::vector<ArchivedFleetCrane> fleet() const;
    // The same rows one at a time, none kept.
    void fleet(const std::function<void(const ArchivedFleetCrane &)> &each) const;
    // The one crane's fleet row; nothing when it is not there or has no readout.
    std::optional<ArchivedFleetCrane> fleetCrane(std::uint16_t limiterId,
                                                 std::uint16_t installDate) const;

    // The parts themselves, for work that joins them in one transaction of its own (the
    // delivery to the office).
    ArchiveConnection &connection() { return m_connection; }
    ArchiveAuditLog &auditTrail() { return m_auditLog; }
    ArchiveCranes &craneStore() { return m_cranes; }

private:
    ArchiveConnection m_connection;
    ArchiveAuditLog m_auditLog;
    ArchiveCranes m_cranes;
    ArchiveReadouts m_readouts;
    ArchiveFleetRows m_fleetRows;
};
