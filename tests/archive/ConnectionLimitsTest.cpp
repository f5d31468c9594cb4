// The limits every PostgreSQL connection of the archive carries, read back from the connection
// itself: the server's own settings by SHOW, libpq's by the connection's options.
#include "ArchiveEngine.h"

#include "KeyArchive.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>

#include <libpq-fe.h>

#include <memory>

// Opens one archive for the whole run and asks its connection which limits are in force. Two
// data-driven tests share that connection: one sends SHOW for each server setting, the other walks
// libpq's option list behind the Qt driver's handle. Both find the connection by its name, so the
// archive is held as a member until the cleanup after the last test.
class ConnectionLimitsTest : public QObject
{
    Q_OBJECT

    ArchiveEngine m_engine;
    std::unique_ptr<KeyArchive> m_archive;

    // The one connection the archive opened on this thread.
    static QSqlDatabase archiveConnection()
    {
        const QStringList names =
            QSqlDatabase::connectionNames().filter(QStringLiteral("ostrevik-archive-"));
        // False keeps database() from opening a closed connection, so initTestCase sees it as the
        // archive left it. With no match or several, the result is an invalid database and
        // isOpen() fails the run.
        return names.size() == 1 ? QSqlDatabase::database(names.front(), false) : QSqlDatabase();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(ArchiveEngine::isPostgres(), "OSTREVIK_TEST_PG_SOCKET names no server");
        m_archive = std::make_unique<KeyArchive>(m_engine.freshAddress());
        QVERIFY(archiveConnection().isOpen());
    }
    void cleanupTestCase() { m_archive.reset(); }

    void serverSettings_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("value");
        QTest::newRow("statement time-out")
            << QStringLiteral("statement_timeout") << QStringLiteral("15s");
        QTest::newRow("notices") << QStringLiteral("client_min_messages")
                                 << QStringLiteral("warning");
        QTest::newRow("no compiling of statements")
            << QStringLiteral("jit") << QStringLiteral("off");
    }
    void serverSettings()
    {
        QFETCH(QString, setting);
        QFETCH(QString, value);
        QSqlQuery query(archiveConnection());
        QVERIFY(query.exec(QStringLiteral("SHOW ") + setting));
        QVERIFY(query.next());
        // PostgreSQL shows a time with its unit, so 15000 ms reads as "15s".
        QCOMPARE(query.value(0).toString(), value);
    }

    void connectionOptions_data()
    {
        QTest::addColumn<QByteArray>("option");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("connect") << QByteArray("connect_timeout") << QByteArray("5");
        QTest::newRow("keep-alives") << QByteArray("keepalives") << QByteArray("1");
        QTest::newRow("idle") << QByteArray("keepalives_idle") << QByteArray("5");
        QTest::newRow("interval") << QByteArray("keepalives_interval") << QByteArray("2");
        QTest::newRow("count") << QByteArray("keepalives_count") << QByteArray("3");
        // This option counts milliseconds, the time options above seconds: 15000 is 15 s.
        QTest::newRow("user time-out") << QByteArray("tcp_user_timeout") << QByteArray("15000");
    }
    void connectionOptions()
    {
        QFETCH(QByteArray, option);
        QFETCH(QByteArray, value);
        const QVariant handle = archiveConnection().driver()->handle();
        // The driver's handle is libpq's connection, named by its struct (PGconn is pg_conn).
        QCOMPARE(QByteArray(handle.typeName()), QByteArray("pg_conn*"));
        // The variant stores the pointer itself, so constData() is a pointer to it. The cast
        // checks nothing, hence the type name is compared first.
        PGconn *connection = *static_cast<PGconn *const *>(handle.constData());
        const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
            PQconninfo(connection), &PQconninfoFree);
        QVERIFY(options);
        // Stays empty if the option is absent or has no value, and the comparison then fails.
        QByteArray found;
        for (const PQconninfoOption *o = options.get(); o->keyword != nullptr; ++o)
            if (option == o->keyword && o->val != nullptr)
                found = o->val;
        QCOMPARE(found, value);
    }
};

QTEST_GUILESS_MAIN(ConnectionLimitsTest)
#include "ConnectionLimitsTest.moc"
