/*
 * Finds .512 files in a folder tree, imports them into the archive and writes archived readouts
 * back to files. KeyPathsIn() also lists folders it could not open, and ImportKeyPaths() turns
 * these, like files that hold no key, into refusals with a reason. The counts are filled in as
 * each file is done, so the caller has them even when the archive throws halfway. The QString
 * versions wrap those that work on system paths.
 */
#include "ArchiveFiles.h"

#include "ArchiveError.h"
#include "KeyArchive.h"

#include "FileReplacement.h"
#include "KeyImage.h"
#include "LoadedKey.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <variant>

using namespace Qt::StringLiterals;

namespace fs = std::filesystem;

namespace
{

// A folder that cannot be opened is put in the list in place of its contents. A folder whose own
// name ends in .512 is entered like any other and not listed as a file.
void CollectKeyPaths(const fs::path &folder, std::vector<fs::path> &paths)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        paths.push_back(folder);
        return;
    }
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) {
            paths.push_back(folder);
            return;
        }
        const fs::path &path = it->path();
        // A link to a folder is not followed: a loop of links would never end.
        if (it->is_directory(error) && !it->is_symlink(error))
            CollectKeyPaths(path, paths);
        else if (path.extension() == ".512" && !it->is_directory(error))
            paths.push_back(path);
    }
}

QString SystemReason(int code)
{
    return QString::fromLocal8Bit(std::generic_category().message(code));
}

// Why the path gives no key image to import, or nothing when it gives one.
std::optional<QString> Unreadable(const fs::path &path, std::optional<ostrevik::KeyImage> &image)
{
    std::error_code error;
    // The folder is opened once more only to learn the reason, as the walk kept none. If it opens
    // this time, the text for EACCES is given.
    if (fs::is_directory(path, error)) {
        fs::directory_iterator probe(path, error);
        return u"Папку не удается прочитать: %1"_s.arg(
            SystemReason(error ? error.value() : EACCES));
    }
    // Opening a stream need not set errno on failure, so a value left by an earlier call could
    // pass for the reason; 0 afterwards means that none is known.
    errno = 0;
    if (std::ifstream in(path, std::ios::binary); !in) {
        const int code = errno;
        return u"%1 (%2)"_s.arg(QString::fromUtf8(ostrevik::kCannotOpenMessage),
                                code != 0 ? SystemReason(code) : u"ошибка чтения"_s);
    }
    const auto loaded = ostrevik::LoadKeyFile(path, ".");
    if (const auto *failure = std::get_if<ostrevik::LoadFailure>(&loaded)) {
        const std::string_view text = ostrevik::LoadFailureText(*failure);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    image = std::get<ostrevik::LoadedKey>(loaded).image;
    return std::nullopt;
}

} // namespace

QString PathText(const fs::path &path)
{
#ifdef _WIN32
    // With "/" between the parts, as Qt writes every path.
    return QString::fromStdWString(path.generic_wstring());
#else
    // Bytes that are not UTF-8 become replacement characters, so this text may not lead back to
    // the file. The import therefore keeps the path itself for opening.
    return QString::fromUtf8(path.native());
#endif
}

std::vector<fs::path> KeyPathsIn(const fs::path &folder)
{
    std::vector<fs::path> paths;
    CollectKeyPaths(folder, paths);
    // A directory is walked in no fixed order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

QStringList KeyFilesIn(const QString &folder)
{
    QStringList files;
    for (const fs::path &path : KeyPathsIn(fs::path(folder.toStdU16String())))
        files.append(PathText(path));
    // Sorted again because paths compare part by part and texts by character: "f/a/b.512" comes
    // before "f/a-1.512" as a path but after it as a text, "-" being less than "/".
    files.sort();
    return files;
}

ImportCounts ImportKeyFiles(KeyArchive &archive, const QStringList &files,
                            const std::function<bool(int done)> &progress)
{
    std::vector<fs::path> paths;
    paths.reserve(static_cast<std::size_t>(files.size()));
    for (const QString &file : files)
        paths.emplace_back(file.toStdU16String());
    ImportCounts counts;
    ImportKeyPaths(archive, paths, counts, progress);
    return counts;
}

void ImportKeyPaths(KeyArchive &archive, const std::vector<fs::path> &files, ImportCounts &counts,
                    const std::function<bool(int done)> &progress)
{
    int done = 0;
    for (const fs::path &file : files) {
        std::optional<ostrevik::KeyImage> image;
        if (const std::optional<QString> why = Unreadable(file, image)) {
            counts.refused.append(PathText(file));
            counts.reasons.append(*why);
        } else {
            std::error_code error;
            // The archive is given the full path, which does not depend on the current folder; if
            // it cannot be formed, the path as passed is used.
            const fs::path absolute = fs::absolute(file, error);
            const KeyArchive::Added added =
                archive.add(*image, ReadoutOrigin::File, PathText(error ? file : absolute));
            if (added.isNew)
                ++counts.added;
            else
                ++counts.known;
            if (added.repaired)
                ++counts.repaired;
        }
        // Refused files count as done too. Stopping after 2 of 5 files still reaches logImport(),
        // which gets the counts of those two; an exception from the archive skips it.
        if (progress && !progress(++done))
            break;
    }
    archive.logImport(counts.added, counts.known, static_cast<int>(counts.refused.size()));
}

// An unknown hash throws before the target is touched, so a file already at `path` stays as it
// was.
void ExportReadout(const KeyArchive &archive, const QString &hash, const QString &path)
{
    const std::optional<ostrevik::KeyImage> image = archive.image(hash);
    if (!image)
        throw ArchiveError(u"В архиве нет ключа %1."_s.arg(hash));
    const auto &bytes = image->bytes();
    ostrevik::WriteFileReplacing(std::filesystem::path(path.toStdU16String()),
                                 {reinterpret_cast<const char *>(bytes.data()), bytes.size()});
}
