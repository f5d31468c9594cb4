#pragma once

#include <QString>

// Where the key archive lives: a local SQLite file, or a PostgreSQL database that several
// engineers share. Written as "postgresql://user@host:port/dbname" (the host may be a
// percent-encoded socket folder, as libpq takes it), "sqlite:PATH" or a bare PATH ("~" is
// the home folder), or nothing for the user's own archive file. A PostgreSQL address may end
// in "?sslmode=verify-full&sslrootcert=PATH": how libpq checks the server's certificate, and
// against which certificate authority; no other parameter is taken. A password never appears
// in an address: the server's usual means (~/.pgpass, PGPASSFILE) supply it, and one written
// into an address is refused and masked in the message.
class ArchiveAddress
{
public:
    enum class Engine { SQLite, PostgreSQL };

    // Throws ArchiveError for a text that is not an archive address.
    static ArchiveAddress parse(const QString &text);
    // The user's own archive in the application-data folder.
    static ArchiveAddress local();
    static ArchiveAddress sqliteFile(const QString &path);

    Engine engine() const { return m_engine; }
    QString sqlitePath() const { return m_path; }
    QString user() const { return m_user; }
    QString host() const { return m_host; }
    int port() const { return m_port; } // 0 when the address gives none
    QString databaseName() const { return m_database; }
    // Empty when the address names none: libpq's own default then.
    QString sslMode() const { return m_sslMode; }
    QString sslRootCertificate() const { return m_sslRootCertificate; }
    // As the user wrote it, for messages and the archive window.
    QString text() const;

private:
    // The parameters after «?» of the address text.
    void takeParameters(const QString &text, QStringView parameters);

    Engine m_engine = Engine::SQLite;
    QString m_path;
    QString m_user;
    QString m_host;
    int m_port = 0;
    QString m_database;
    QString m_sslMode;
    QString m_sslRootCertificate;
};
