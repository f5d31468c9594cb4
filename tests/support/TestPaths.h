#pragma once

#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

// Qt's test mode for the standard folders, with the settings and the home folder in `folder`:
// the test mode keeps the user's own archive file under the home folder, and a suite running
// beside another must not meet its archive or its settings there.
inline void UseTestPaths(const QTemporaryDir &folder)
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
    qputenv("HOME", folder.filePath(QStringLiteral("home")).toUtf8());
}
