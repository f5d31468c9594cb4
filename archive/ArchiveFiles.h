#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class KeyArchive;

// What an import of key files came to.
struct ImportCounts {
    int added = 0;
    int known = 0;
    QStringList refused; // files that cannot be opened or are not key images
};

// The .512 files of a folder and its subfolders, in the order of their paths.
QStringList KeyFilesIn(const QString &folder);

// Adds each file that opens as a key image, one transaction each. `progress` hears of every
// file done (1 to the number of files) and may stop the import by returning false.
// Throws ArchiveError when the archive fails; what was added until then stays.
ImportCounts ImportKeyFiles(KeyArchive &archive, const QStringList &files,
                            const std::function<bool(int done)> &progress = {});

// Writes an archived readout as a .512 file, its bytes exactly as archived. Throws
// ArchiveError for an unknown hash and std::runtime_error when the file cannot be written.
void ExportReadout(const KeyArchive &archive, const QString &hash, const QString &path);
