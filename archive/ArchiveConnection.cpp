#include "ArchiveConnection.h"

#include "ArchiveError.h"
#include "ArchiveHeartbeat.h"
#include "ArchiveSchema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

namespace
{

// The database's own words; a driver that gives none still leaves its code.
QString ErrorText(const QSqlError &error)
{
    const QString text = error.text().trimmed();
    if (!text.isEmpty())
        return text;
    if (!error.nativeErrorCode().isEmpty())
        return u"база данных не назвала причину, код ошибки %1"_s.arg(error.nativeErrorCode());
    return u"база данных не назвала причину"_s;
}

// libpq's options for the connection, so that a server that is down or a link that is lost
// ends a wait within seconds: 5 s to connect (on each of the host's addresses), 15 s for one
// statement on the server (each is one readout, a list or a batch of images: milliseconds on a
// healthy server, an import of a big folder included), an idle link probed after 5 s and
// dropped after three probes 2 s apart, sent data unacknowledged for 15 s drops the link. What
// none of them catches is the program's own limit (ArchiveHeartbeat). Each value is quoted as libpq
// reads it, so that a value stays one, whatever it holds (the address has no «;», which the
// driver would make a space).
QString ConnectOptions(const ArchiveAddress &address)
{
    // The server's notices (a table that is there already, say) are no news for the user. Its
    // compiling of statements to machine code spends more than the archive's statements take
    // (0.18 s before the first row of a fleet of 100,000 cranes, whose lookups it costs high).
    QStringList options{
        u"connect_timeout=5"_s,
        u"options='-c client_min_messages=warning -c statement_timeout=15000 -c jit=off'"_s,
        u"keepalives=1"_s,
        u"keepalives_idle=5"_s,
        u"keepalives_interval=2"_s,
        u"keepalives_count=3"_s,
        u"tcp_user_timeout=15000"_s};
    const auto add = [&options](const QString &name, QString value) {
        if (value.isEmpty())
            return;
        value.replace(u'\\', u"\\\\"_s).replace(u'\'', u"\\'"_s);
        options << name + u"='"_s + value + u'\'';
    };
    add(u"sslmode"_s, address.sslMode());
    add(u"sslrootcert"_s, address.sslRootCertificate());
    return options.join(u';');
}

// PostgreSQL's insufficient_privilege; SQLite's SQLITE_READONLY family.
bool IsWriteRefusal(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == u"42501"_s || code == u"8"_s ||
           error.databaseText().contains(u"readonly database"_s);
}

QString NotAnArchive(const QString &path)
{
    return u"Файл %1 не является архивом ключей; он оставлен без изменений."_s.arg(path);
}

QString FolderNotWritable(const QString &path, const QString &folder)
{
    return u"Архив %1 не может быть открыт: папка %2 недоступна для записи, а SQLite ведёт "
           "журнал архива в его папке."_s.arg(path, folder);
}

} // namespace

ArchiveConnection::ArchiveConnection(const ArchiveAddress &address, Opening opening)
    : m_address(address), m_opening(opening)
{
    static std::atomic<int> connections{0};
    m_connection = u"ostrevik-archive-%1"_s.arg(++connections);
    try {
        open();
    } catch (...) {
        closeConnection();
        throw;
    }
}

ArchiveConnection::~ArchiveConnection()
{
    closeConnection();
}

void ArchiveConnection::closeConnection()
{
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
    removeOwnSideFiles();
}

void ArchiveConnection::removeOwnSideFiles() const
{
    // SQLite removes its side files only when a writer closes the file; a reader, or a
    // refused file, would keep them, and a -shm left with a read-only file's rights makes
    // every later writer fail. Side files that were there before belong to someone else.
    if (!m_removeSideFiles)
        return;
    for (const QString &side : sideFiles())
        if (!m_foundSideFiles.contains(side))
            QFile::remove(side);
}

QStringList ArchiveConnection::sideFiles() const
{
    const QString path = m_address.sqlitePath();
    return {path + u"-wal"_s, path + u"-shm"_s, path + u"-journal"_s};
}

void ArchiveConnection::open()
{
    const QString driver = isPostgres() ? u"QPSQL"_s : u"QSQLITE"_s;
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw ArchiveError(
            u"Архив %1 недоступен: драйвер %2 не установлен."_s.arg(m_address.text(), driver));
    if (!isPostgres()) {
        for (const QString &side : sideFiles())
            if (QFileInfo(side).exists() || QFileInfo(side).isSymLink())
                m_foundSideFiles << side;
        m_removeSideFiles = true;
        checkSqliteFile();
        m_readOnly = !QFileInfo(m_address.sqlitePath()).isWritable();
    }
    m_db = QSqlDatabase::addDatabase(driver, m_connection);
    if (isPostgres()) {
        m_db.setHostName(m_address.host());
        if (m_address.port() != 0)
            m_db.setPort(m_address.port());
        m_db.setUserName(m_address.user());
        m_db.setDatabaseName(m_address.databaseName());
        m_db.setConnectOptions(ConnectOptions(m_address));
    } else {
        m_db.setDatabaseName(m_address.sqlitePath());
        // Another program importing into the same file holds it for one readout at a time,
        // a few milliseconds; a file locked for longer is reported rather than waited for.
        m_db.setConnectOptions(m_readOnly ? u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"_s
                                          : u"QSQLITE_BUSY_TIMEOUT=5000"_s);
    }
    ArchiveHeartbeat::beat();
    const bool opened = m_db.open();
    ArchiveHeartbeat::beat();
    if (!opened)
        throw ArchiveError(
            u"Архив %1 недоступен: %2"_s.arg(m_address.text(), ErrorText(m_db.lastError())));
    if (!isPostgres() && !m_readOnly) {
        // WAL: a program killed in the middle of an import leaves every readout whole or
        // absent, and readers never wait for a writer. The mode is the file's: an archive
        // made by this program has it already, and asking again would need the file alone.
        QSqlQuery mode(m_db);
        const bool wal = mode.exec(u"PRAGMA journal_mode"_s) && mode.next() &&
                         mode.value(0).toString() == u"wal"_s;
        mode.finish();
        if (!wal)
            useWriteAheadLog();
        execute(u"PRAGMA synchronous=NORMAL"_s);
        execute(u"PRAGMA foreign_keys=ON"_s);
        m_removeSideFiles = false;
    }
}

void ArchiveConnection::useWriteAheadLog()
{
    // Setting the mode on a new file needs the file to itself for a moment, which a second
    // program opening the new archive may not give at once (SQLite then answers "locked"
    // without waiting).
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QSqlQuery mode(m_db);
        if (mode.exec(u"PRAGMA journal_mode=WAL"_s) && mode.next() &&
            mode.value(0).toString() == u"wal"_s)
            return;
        if (waited.elapsed() > 5000)
            fail(u"журнал WAL"_s, mode.lastError());
        QThread::msleep(20);
    }
}

void ArchiveConnection::checkSqliteFile() const
{
    const QString path = m_address.sqlitePath();
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!info.exists() && !info.isSymLink()) {
        if (m_opening == Opening::ExistingOnly)
            throw ArchiveError(u"Архива %1 нет: такого файла не существует."_s.arg(path));
        if (!QDir().mkpath(folder))
            throw ArchiveError(
                u"Архив %1 не может быть создан: нет доступа к папке %2."_s.arg(path, folder));
        if (!QFileInfo(folder).isWritable())
            throw ArchiveError(FolderNotWritable(path, folder));
        createSqliteFile();
        return;
    }
    // A device, a pipe or a folder is never an archive, and SQLite would write to it.
    if (!info.isFile())
        throw ArchiveError(
            u"%1 не является файлом архива ключей (это не обычный файл); он оставлен без "
            "изменений."_s.arg(path));
    // SQLite keeps its journal beside the archive, also for a reader.
    if (!QFileInfo(folder).isWritable())
        throw ArchiveError(FolderNotWritable(path, folder));
    if (info.size() == 0)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ArchiveError(u"Архив %1 не удается открыть: %2."_s.arg(path, file.errorString()));
    const QByteArray header = file.read(100);
    if (!header.startsWith(QByteArray("SQLite format 3", 16)))
        throw ArchiveError(NotAnArchive(path));
    const auto number = [&header](int at, int size) {
        quint64 n = 0;
        for (int i = 0; i < size && at + i < header.size(); ++i)
            n = n << 8 | static_cast<quint8>(header[at + i]);
        return n;
    };
    const quint64 pageSize = number(16, 2) == 1 ? 65536 : number(16, 2);
    // A page one that lists tables, none of them the archive's, tells a foreign file without
    // SQLite, which would make or rewrite the file's -wal and -shm even to read it.
    if (header.size() == 100 && pageSize >= 512) {
        const QByteArray page = header + file.read(static_cast<qint64>(pageSize) - 100);
        const bool tableLeaf = page.size() > 104 && static_cast<quint8>(page[100]) == 0x0D;
        if (tableLeaf && (page[103] != 0 || page[104] != 0) && !page.contains("archive_schema"))
            throw ArchiveError(NotAnArchive(path));
    }
    file.close();
    // A file cut short tells itself by the page count its header keeps, when the count is
    // known to be of the last change; the missing pages would be met only once read.
    if (header.size() == 100 && number(24, 4) == number(92, 4) &&
        static_cast<quint64>(info.size()) < number(28, 4) * pageSize)
        throw ArchiveError(u"Файл %1 повреждён или не является архивом ключей; он оставлен без "
                           "изменений. В нём %2 байт из %3."_s.arg(path)
                               .arg(info.size())
                               .arg(number(28, 4) * pageSize));
    // A database without a single table may be an archive that another program is making
    // this moment (its tables come in one transaction); one that stays so is not an archive.
    QElapsedTimer waited;
    waited.start();
    while (!inspectSqliteFile()) {
        if (waited.elapsed() > 5000)
            throw ArchiveError(NotAnArchive(path));
        QThread::msleep(20);
    }
}

bool ArchiveConnection::inspectSqliteFile() const
{
    // Read-only, so that a database of another program, a damaged file or a newer archive
    // stays exactly as it was: not even its journal mode is touched.
    const QString path = m_address.sqlitePath();
    const QString name = m_connection + u"-inspection"_s;
    QString refusal;
    bool unfinished = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"_s);
        if (!db.open()) {
            refusal = u"Архив %1 не удается открыть: %2"_s.arg(path, ErrorText(db.lastError()));
        } else {
            QSqlQuery query(db);
            // The header and the schema's pages tell a foreign or damaged file from an
            // archive; reading every page of the images is the whole check's, which grows
            // with the bytes kept.
            if (!query.exec(u"SELECT count(*) FROM sqlite_master"_s) || !query.next()) {
                refusal = u"Файл %1 повреждён или не является архивом ключей; он оставлен без "
                          "изменений. %2"_s.arg(path, ErrorText(query.lastError()));
            } else if (query.value(0).toInt() == 0) {
                unfinished = true;
            } else if (!query.exec(u"SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                   "AND name = 'archive_schema'"_s) ||
                       !query.next() || query.value(0).toInt() != 1) {
                refusal = NotAnArchive(path);
            } else if (!query.exec(u"PRAGMA quick_check(archive_schema)"_s) || !query.next() ||
                       query.value(0).toString() != u"ok"_s) {
                refusal =
                    u"Файл %1 повреждён или не является архивом ключей; он оставлен без "
                    "изменений. %2"_s.arg(path, query.isActive() ? query.value(0).toString()
                                                                 : ErrorText(query.lastError()));
            } else if (!query.exec(u"SELECT version FROM archive_schema"_s) || !query.next()) {
                refusal = NotAnArchive(path);
            } else if (const int version = query.value(0).toInt();
                       version > ArchiveSchema::kVersion) {
                refusal = ArchiveSchema::newerArchive(m_address.text(), version);
            } else if (version < 1) {
                refusal = NotAnArchive(path);
            }
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!refusal.isEmpty())
        throw ArchiveError(refusal);
    return !unfinished;
}

void ArchiveConnection::createSqliteFile() const
{
    // A folder shared by a group (setgid, umask 002 style) gets an archive the whole group
    // may write; SQLite gives its journal files the archive's own rights.
    const QString path = m_address.sqlitePath();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (file.error() == QFileDevice::OpenError && QFileInfo::exists(path))
            return; // another program made it a moment ago
        throw ArchiveError(u"Архив %1 не может быть создан: %2."_s.arg(path, file.errorString()));
    }
    file.close();
    const QFileDevice::Permissions folder = QFileInfo(QFileInfo(path).absolutePath()).permissions();
    if (folder.testFlag(QFileDevice::WriteGroup))
        file.setPermissions(file.permissions() | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
}

void ArchiveConnection::inTransaction(const std::function<void()> &work)
{
    begin();
    m_inTransaction = true;
    try {
        work();
        commit();
        m_inTransaction = false;
    } catch (...) {
        abandonTransaction();
        throw;
    }
}

void ArchiveConnection::abandonTransaction() const
{
    // At once, before the failed work's prepared queries go: PostgreSQL frees none of them in
    // a transaction that failed, and the driver would write so to stderr.
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    QSqlQuery query(m_db);
    query.exec(u"ROLLBACK"_s);
}

void ArchiveConnection::begin()
{
    // SQLite: take the write lock at once, so that two writers wait for each other instead
    // of one failing when it upgrades a read lock.
    execute(isPostgres() ? u"BEGIN"_s : u"BEGIN IMMEDIATE"_s);
}

void ArchiveConnection::commit()
{
    execute(u"COMMIT"_s);
}

QSqlQuery ArchiveConnection::prepared(const QString &sql) const
{
    QSqlQuery query(m_db);
    ArchiveHeartbeat::beat();
    const bool ready = query.prepare(sql);
    ArchiveHeartbeat::beat();
    if (!ready)
        fail(u"подготовка запроса"_s, query.lastError());
    return query;
}

QSqlQuery ArchiveConnection::rows(const QString &sql, const QVariantList &bound) const
{
    if (!bound.isEmpty()) {
        QSqlQuery query = prepared(sql);
        query.setForwardOnly(true);
        for (const QVariant &value : bound)
            query.addBindValue(value);
        execute(query);
        return query;
    }
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    execute(query, sql);
    return query;
}

void ArchiveConnection::execute(QSqlQuery &query) const
{
    ArchiveHeartbeat::beat();
    const bool done = query.exec();
    ArchiveHeartbeat::beat();
    if (!done)
        fail(u"запрос"_s, query.lastError());
}

void ArchiveConnection::execute(const QString &sql) const
{
    QSqlQuery query(m_db);
    execute(query, sql);
}

void ArchiveConnection::execute(QSqlQuery &query, const QString &sql) const
{
    ArchiveHeartbeat::beat();
    const bool done = query.exec(sql);
    ArchiveHeartbeat::beat();
    if (!done)
        fail(u"запрос"_s, query.lastError());
}

void ArchiveConnection::fail(const QString &what, const QSqlError &error) const
{
    // A query that failed without a word of its own: Qt gives none when the connection has
    // closed (a server that went away), else the connection may have one.
    if (error.type() == QSqlError::NoError && !m_db.isOpen())
        fail(what, u"соединение с базой данных закрыто: %1"_s.arg(ErrorText(m_db.lastError())));
    const QSqlError reason = error.type() == QSqlError::NoError ? m_db.lastError() : error;
    abandonTransaction();
    if (IsWriteRefusal(reason))
        throw ArchiveError(
            u"Архив %1: нет права записи в архив. %2"_s.arg(m_address.text(), ErrorText(reason)));
    fail(what, ErrorText(reason));
}

void ArchiveConnection::fail(const QString &what, const QString &detail) const
{
    abandonTransaction();
    throw ArchiveError(u"Ошибка архива %1 (%2): %3"_s.arg(m_address.text(), what, detail));
}

QVariant ArchiveConnection::text(const QString &text)
{
    if (text.contains(QChar(u'\0')))
        throw ArchiveError(u"Текст с нулевым символом не может быть сохранён в архиве."_s);
    return text.isNull() ? u""_s : text;
}

QString ArchiveConnection::timeText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString ArchiveConnection::nowValue() const
{
    return isPostgres() ? u"to_char(clock_timestamp() AT TIME ZONE 'UTC', "
                          "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')"_s
                        : u"?"_s;
}
