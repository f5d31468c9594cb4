/*
 * Opens an archive and hands each call to the part that does the work: readouts, cranes, audit log
 * or fleet rows. The parts are built on one shared connection, and the cranes and readouts also
 * get the audit log. Single-crane lookups are made here by narrowing a list query to one key and
 * taking its only row.
 */
#include "KeyArchive.h"

// Members are built in the order the class declares them, which must keep the connection first and
// the audit log and cranes ahead of the parts that take them. Destruction runs in reverse, so the
// connection goes last.
KeyArchive::KeyArchive(const ArchiveAddress &address, ArchiveConnection::Opening opening)
    : m_connection(address, opening), m_auditLog(m_connection), m_cranes(m_connection, m_auditLog),
      m_readouts(m_connection, m_cranes, m_auditLog), m_fleetRows(m_connection)
{
    // This runs after the parts are constructed, so their constructors cannot count on the tables
    // of a new archive. When it throws, no KeyArchive comes into being.
    ArchiveSchema(m_connection).prepare();
}

KeyArchive::~KeyArchive() = default;

QString KeyArchive::hashOf(const ostrevik::KeyImage &image)
{
    return ArchiveReadouts::hashOf(image);
}

KeyArchive::Added KeyArchive::add(const ostrevik::KeyImage &image, ReadoutOrigin origin,
                                  const QString &source,
                                  const std::function<void(const Added &)> &alongside)
{
    return m_readouts.add(image, origin, source, alongside);
}

std::vector<ArchivedCrane> KeyArchive::cranes() const
{
    return m_cranes.cranes();
}

std::optional<ArchivedCrane> KeyArchive::crane(std::uint16_t limiterId,
                                               std::uint16_t installDate) const
{
    // The key limits the query to one crane, so the list holds one row or none.
    std::vector<ArchivedCrane> one =
        m_cranes.cranes(ArchiveCranes::CraneKey{limiterId, installDate});
    // The explicit optional gives both branches a common type; the row is moved out because the
    // list ends here.
    return one.empty() ? std::nullopt : std::optional(std::move(one.front()));
}

std::vector<ArchivedReadout> KeyArchive::readouts(std::uint16_t limiterId,
                                                  std::uint16_t installDate) const
{
    return m_readouts.readouts(limiterId, installDate);
}

// A short prefix can match several readouts, so the caller must be ready for more than one.
std::vector<ArchivedReadout> KeyArchive::findReadouts(const QString &hashPrefix) const
{
    return m_readouts.findReadouts(hashPrefix);
}

std::optional<ostrevik::KeyImage> KeyArchive::image(const QString &hash) const
{
    return m_readouts.image(hash);
}

// Damaged readouts are collected into the result, where image() throws at the one it was asked
// for.
std::vector<DamagedReadout> KeyArchive::verify(const Progress &progress) const
{
    return m_readouts.verify(progress);
}

// A count and hash noted earlier can show that entries have gone from the end, since the links
// among the remaining ones still agree.
AuditHead KeyArchive::auditHead() const
{
    return m_auditLog.head();
}

qint64 KeyArchive::addPosition(const QString &hash) const
{
    return m_auditLog.addPosition(hash);
}

AuditCheck KeyArchive::checkAuditLog() const
{
    return m_auditLog.check();
}

// The archive watch passes the last id it has told, after subscribing, and drops by id what it
// also hears as a notification.
std::vector<ArchiveChange> KeyArchive::changesAfter(qint64 id) const
{
    return m_auditLog.changesAfter(id);
}

// A watch given no starting id begins from this one, so entries already in the log are not told.
qint64 KeyArchive::lastChangeId() const
{
    return m_auditLog.lastId();
}

bool KeyArchive::remove(const QString &hash)
{
    return m_readouts.remove(hash);
}

// A crane's readouts have to go through remove() first.
bool KeyArchive::removeCrane(std::uint16_t limiterId, std::uint16_t installDate)
{
    return m_cranes.removeCrane(limiterId, installDate);
}

void KeyArchive::logImport(int added, int known, int refused)
{
    m_auditLog.logImport(added, known, refused);
}

std::vector<AuditEntry> KeyArchive::auditLog() const
{
    return m_auditLog.entries();
}

// There is no `shown` to compare with here, so another user's edit goes unnoticed;
// saveCraneChanges is the call that detects it.
void KeyArchive::setCraneDetails(std::uint16_t limiterId, std::uint16_t installDate,
                                 const CraneDetails &details)
{
    m_cranes.setCraneDetails(limiterId, installDate, details);
}

// With the name shown as "A", edited to "B" and meanwhile stored as "C", the details holding "C"
// come back and nothing is written unless `overwrite` is set.
std::optional<CraneDetails> KeyArchive::saveCraneChanges(std::uint16_t limiterId,
                                                         std::uint16_t installDate,
                                                         const CraneDetails &shown,
                                                         const CraneDetails &edited, bool overwrite)
{
    return m_cranes.saveCraneChanges(limiterId, installDate, shown, edited, overwrite);
}

std::optional<CraneDetails> KeyArchive::craneDetails(std::uint16_t limiterId,
                                                     std::uint16_t installDate) const
{
    return m_cranes.craneDetails(limiterId, installDate);
}

std::optional<QString> KeyArchive::craneDesign(std::uint16_t limiterId,
                                               std::uint16_t installDate) const
{
    return m_cranes.craneDesign(limiterId, installDate);
}

void KeyArchive::setCraneDesign(std::uint16_t limiterId, std::uint16_t installDate,
                                const QString &text)
{
    m_cranes.setCraneDesign(limiterId, installDate, text);
}

std::vector<ArchivedFleetCrane> KeyArchive::fleet() const
{
    return m_fleetRows.fleet();
}

// Rows are not kept, so `each` must copy whatever it needs after it returns.
void KeyArchive::fleet(const std::function<void(const ArchivedFleetCrane &)> &each) const
{
    m_fleetRows.fleet(each);
}

// Nothing also comes back for a crane without readouts, so crane() is the one to ask whether a
// crane exists.
std::optional<ArchivedFleetCrane> KeyArchive::fleetCrane(std::uint16_t limiterId,
                                                         std::uint16_t installDate) const
{
    std::vector<ArchivedFleetCrane> one =
        m_fleetRows.fleet(ArchiveCranes::CraneKey{limiterId, installDate});
    return one.empty() ? std::nullopt : std::optional(std::move(one.front()));
}
