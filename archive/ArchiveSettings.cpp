/*
 * Reads and writes one stored key through QSettings and picks the address to parse: an environment
 * variable that is not blank wins, otherwise the saved text, which is empty when nothing was
 * stored.
 */
#include "ArchiveSettings.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace
{

// The program's own settings, also when the dump tool, which has another name, reads them.
QSettings ProgramSettings()
{
    return QSettings(u"Ostrevik"_s, u"Ostrevik"_s);
}

const QString kAddressKey = u"archive/address"_s;

} // namespace

QString ArchiveSettings::savedAddress()
{
    return ProgramSettings().value(kAddressKey).toString();
}

void ArchiveSettings::saveAddress(const QString &text)
{
    QSettings settings = ProgramSettings();
    // Blank text removes the key, so savedAddress returns an empty text again.
    if (text.trimmed().isEmpty())
        settings.remove(kAddressKey);
    else
        settings.setValue(kAddressKey, text.trimmed());
}

QString ArchiveSettings::environmentAddress()
{
    return qEnvironmentVariable("OSTREVIK_ARCHIVE");
}

ArchiveAddress ArchiveSettings::addressInUse()
{
    const QString environment = environmentAddress();
    return ArchiveAddress::parse(environment.trimmed().isEmpty() ? savedAddress() : environment);
}
