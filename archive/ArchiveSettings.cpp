#include "ArchiveSettings.h"

#include "ArchiveError.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace
{

// The program's own settings, also when the dump tool, which has another name, reads them.
QSettings ProgramSettings()
{
    // In the default format, which is the system's own (the registry on Windows) unless a test
    // suite points it at a folder of its own.
    return QSettings(QSettings::defaultFormat(), QSettings::UserScope, u"Ostrevik"_s,
                     u"Ostrevik"_s);
}

const QString kAddressKey = u"archive/address"_s;
const QString kOfficeKey = u"archive/office"_s;

std::optional<ArchiveAddress> Named(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return ArchiveAddress::parse(text);
}

bool IsServer(const std::optional<ArchiveAddress> &address)
{
    return address && address->engine() == ArchiveAddress::Engine::PostgreSQL;
}

// A text that is refused is taken for what it was meant as: a scheme of its own is a server.
bool IsServerText(const QString &text)
{
    try {
        return IsServer(Named(text));
    } catch (const ArchiveError &) {
        return text.contains(u"://"_s) && !text.trimmed().startsWith(u"sqlite:"_s);
    }
}

// Before there was an office, the one archive address saved could name the shared server: that
// server is the office now, and the local archive the user's own file. A text that is no
// address stays where it is, to be refused where it is used as before.
void MoveSavedServerToOffice()
{
    QSettings settings = ProgramSettings();
    const QString saved = settings.value(kAddressKey).toString();
    std::optional<ArchiveAddress> address;
    try {
        address = Named(saved);
    } catch (const ArchiveError &) {
        return;
    }
    if (!IsServer(address))
        return;
    // An office chosen since in a program that knows it stays the office.
    if (settings.value(kOfficeKey).toString().trimmed().isEmpty())
        settings.setValue(kOfficeKey, saved.trimmed());
    settings.remove(kAddressKey);
}

void Store(const QString &key, const QString &text)
{
    QSettings settings = ProgramSettings();
    if (text.trimmed().isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, text.trimmed());
}

} // namespace

QString ArchiveSettings::savedAddress()
{
    MoveSavedServerToOffice();
    return ProgramSettings().value(kAddressKey).toString();
}

QString ArchiveSettings::savedOfficeAddress()
{
    MoveSavedServerToOffice();
    return ProgramSettings().value(kOfficeKey).toString();
}

void ArchiveSettings::saveAddress(const QString &text)
{
    const std::optional<ArchiveAddress> address = Named(text);
    if (!address) {
        Store(kAddressKey, {});
        Store(kOfficeKey, {});
    } else {
        Store(IsServer(address) ? kOfficeKey : kAddressKey, text);
    }
}

void ArchiveSettings::saveOfficeAddress(const QString &text)
{
    Store(kOfficeKey, text);
}

QString ArchiveSettings::environmentAddress()
{
    return qEnvironmentVariable("OSTREVIK_ARCHIVE");
}

QString ArchiveSettings::environmentOffice()
{
    return qEnvironmentVariable("OSTREVIK_OFFICE");
}

ArchiveAddress ArchiveSettings::localAddress()
{
    for (const QString &text : {environmentAddress(), savedAddress()}) {
        const std::optional<ArchiveAddress> address = Named(text);
        if (address && !IsServer(address))
            return *address;
    }
    return ArchiveAddress::local();
}

std::optional<ArchiveAddress> ArchiveSettings::officeAddress()
{
    if (const std::optional<ArchiveAddress> office = Named(environmentOffice())) {
        if (!IsServer(office))
            throw ArchiveError(
                u"OSTREVIK_OFFICE: архив офиса — база PostgreSQL, а не файл (%1)."_s.arg(
                    office->text()));
        return office;
    }
    if (const std::optional<ArchiveAddress> archive = Named(environmentAddress());
        IsServer(archive))
        return archive;
    return Named(savedOfficeAddress());
}

bool ArchiveSettings::hasOffice()
{
    return !environmentOffice().trimmed().isEmpty() || IsServerText(environmentAddress()) ||
           !savedOfficeAddress().trimmed().isEmpty();
}

QString ArchiveSettings::givenAddress()
{
    for (const QString &office :
         {environmentOffice(),
          IsServerText(environmentAddress()) ? environmentAddress() : QString(),
          savedOfficeAddress()}) {
        if (!office.trimmed().isEmpty())
            return office.trimmed();
    }
    const QString environment = environmentAddress();
    return (environment.trimmed().isEmpty() ? savedAddress() : environment).trimmed();
}

QString ArchiveSettings::variableOf(ArchiveAddress::Engine engine)
{
    if (engine == ArchiveAddress::Engine::PostgreSQL) {
        if (!environmentOffice().trimmed().isEmpty())
            return u"OSTREVIK_OFFICE"_s;
        return IsServerText(environmentAddress()) ? u"OSTREVIK_ARCHIVE"_s : QString();
    }
    const QString environment = environmentAddress();
    return !environment.trimmed().isEmpty() && !IsServerText(environment) ? u"OSTREVIK_ARCHIVE"_s
                                                                          : QString();
}
