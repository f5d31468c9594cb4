#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <sys/types.h>

// A PostgreSQL server of the test's own (tools/pg-test-server.sh in a temporary folder), which
// the test may freeze: its postmaster and backends stopped with SIGSTOP on a host that stays up,
// as a server machine that hangs. Never the shared fixture server: other suites use that one.
// The test's target defines OSTREVIK_PG_TEST_SERVER, the script's path.
class FrozenServer
{
public:
    FrozenServer()
    {
        m_running =
            QProcess::execute(QStringLiteral("bash"), {QStringLiteral(OSTREVIK_PG_TEST_SERVER),
                                                       QStringLiteral("start"), link()}) == 0;
    }
    ~FrozenServer()
    {
        thaw();
        QProcess::execute(QStringLiteral("bash"), {QStringLiteral(OSTREVIK_PG_TEST_SERVER),
                                                   QStringLiteral("stop"), link()});
    }
    FrozenServer(const FrozenServer &) = delete;
    FrozenServer &operator=(const FrozenServer &) = delete;

    bool isRunning() const { return m_running; }
    // The server's own folder, which holds its socket and its data.
    QString folder() const { return QFileInfo(link()).canonicalFilePath(); }
    QString address(const QString &database) const
    {
        return QStringLiteral("postgresql://postgres@%1/%2")
            .arg(QString::fromUtf8(QUrl::toPercentEncoding(folder())), database);
    }

    // Runs one statement as the server's superuser on a connection of its own (closed after).
    bool run(const QString &database, const QString &sql, QVariant *result = nullptr) const
    {
        const QString name = QStringLiteral("frozen-server-admin");
        bool done = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(folder());
            db.setUserName(QStringLiteral("postgres"));
            db.setDatabaseName(database);
            if (db.open()) {
                QSqlQuery query(db);
                done = query.exec(sql);
                if (done && result != nullptr)
                    *result = query.next() ? query.value(0) : QVariant();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return done;
    }

    // The postmaster first, so that it starts no backend meanwhile, then each of its children.
    void freeze()
    {
        m_frozen = processes();
        for (const pid_t pid : m_frozen)
            ::kill(pid, SIGSTOP);
    }
    void thaw()
    {
        for (auto pid = m_frozen.rbegin(); pid != m_frozen.rend(); ++pid)
            ::kill(*pid, SIGCONT);
        m_frozen.clear();
    }

private:
    QString link() const { return m_folder.filePath(QStringLiteral("server")); }

    QList<pid_t> processes() const
    {
        QFile pidFile(QDir(folder()).filePath(QStringLiteral("data/postmaster.pid")));
        if (!pidFile.open(QIODevice::ReadOnly))
            return {};
        const QByteArray postmaster = pidFile.readLine().trimmed();
        QList<pid_t> found{static_cast<pid_t>(postmaster.toLong())};
        QProcess children;
        children.start(QStringLiteral("pgrep"),
                       {QStringLiteral("-P"), QString::fromLatin1(postmaster)});
        children.waitForFinished();
        for (const QByteArray &line : children.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                found << static_cast<pid_t>(line.trimmed().toLong());
        return found;
    }

    QTemporaryDir m_folder;
    bool m_running = false;
    QList<pid_t> m_frozen;
};
