#pragma once

#include "ArchivedReadout.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class ArchiveAuditLog;
class ArchiveConnection;
class QSqlQuery;

// The cranes of the archive: their name, site and notes, and their design classification.
// On a SQLite archive (a computer's own) each change of a text waits for the office as an
// edit that remembers the text it started from.
class ArchiveCranes
{
public:
    // Every text the archive keeps of a crane; no design is not an empty one.
    struct Texts {
        QString name;
        QString site;
        QString notes;
        std::optional<QString> design;

        // The names of the texts as an edit waiting for the office names them.
        static const QStringList kFields;
        std::optional<QString> field(const QString &name) const;
        void setField(const QString &name, const std::optional<QString> &text);
        // What the audit log keeps of them.
        QString state() const;
        bool operator==(const Texts &) const = default;
    };

    ArchiveCranes(ArchiveConnection &db, ArchiveAuditLog &auditLog);

    // A crane, its count of readouts and its latest readout: the one of most motor hours, the
    // newest of those. row() reads these first columns of a row.
    static inline const QString kColumns =
        QStringLiteral("c.limiter_id, c.install_date, c.name, c.site, c.notes, "
                       "(SELECT count(*) FROM readout r WHERE r.crane_id = c.id), "
                       "last.motor_minutes, last.reading_time, last.archived_at");
    static constexpr int kColumnCount = 9;
    // The crane's readout of most motor hours, the newest of those, joined as `name` among
    // those that meet `condition` (" AND …", of `r`, or empty). PostgreSQL looks it up in its
    // index as it walks the cranes (a lateral join, which SQLite has not), so that its rows
    // stream; as a join on the subquery's id it would join every readout first.
    static QString readoutJoin(bool postgres, const QString &name, const QString &condition = {});
    static ArchivedCrane row(const QSqlQuery &query);
    // A limiter number and an installation date.
    using CraneKey = std::pair<std::uint16_t, std::uint16_t>;
    // The condition that keeps one crane, bound as its limiter number and installation date.
    static inline const QString kOnlyCrane =
        QStringLiteral(" WHERE c.limiter_id = ? AND c.install_date = ?");

    // In the order of their limiter number and installation date; only the one crane when
    // given (none when it is not there).
    std::vector<ArchivedCrane> cranes(const std::optional<CraneKey> &only = std::nullopt) const;
    // The crane's row, made when there is none yet, within the transaction in hand.
    qint64 craneId(std::uint16_t limiterId, std::uint16_t installDate);
    // False when there is no such crane; throws ArchiveError while it still has readouts.
    bool removeCrane(std::uint16_t limiterId, std::uint16_t installDate);
    void setCraneDetails(std::uint16_t limiterId, std::uint16_t installDate,
                         const CraneDetails &details);
    // Writes only the fields the user changed from `shown`; the stored details come back,
    // nothing written, when another user changed one of them to another text meanwhile
    // (unless `overwrite`).
    std::optional<CraneDetails> saveCraneChanges(std::uint16_t limiterId, std::uint16_t installDate,
                                                 const CraneDetails &shown,
                                                 const CraneDetails &edited, bool overwrite);
    std::optional<CraneDetails> craneDetails(std::uint16_t limiterId,
                                             std::uint16_t installDate) const;
    std::optional<QString> craneDesign(std::uint16_t limiterId, std::uint16_t installDate) const;
    void setCraneDesign(std::uint16_t limiterId, std::uint16_t installDate, const QString &text);

    // Within the transaction in hand: the crane's texts, and writing them with an entry of
    // the audit log. `waits` makes each changed text an edit waiting for the office, which
    // starts from `startedFrom` when it is given, else from the text kept before.
    Texts texts(qint64 crane) const;
    void writeTexts(qint64 crane, std::uint16_t limiterId, std::uint16_t installDate,
                    const Texts &texts, const QString &action, const QString &details, bool waits,
                    const std::optional<Texts> &startedFrom = std::nullopt);

private:
    void updateCrane(std::uint16_t limiterId, std::uint16_t installDate,
                     const std::function<void(Texts &)> &change, const QString &action,
                     const QString &details);
    void noteEdits(std::uint16_t limiterId, std::uint16_t installDate, const Texts &before,
                   const Texts &after);

    ArchiveConnection &m_db;
    ArchiveAuditLog &m_auditLog;
};
