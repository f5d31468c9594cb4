#pragma once

#include "ArchiveAddress.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QSqlDriver;
class QSqlError;
class QSqlQuery;

// The one connection of an archive to its SQLite file or PostgreSQL database: opening it (a
// SQLite file looked at read-only first), its transactions, and its queries, whose failures
// throw ArchiveError with a text for the user.
class ArchiveConnection
{
public:
    enum class Opening { MayCreate, ExistingOnly };
    explicit ArchiveConnection(const ArchiveAddress &address, Opening opening = Opening::MayCreate);
    ~ArchiveConnection();
    ArchiveConnection(const ArchiveConnection &) = delete;
    ArchiveConnection &operator=(const ArchiveConnection &) = delete;

    const ArchiveAddress &address() const { return m_address; }
    bool isPostgres() const { return m_address.engine() == ArchiveAddress::Engine::PostgreSQL; }
    QSqlDriver *driver() const { return m_db.driver(); }

    // Runs the work in one transaction, rolled back when it throws.
    void inTransaction(const std::function<void()> &work);
    QSqlQuery prepared(const QString &sql) const;
    // A statement's rows, read forward as they come. With nothing bound it is run at once: the
    // server keeps every row of a prepared statement before it sends the first, and a long list
    // is better read while the server finds the rest.
    QSqlQuery rows(const QString &sql, const QVariantList &bound = {}) const;
    void execute(QSqlQuery &query) const;
    void execute(const QString &sql) const;
    [[noreturn]] void fail(const QString &what, const QSqlError &error) const;
    [[noreturn]] void fail(const QString &what, const QString &detail) const;

    // A text column never holds NULL: an empty text is bound as one.
    static QVariant text(const QString &text);
    static QString timeText(const QDateTime &time);
    // The value of a statement for "now" in the form of timeText: the server's clock on
    // PostgreSQL (a client's may be wrong), else a parameter bound by the caller.
    QString nowValue() const;

private:
    void execute(QSqlQuery &query, const QString &sql) const;
    void open();
    void closeConnection();
    void checkSqliteFile() const;
    // False while the file is a database without tables.
    bool inspectSqliteFile() const;
    void createSqliteFile() const;
    void removeOwnSideFiles() const;
    QStringList sideFiles() const;
    void useWriteAheadLog();
    void begin();
    void commit();
    void abandonTransaction() const;

    ArchiveAddress m_address;
    Opening m_opening;
    QString m_connection;
    QSqlDatabase m_db;
    QStringList m_foundSideFiles;
    bool m_removeSideFiles = false;
    bool m_readOnly = false;
    mutable bool m_inTransaction = false;
};
