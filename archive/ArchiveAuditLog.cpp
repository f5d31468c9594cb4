#include "ArchiveAuditLog.h"

#include "ArchiveConnection.h"

#include <QSqlQuery>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace
{

QString OsUser()
{
#ifdef Q_OS_UNIX
    if (const passwd *entry = ::getpwuid(::geteuid()); entry != nullptr)
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    const QString user = qEnvironmentVariable("USERNAME");
    return user.isEmpty() ? qEnvironmentVariable("USER") : user;
}

} // namespace

ArchiveAuditLog::ArchiveAuditLog(ArchiveConnection &db) : m_db(db) {}

void ArchiveAuditLog::audit(const QString &action, std::uint16_t limiterId,
                            std::uint16_t installDate, const QString &hash, const QString &details)
{
    QSqlQuery insert =
        m_db.prepared(u"INSERT INTO audit_log (at, action, os_user, host, limiter_id, "
                      "install_date, sha256, details) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s);
    insert.addBindValue(ArchiveConnection::timeText(QDateTime::currentDateTimeUtc()));
    insert.addBindValue(action);
    insert.addBindValue(ArchiveConnection::text(OsUser()));
    insert.addBindValue(ArchiveConnection::text(QSysInfo::machineHostName()));
    insert.addBindValue(int{limiterId});
    insert.addBindValue(int{installDate});
    insert.addBindValue(ArchiveConnection::text(hash));
    insert.addBindValue(ArchiveConnection::text(details));
    m_db.execute(insert);
}

void ArchiveAuditLog::logImport(int added, int known, int refused)
{
    m_db.inTransaction([&] {
        audit(u"import"_s, 0, 0, QString(),
              u"новых %1, уже были %2, не приняты %3"_s.arg(added).arg(known).arg(refused));
    });
}

std::vector<AuditEntry> ArchiveAuditLog::entries() const
{
    QSqlQuery query = m_db.prepared(u"SELECT at, action, os_user, host, limiter_id, install_date, "
                                    "sha256, details FROM audit_log ORDER BY id"_s);
    m_db.execute(query);
    std::vector<AuditEntry> entries;
    while (query.next()) {
        AuditEntry e;
        e.at = QDateTime::fromString(query.value(0).toString(), Qt::ISODateWithMs);
        e.action = query.value(1).toString();
        e.user = query.value(2).toString();
        e.host = query.value(3).toString();
        e.limiterId = static_cast<std::uint16_t>(query.value(4).toUInt());
        e.installDate = static_cast<std::uint16_t>(query.value(5).toUInt());
        e.hash = query.value(6).toString();
        e.details = query.value(7).toString();
        entries.push_back(std::move(e));
    }
    return entries;
}
