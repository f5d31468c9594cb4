/*
 * Gives benchmarks empty archives to fill: fresh() returns the address of a new file in a
 * temporary folder, or of a database it creates on a PostgreSQL server. On the server each call
 * first drops the database of the call before, so only the latest address stays usable, and the
 * destructor drops the last one. Skipped() lets a benchmark end early when the default variable
 * names no server.
 */
#pragma once

#include "ArchiveAddress.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

// A fresh archive of each engine: a new SQLite file, or a new database on the server.
class Engine
{
public:
    // `serverVariable` names the server's address in the environment.
    explicit Engine(bool postgres, const char *serverVariable = "OSTREVIK_BENCH_PG")
        : m_postgres(postgres), m_server(qEnvironmentVariable(serverVariable))
    {
    }
    ~Engine()
    {
        if (m_postgres && !m_database.isEmpty())
            admin(QStringLiteral("DROP DATABASE IF EXISTS ") + m_database);
    }

    static QString server() { return qEnvironmentVariable("OSTREVIK_BENCH_PG"); }

    ArchiveAddress fresh()
    {
        ++m_count;
        if (!m_postgres)
            return ArchiveAddress::sqliteFile(
                m_folder.filePath(QStringLiteral("a%1.sqlite").arg(m_count)));
        if (!m_database.isEmpty())
            admin(QStringLiteral("DROP DATABASE IF EXISTS ") + m_database);
        // The process id keeps runs side by side apart: the second call in process 4321 gives
        // ostrevik_bench_4321_2.
        m_database = QStringLiteral("ostrevik_bench_%1_%2")
                         .arg(QCoreApplication::applicationPid())
                         .arg(m_count);
        admin(QStringLiteral("CREATE DATABASE ") + m_database);
        const ArchiveAddress base = ArchiveAddress::parse(m_server);
        // Percent-encoding lets a socket directory stand as the host: /tmp becomes %2Ftmp. A port
        // of 0 is left out.
        return ArchiveAddress::parse(
            QStringLiteral("postgresql://%1@%2/%3")
                .arg(base.user(),
                     QString::fromUtf8(QUrl::toPercentEncoding(base.host())) +
                         (base.port() ? QStringLiteral(":%1").arg(base.port()) : QString()),
                     m_database));
    }

private:
    // Connects to the database in the server's own address, as PostgreSQL cannot drop the one a
    // session is using.
    void admin(const QString &sql)
    {
        const ArchiveAddress base = ArchiveAddress::parse(m_server);
        {
            // The handle lives in an inner block because removeDatabase() needs it gone first.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-admin"));
            db.setHostName(base.host());
            if (base.port())
                db.setPort(base.port());
            db.setUserName(base.user());
            db.setDatabaseName(base.databaseName());
            if (db.open())
                QSqlQuery(db).exec(sql);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
    }

    bool m_postgres;
    QString m_server;
    QTemporaryDir m_folder;
    QString m_database;
    int m_count = 0;
};

inline bool Skipped(benchmark::State &state, bool postgres)
{
    if (postgres && Engine::server().isEmpty()) {
        state.SkipWithError("OSTREVIK_BENCH_PG names no server");
        return true;
    }
    return false;
}
