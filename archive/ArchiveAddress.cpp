/*
 * Turns the text of an archive address into its parts and back. parse() settles the SQLite forms
 * first, then cuts a PostgreSQL address from the outside in: parameters, database, user, port,
 * host. Separators are looked for in the raw text and each part is percent-decoded only after it
 * is cut out, so an encoded separator does not split anything. A text that breaks a rule leaves
 * through Refuse(), which masks it before it enters the exception.
 */
#include "ArchiveAddress.h"

#include "ArchiveError.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace
{

// Undoes percent-encoding only: "%2F" becomes "/", while "+" stays a plus and is not read as a
// space.
QString Decoded(QStringView part)
{
    return QUrl::fromPercentEncoding(part.toUtf8());
}

// The address as the message shows it: a password written into it never reaches a message,
// a log or the screen.
QString Masked(const QString &text)
{
    QString masked = text;
    const qsizetype scheme = masked.indexOf(u"://"_s);
    if (scheme >= 0) {
        const qsizetype start = scheme + 3;
        qsizetype end = masked.indexOf(u'/', start);
        if (end < 0)
            end = masked.size();
        const qsizetype at = masked.lastIndexOf(u'@', end - 1);
        const qsizetype colon = masked.indexOf(u':', start);
        if (at >= start && colon >= 0 && colon < at)
            masked.replace(colon + 1, at - colon - 1, u"***"_s);
    }
    static const QRegularExpression password(u"(password=)[^&#]*"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    masked.replace(password, u"\\1***"_s);
    // Also a parameter whose name is percent-encoded, as the address reads it.
    static const QRegularExpression parameter(u"[?&]([^=&#]*)=([^&#]*)"_s);
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch match = parameter.match(masked, from);
        if (!match.hasMatch())
            return masked;
        // The search goes on behind the match, which lets the loop end. After a replacement the
        // old end no longer fits the changed text, so the position is counted anew from the three
        // asterisks. "p%61ssword" is found here because it decodes to "password".
        from = match.capturedEnd();
        if (Decoded(match.capturedView(1)).compare(u"password"_s, Qt::CaseInsensitive) == 0) {
            masked.replace(match.capturedStart(2), match.capturedLength(2), u"***"_s);
            from = match.capturedStart(2) + 3;
        }
    }
}

[[noreturn]] void Refuse(const QString &text, const QString &why)
{
    // Both values go in through one arg() call: with two chained calls, a "%2" inside the address
    // would itself be taken for a placeholder.
    throw ArchiveError(u"«%1» не является адресом архива: %2."_s.arg(Masked(text), why));
}

// "~" and "~/..." are the user's home folder, as a shell would have it.
QString ExpandedPath(const QString &path)
{
    if (path == u"~"_s)
        return QDir::homePath();
    // mid(1) drops only the tilde and keeps the slash. A form such as "~name/file" is not expanded
    // and stays a plain path.
    if (path.startsWith(u"~/"_s))
        return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

ArchiveAddress ArchiveAddress::local()
{
    // The program's application-data folder, also for the dump tool, which has another name.
    const QDir data(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return sqliteFile(data.filePath(u"Ostrevik/Ostrevik/archive.sqlite"_s));
}

ArchiveAddress ArchiveAddress::sqliteFile(const QString &path)
{
    ArchiveAddress address;
    address.m_engine = Engine::SQLite;
    address.m_path = path;
    return address;
}

ArchiveAddress ArchiveAddress::parse(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return local();
    // The "sqlite:" prefix is tested first, so a path behind it may contain "://" and still be a
    // file. Without the prefix, "://" marks the text as a server address.
    if (text.startsWith(u"sqlite:"_s) || !text.contains(u"://"_s)) {
        // A path without a scheme is a SQLite file too.
        const QString path = text.startsWith(u"sqlite:"_s) ? text.mid(7) : text;
        if (path.isEmpty())
            Refuse(text, u"после «sqlite:» нужен путь к файлу"_s);
        // SQLite, as Qt opens it, reads a name beginning with "file:" as a URI with options
        // of its own, and would open something else than the file that was looked at.
        if (path.startsWith(u"file:"_s, Qt::CaseInsensitive))
            Refuse(text, u"адрес в форме «file:» не поддерживается: нужен путь к файлу"_s);
        if (path.contains(u'?'))
            Refuse(text, u"параметры после «?» у файла архива не поддерживаются"_s);
        return sqliteFile(ExpandedPath(path));
    }
    QStringView rest;
    for (const QString &scheme : {u"postgresql://"_s, u"postgres://"_s}) {
        if (text.startsWith(scheme))
            rest = QStringView(text).mid(scheme.size());
    }
    // A null view means that neither scheme matched.
    if (rest.isNull())
        Refuse(text, u"ожидается postgresql://пользователь@сервер:порт/база или sqlite:файл"_s);
    if (rest.contains(u'#'))
        Refuse(text, u"часть адреса после «#» не поддерживается"_s);
    ArchiveAddress address;
    // The parameters come off before the slash is looked for, since the path in sslrootcert may
    // contain slashes of its own.
    const qsizetype question = rest.indexOf(u'?');
    if (question >= 0) {
        address.takeParameters(text, rest.mid(question + 1));
        rest = rest.left(question);
    }
    // The first slash ends the server part. A socket folder given as host must therefore have its
    // slashes written as "%2F".
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0 || slash + 1 == rest.size())
        Refuse(text, u"не указано имя базы данных"_s);
    address.m_engine = Engine::PostgreSQL;
    address.m_database = Decoded(rest.mid(slash + 1));
    // Checked after decoding, so "a%2Fb" is refused just as "a/b" is.
    if (address.m_database.contains(u'/'))
        Refuse(text, u"имя базы данных содержит «/»"_s);
    QStringView authority = rest.left(slash);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        const QStringView user = authority.left(at);
        // Looked for before decoding: a bare colon would start a password, while a user name that
        // really contains one can be written with "%3A".
        if (user.contains(u':'))
            Refuse(text, u"пароль в адресе не хранится, его берут из ~/.pgpass или PGPASSFILE"_s);
        address.m_user = Decoded(user);
        authority = authority.mid(at + 1);
    }
    // A bracketed IPv6 host keeps its colons; the port follows the last colon otherwise.
    const qsizetype close = authority.lastIndexOf(u']');
    const qsizetype colon = authority.lastIndexOf(u':');
    // In "[::1]:5433" the bracket closes at 4 and the last colon is at 5, so 5433 is the port. In
    // "[::1]" the last colon is at 2, inside the brackets, and no port is taken.
    if (colon >= 0 && colon > close) {
        bool ok = false;
        const int port = authority.mid(colon + 1).toInt(&ok);
        // Zero is refused because m_port uses it for "none given". A colon with nothing after it
        // fails the conversion and is refused too.
        if (!ok || port <= 0 || port > 65535)
            Refuse(text, u"порт должен быть числом от 1 до 65535"_s);
        address.m_port = port;
        authority = authority.left(colon);
    }
    if (authority.startsWith(u'[') && authority.endsWith(u']'))
        authority = authority.mid(1, authority.size() - 2);
    address.m_host = Decoded(authority);
    return address;
}

void ArchiveAddress::takeParameters(const QString &text, QStringView parameters)
{
    // libpq's names of the modes; what is not among them never reaches it.
    static const QStringList modes{u"disable"_s, u"allow"_s,     u"prefer"_s,
                                   u"require"_s, u"verify-ca"_s, u"verify-full"_s};
    for (const QStringView parameter : parameters.split(u'&')) {
        const qsizetype equals = parameter.indexOf(u'=');
        // Without "=" the position is -1 and left() returns the whole piece, so a lone "sslmode"
        // is recognised by name and then refused for having no value. An empty piece, as after a
        // trailing "&", is refused as an unknown parameter.
        const QString name = Decoded(parameter.left(equals));
        const QString value = equals < 0 ? QString() : Decoded(parameter.mid(equals + 1));
        if (name == u"password"_s)
            Refuse(text, u"пароль в адресе не хранится, его берут из ~/.pgpass или PGPASSFILE"_s);
        QString *field = name == u"sslmode"_s       ? &m_sslMode
                         : name == u"sslrootcert"_s ? &m_sslRootCertificate
                                                    : nullptr;
        if (field == nullptr)
            Refuse(text,
                   u"параметр «%1» не поддерживается, возможны sslmode и sslrootcert"_s.arg(name));
        // A filled field means that the name came before. This holds because an empty value is
        // refused below and so cannot leave a field that looks unset.
        if (!field->isEmpty())
            Refuse(text, u"параметр «%1» указан дважды"_s.arg(name));
        if (value.isEmpty())
            Refuse(text, u"у параметра «%1» нет значения"_s.arg(name));
        if (field == &m_sslMode && !modes.contains(value))
            Refuse(text, u"sslmode может быть %1"_s.arg(modes.join(u", "_s)));
        // The PostgreSQL driver hands its options on with every «;» made a space.
        if (value.contains(u';'))
            Refuse(text, u"значение параметра «%1» не может содержать «;»"_s.arg(name));
        *field = field == &m_sslRootCertificate ? ExpandedPath(value) : value;
    }
}

QString ArchiveAddress::text() const
{
    // The path appears as stored, with "~" already expanded and the default file spelled out.
    if (m_engine == Engine::SQLite)
        return u"sqlite:"_s + m_path;
    QString text = u"postgresql://"_s;
    if (!m_user.isEmpty())
        text += QString::fromUtf8(QUrl::toPercentEncoding(m_user)) + u'@';
    // A colon in the host is taken as the sign of IPv6. The brackets put back here keep parse()
    // from reading the last group as a port.
    const bool ipv6 = m_host.contains(u':');
    text += ipv6 ? u'[' + m_host + u']' : QString::fromUtf8(QUrl::toPercentEncoding(m_host));
    if (m_port != 0)
        text += u':' + QString::number(m_port);
    text += u'/' + QString::fromUtf8(QUrl::toPercentEncoding(m_database));
    QStringList parameters;
    if (!m_sslMode.isEmpty())
        parameters << u"sslmode="_s + m_sslMode;
    // Slashes, colons and backslashes stay readable in the path, while "&", "#" and "%" are
    // encoded, because parse() would otherwise split, refuse or decode them.
    if (!m_sslRootCertificate.isEmpty())
        parameters << u"sslrootcert="_s +
                          QString::fromUtf8(QUrl::toPercentEncoding(m_sslRootCertificate, "/:\\"));
    return parameters.isEmpty() ? text : text + u'?' + parameters.join(u'&');
}
