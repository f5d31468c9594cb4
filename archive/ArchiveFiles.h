#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <vector>

class KeyArchive;

// What an import of key files came to.
struct ImportCounts {
    int added = 0;
    int known = 0;
    QStringList refused; // files and folders that cannot be read, and files that are not keys
    QStringList reasons; // why, one for each of refused in its order
    int repaired = 0;    // of the known: readouts whose damaged stored image the file mended
};

// The .512 files of a folder and its subfolders, in the order of their paths.
QStringList KeyFilesIn(const QString &folder);
// The same with the names as the system has them (on Linux any bytes, also those that are not
// UTF-8); a folder or file that cannot be read is listed too, for the import to refuse with
// its reason rather than pass over in silence.
std::vector<std::filesystem::path> KeyPathsIn(const std::filesystem::path &folder);

// A path as messages and the archive show it.
QString PathText(const std::filesystem::path &path);

// Adds each file that opens as a key image, one transaction each. `progress` hears of every
// file done (1 to the number of files) and may stop the import by returning false.
// Throws ArchiveError when the archive fails; what was added until then stays.
ImportCounts ImportKeyFiles(KeyArchive &archive, const QStringList &files,
                            const std::function<bool(int done)> &progress = {});
// The same into `counts`, which holds what was done so far when the archive fails.
void ImportKeyPaths(KeyArchive &archive, const std::vector<std::filesystem::path> &files,
                    ImportCounts &counts, const std::function<bool(int done)> &progress = {});

// Writes an archived readout as a .512 file, its bytes exactly as archived. Throws
// ArchiveError for an unknown hash or a damaged readout and std::runtime_error when the file
// cannot be written.
void ExportReadout(const KeyArchive &archive, const QString &hash, const QString &path);
