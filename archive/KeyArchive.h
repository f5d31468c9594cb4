#pragma once

#include "ArchiveAddress.h"
#include "ArchivedReadout.h"

#include "KeyImage.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QSqlQuery;

// Every key that was read or opened, kept per crane in a SQLite file or a shared PostgreSQL
// database. Each change is one transaction; a readout is stored once, found by its SHA-256,
// however often it comes in. All values reach the database as bound parameters.
// Every failure throws ArchiveError with a text for the user.
class KeyArchive
{
public:
    static constexpr int kSchemaVersion = 1;

    struct Added {
        QString hash;
        bool isNew = false;
    };

    // Opens the archive, creating or upgrading its tables in one transaction. An archive of
    // a newer version, or a file that is not an intact SQLite database, is refused and left
    // as it is.
    explicit KeyArchive(const ArchiveAddress &address);
    ~KeyArchive();
    KeyArchive(const KeyArchive &) = delete;
    KeyArchive &operator=(const KeyArchive &) = delete;

    const ArchiveAddress &address() const { return m_address; }

    static QString hashOf(const ostrevik::KeyImage &image);

    Added add(const ostrevik::KeyImage &image, ReadoutOrigin origin, const QString &source);
    // The cranes in the order of their limiter number and installation date.
    std::vector<ArchivedCrane> cranes() const;
    // A crane's readouts in time order (by motor hours, which only grow on one limiter).
    std::vector<ArchivedReadout> readouts(std::uint16_t limiterId, std::uint16_t installDate) const;
    // The readouts whose hash begins with the prefix (any case).
    std::vector<ArchivedReadout> findReadouts(const QString &hashPrefix) const;
    std::optional<ostrevik::KeyImage> image(const QString &hash) const;
    // False when no such readout was there.
    bool remove(const QString &hash);

    // A crane that has no readout yet is created by these.
    void setCraneDetails(std::uint16_t limiterId, std::uint16_t installDate,
                         const CraneDetails &details);
    // The design classification of the crane, a text the archive does not interpret.
    std::optional<QString> craneDesign(std::uint16_t limiterId, std::uint16_t installDate) const;
    void setCraneDesign(std::uint16_t limiterId, std::uint16_t installDate, const QString &text);

private:
    void open();
    void closeConnection();
    void checkSqliteFile() const;
    void useWriteAheadLog();
    void prepareSchema();
    void createTables();
    qint64 craneId(std::uint16_t limiterId, std::uint16_t installDate);
    // Runs the work in one transaction, rolled back when it throws.
    void inTransaction(const std::function<void()> &work);
    void updateCrane(std::uint16_t limiterId, std::uint16_t installDate, const QString &assignments,
                     const QVariantList &values);
    void begin();
    void commit();
    void rollback();
    QSqlQuery prepared(const QString &sql) const;
    void execute(QSqlQuery &query) const;
    void execute(const QString &sql) const;
    [[noreturn]] void fail(const QString &what, const QString &detail) const;
    std::vector<ArchivedReadout> listed(QSqlQuery &query) const;
    bool isPostgres() const { return m_address.engine() == ArchiveAddress::Engine::PostgreSQL; }

    ArchiveAddress m_address;
    QString m_connection;
    QSqlDatabase m_db;
};
