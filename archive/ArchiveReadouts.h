#pragma once

#include "ArchivedReadout.h"

#include "KeyImage.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class ArchiveAuditLog;
class ArchiveConnection;
class ArchiveCranes;
class QSqlQuery;

// The readouts of the archive and their images: each stored once, found by its SHA-256,
// checked against it whenever it is read.
class ArchiveReadouts
{
public:
    struct Added {
        QString hash;
        bool isNew = false;
        bool repaired = false; // the stored image was damaged and is now these bytes again
    };

    // Hears of each readout checked (1 to total) and may stop the check by returning false.
    using Progress = std::function<bool(int done, int total)>;

    ArchiveReadouts(ArchiveConnection &db, ArchiveCranes &cranes, ArchiveAuditLog &auditLog);

    static QString hashOf(const ostrevik::KeyImage &image);
    // Why stored bytes are not the readout they are kept as, if they are not.
    static std::optional<QString> damage(const QString &hash, const QByteArray &bytes);

    // `alongside` runs at the end of the readout's own transaction, whether it was new or not.
    Added add(const ostrevik::KeyImage &image, ReadoutOrigin origin, const QString &source,
              const std::function<void(const Added &)> &alongside = {});
    std::vector<ArchivedReadout> readouts(std::uint16_t limiterId, std::uint16_t installDate) const;
    std::vector<ArchivedReadout> findReadouts(const QString &hashPrefix) const;
    std::optional<ostrevik::KeyImage> image(const QString &hash) const;
    std::vector<DamagedReadout> verify(const Progress &progress) const;
    bool remove(const QString &hash);

private:
    void store(const ostrevik::KeyImage &image, ReadoutOrigin origin, const QString &from,
               Added &added, const std::function<void(const Added &)> &alongside);
    void storeRow(const ostrevik::KeyImage &image, ReadoutOrigin origin, const QString &from,
                  Added &added);
    bool isKept(const QString &hash) const;
    static ArchivedReadout readoutAt(const QSqlQuery &query, int first);
    // Why a readout's row (its derived columns, its crane's number and date and its image,
    // from `first` on) is not what its image says, if it is not.
    static std::optional<QString> rowDamage(const QString &hash, const QSqlQuery &query, int first);
    std::vector<ArchivedReadout> listed(QSqlQuery &query) const;
    [[noreturn]] void failDamaged(const QString &hash, const QString &why) const;

    ArchiveConnection &m_db;
    ArchiveCranes &m_cranes;
    ArchiveAuditLog &m_auditLog;
};
