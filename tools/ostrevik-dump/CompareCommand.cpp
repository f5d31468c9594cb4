/*
 * Prints the comparison of two readouts as tab rows of a label and a text for each winch.
 * RunCompare asks one ReadoutSource for the earlier key and then the later one; each name is
 * resolved on its own, so a file can be compared with an archived readout. CompareReadouts works
 * on the two images, and ComparisonRows turns its result into the rows written.
 */
#include "CompareCommand.h"

#include "ArchiveAccess.h"
#include "CommandArguments.h"
#include "CommandError.h"
#include "KeyFile.h"
#include "QtCommandApplication.h"
#include "TabRow.h"

#include "LoadedKey.h"
#include "ReadoutComparison.h"

#include <filesystem>
#include <memory>

namespace ostrevik::dump
{

namespace
{

// A key file when one is there, else an archived readout by its hash prefix.
class ReadoutSource
{
public:
    explicit ReadoutSource(std::optional<std::string> address) : m_address(std::move(address)) {}

    LoadedKey key(const std::string &name)
    {
        // An existing path wins over the archive, so a file whose name equals a hash prefix hides
        // that readout.
        if (const std::filesystem::path path = CommandArguments::PathOf(name);
            std::filesystem::exists(path))
            return OpenKeyFile(path, ".");
        const ArchiveWatchdog watchdog(m_address);
        // Opened at the first name that is no file and kept for the second, so comparing two files
        // never opens the archive.
        if (!m_archive)
            m_archive = OpenArchive(m_address);
        const ArchivedReadout readout = FindReadout(*m_archive, name);
        const KeyImage image = *ArchiveStep([&] { return m_archive->image(readout.hash); });
        return LoadKey(image,
                       KeySource::archive(readout.source.toStdString(), readout.hash.toStdString(),
                                          readout.archivedAt.toString(Qt::ISODate).toStdString()),
                       ".");
    }

private:
    std::optional<std::string> m_address;
    std::unique_ptr<KeyArchive> m_archive;
};

void RunCompare(const std::vector<std::string> &arguments, std::ostream &out)
{
    const CommandArguments args(arguments, {"--archive"}, CommandArguments::Files::Any);
    if (args.files().size() != 2)
        throw CommandError::usage("нужны прошлое и новое считывания");
    // Declared before source so that it outlives the archive source may hold.
    const QtCommandApplication app(QtCommandApplication::Use::Data);
    ReadoutSource source(args.option("--archive"));
    const LoadedKey earlier = source.key(args.files()[0]);
    const LoadedKey later = source.key(args.files()[1]);
    for (const ComparisonRow &row : ComparisonRows(CompareReadouts(earlier.image, later.image)))
        WriteTabRow(out, {row.label, row.winch1, row.winch2});
}

} // namespace

DumpCommand CompareCommand()
{
    return {"compare",
            "EARLIER LATER (файлы ключей или хэши считываний в архиве) [--archive ADDRESS]",
            RunCompare};
}

} // namespace ostrevik::dump
