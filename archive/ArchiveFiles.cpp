#include "ArchiveFiles.h"

#include "ArchiveError.h"
#include "KeyArchive.h"

#include "FileReplacement.h"
#include "KeyImage.h"
#include "LoadedKey.h"

#include <QDirIterator>
#include <QFileInfo>

#include <filesystem>
#include <variant>

using namespace Qt::StringLiterals;

QStringList KeyFilesIn(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, {u"*.512"_s}, QDir::Files | QDir::Readable | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

ImportCounts ImportKeyFiles(KeyArchive &archive, const QStringList &files,
                            const std::function<bool(int done)> &progress)
{
    ImportCounts counts;
    int done = 0;
    for (const QString &file : files) {
        const auto loaded =
            ostrevik::LoadKeyFile(std::filesystem::path(file.toStdU16String()), ".");
        if (const auto *key = std::get_if<ostrevik::LoadedKey>(&loaded)) {
            const QString source = QFileInfo(file).absoluteFilePath();
            if (archive.add(key->image, ReadoutOrigin::File, source).isNew)
                ++counts.added;
            else
                ++counts.known;
        } else {
            counts.refused.append(file);
        }
        if (progress && !progress(++done))
            break;
    }
    return counts;
}

void ExportReadout(const KeyArchive &archive, const QString &hash, const QString &path)
{
    const std::optional<ostrevik::KeyImage> image = archive.image(hash);
    if (!image)
        throw ArchiveError(u"В архиве нет ключа %1."_s.arg(hash));
    const auto &bytes = image->bytes();
    WriteFileReplacing(std::filesystem::path(path.toStdU16String()),
                       {reinterpret_cast<const char *>(bytes.data()), bytes.size()});
}
