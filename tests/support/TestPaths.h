#pragma once

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

// Qt's test mode for the standard folders, with the settings and the home folder in `folder`:
// the test mode keeps the user's own archive file under the home folder, and a suite running
// beside another must not meet its archive or its settings there. On Windows the settings
// would be the registry's, one for every suite: there they go to a file in `folder` too.
inline void UseTestPaths(const QTemporaryDir &folder)
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
    qputenv("HOME", folder.filePath(QStringLiteral("home")).toUtf8());
#ifdef Q_OS_WIN
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       folder.filePath(QStringLiteral("config")));
#endif
}
