#include "CompareCommand.h"

#include "ArchiveAccess.h"
#include "CommandArguments.h"
#include "CommandError.h"
#include "QtCommandApplication.h"
#include "TabRow.h"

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

    KeyImage image(const std::string &name)
    {
        const std::filesystem::path path = CommandArguments::PathOf(name);
        if (std::filesystem::exists(path)) {
            std::optional<KeyImage> image = ReadImageFile(path);
            if (!image)
                throw CommandError(CommandError::kFileFailure, "Файл не удается открыть !");
            if (!CheckImage(*image))
                throw CommandError(CommandError::kFileFailure, "Файл не верный !");
            return *image;
        }
        if (!m_archive)
            m_archive = OpenArchive(m_address);
        const ArchivedReadout readout = FindReadout(*m_archive, name);
        return *ArchiveStep([&] { return m_archive->image(readout.hash); });
    }

private:
    std::optional<std::string> m_address;
    std::unique_ptr<KeyArchive> m_archive;
};

void RunCompare(const std::vector<std::string> &arguments, std::ostream &out)
{
    const CommandArguments args(arguments, {"--archive"}, CommandArguments::Files::Any);
    if (args.files().size() != 2)
        throw CommandError::usage("the earlier and the later readout are needed");
    const QtCommandApplication app(QtCommandApplication::Use::Data);
    ReadoutSource source(args.option("--archive"));
    const KeyImage earlier = source.image(args.files()[0]);
    const KeyImage later = source.image(args.files()[1]);
    for (const ComparisonRow &row : ComparisonRows(CompareReadouts(earlier, later)))
        WriteTabRow(out, {row.label, row.winch1, row.winch2});
}

} // namespace

DumpCommand CompareCommand()
{
    return {"compare", "EARLIER LATER (key files or archived hashes) [--archive ADDRESS]",
            RunCompare};
}

} // namespace ostrevik::dump
