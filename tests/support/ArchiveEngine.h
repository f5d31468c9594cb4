#pragma once

#include "ArchiveAddress.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// The engine a run of the archive suite works on: a real PostgreSQL server when
// OSTREVIK_TEST_PG_SOCKET names the socket folder of one (the CTest fixture starts it),
// else SQLite files in a temporary folder. Each test gets an archive of its own. The folder
// named may be a link to the server's: its own short path keeps the socket's name within
// what a Unix socket may have.
class ArchiveEngine
{
public:
    static QString socketFolder()
    {
        const QString named = qEnvironmentVariable("OSTREVIK_TEST_PG_SOCKET");
        const QString resolved = QFileInfo(named).canonicalFilePath();
        // A folder that is not there stays named as it is: the server is then missed
        // loudly instead of the suite running on SQLite.
        return resolved.isEmpty() ? named : resolved;
    }
    static bool isPostgres() { return !socketFolder().isEmpty(); }

    // A new, empty archive: a database of its own on the server, or a file not yet there.
    ArchiveAddress freshAddress()
    {
        const QString name =
            QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_count);
        if (!isPostgres())
            return ArchiveAddress::sqliteFile(m_folder.filePath(name + QStringLiteral(".sqlite")));
        {
            QSqlDatabase admin = connection(QStringLiteral("postgres"));
            QSqlQuery create(admin);
            if (!create.exec(QStringLiteral("CREATE DATABASE ") + name))
                qFatal("cannot create a test database: %s", qPrintable(create.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test-admin"));
        return ArchiveAddress::parse(
            QStringLiteral("postgresql://postgres@%1/%2")
                .arg(QString::fromUtf8(QUrl::toPercentEncoding(socketFolder())), name));
    }

    // Runs one statement on the archive behind the program's back, as another tool would.
    static QVariant rawQuery(const ArchiveAddress &address, const QString &sql,
                             const QVariantList &values = {})
    {
        QVariant result;
        {
            QSqlDatabase db = rawConnection(address, QStringLiteral("test-admin"));
            QSqlQuery query(db);
            // The server prepares no statement that changes tables: those run as they are.
            if (!values.isEmpty()) {
                query.prepare(sql);
                for (const QVariant &value : values)
                    query.addBindValue(value);
            }
            if (!(values.isEmpty() ? query.exec(sql) : query.exec()))
                qFatal("raw query failed: %s", qPrintable(query.lastError().text()));
            if (query.next())
                result = query.value(0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test-admin"));
        return result;
    }

    // A connection of its own to the archive (as the server's superuser), for a test that
    // holds it open while the program works; remove it by its name afterwards.
    static QSqlDatabase rawConnection(const ArchiveAddress &address, const QString &name)
    {
        // On the archive's own server, which for a benchmark is not the suites' fixture.
        if (address.engine() == ArchiveAddress::Engine::PostgreSQL)
            return connection(address.databaseName(), name, address.host(), address.port());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(address.sqlitePath());
        if (!db.open())
            qFatal("cannot open the archive file: %s", qPrintable(db.lastError().text()));
        return db;
    }

    // The address of the same database for another role of the server.
    static ArchiveAddress asRole(const ArchiveAddress &address, const QString &role)
    {
        return ArchiveAddress::parse(
            QStringLiteral("postgresql://%1@%2/%3")
                .arg(role, QString::fromUtf8(QUrl::toPercentEncoding(socketFolder())),
                     address.databaseName()));
    }

    QString folder() const { return m_folder.path(); }

private:
    static QSqlDatabase connection(const QString &database,
                                   const QString &name = QStringLiteral("test-admin"),
                                   const QString &host = socketFolder(), int port = 0)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(host);
        if (port != 0)
            db.setPort(port);
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(database);
        if (!db.open())
            qFatal("cannot reach the test server: %s", qPrintable(db.lastError().text()));
        return db;
    }

    QTemporaryDir m_folder;
    int m_count = 0;
};
