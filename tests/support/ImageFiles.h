#pragma once

#include "KeyImage.h"

#include <QDir>
#include <QFile>
#include <QString>

// Writes an image as a .512 file into a test folder and gives its path.
inline QString WriteImageFile(const QDir &folder, const QString &name,
                              const ostrevik::KeyImage &image)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(reinterpret_cast<const char *>(image.bytes().data()),
               static_cast<qint64>(image.bytes().size()));
    return path;
}
