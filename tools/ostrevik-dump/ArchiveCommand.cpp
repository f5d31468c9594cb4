#include "ArchiveCommand.h"

#include "ArchiveAccess.h"
#include "CommandArguments.h"
#include "CommandError.h"
#include "QtCommandApplication.h"
#include "TabRow.h"

#include "ArchiveFiles.h"

#include "HeaderText.h"
#include "LoadedKey.h"

#include <QFileInfo>

#include <iostream>

namespace ostrevik::dump
{

namespace
{

std::string Utf8(const QString &text)
{
    return text.toStdString();
}

void WriteReadoutRow(std::ostream &out, const ArchivedReadout &r)
{
    WriteTabRow(out, {Utf8(r.hash), std::to_string(r.limiterId), InstallDateText(r.installDate),
                      Utf8(r.readingTime), std::to_string(r.blockCount),
                      MinutesAsHoursText(r.motorMinutes), Utf8(r.archivedAt.toString(Qt::ISODate)),
                      r.origin == ReadoutOrigin::Device ? "device" : "file", Utf8(r.source)});
}

void Import(KeyArchive &archive, const CommandArguments &args, std::ostream &out)
{
    if (args.files().empty())
        throw CommandError::usage("no folder given");
    QStringList files;
    for (const std::string &argument : args.files()) {
        const QString path = QString::fromStdString(argument);
        const QFileInfo info(path);
        if (info.isDir())
            files += KeyFilesIn(path);
        else if (info.exists())
            files.append(path);
        else
            throw CommandError(CommandError::kFileFailure, argument + ": no such folder");
    }
    const ImportCounts counts = ArchiveStep([&] { return ImportKeyFiles(archive, files); });
    for (const QString &refused : counts.refused)
        std::cerr << Utf8(refused) << ": " << kNotAKeyMessage << '\n';
    WriteTabRow(out, {"new", std::to_string(counts.added)});
    WriteTabRow(out, {"known", std::to_string(counts.known)});
    WriteTabRow(out, {"refused", std::to_string(counts.refused.size())});
    if (!counts.refused.isEmpty())
        throw CommandError(CommandError::kFileFailure,
                           std::to_string(counts.refused.size()) + " files were not key images");
}

void List(KeyArchive &archive, const CommandArguments &args, std::ostream &out)
{
    if (!args.files().empty())
        throw CommandError::usage("list takes no file");
    const std::optional<int> crane = args.intOption("--crane");
    for (const ArchivedCrane &c : ArchiveStep([&] { return archive.cranes(); })) {
        if (!crane) {
            WriteTabRow(out,
                        {std::to_string(c.limiterId), InstallDateText(c.installDate),
                         Utf8(c.details.name), Utf8(c.details.site), std::to_string(c.readoutCount),
                         MinutesAsHoursText(c.lastMotorMinutes), Utf8(c.lastReadingTime)});
        } else if (c.limiterId == *crane) {
            for (const ArchivedReadout &r :
                 ArchiveStep([&] { return archive.readouts(c.limiterId, c.installDate); }))
                WriteReadoutRow(out, r);
        }
    }
}

std::string SingleHash(const CommandArguments &args)
{
    if (args.files().size() != 1)
        throw CommandError::usage("one readout hash is needed");
    return args.files().front();
}

void Show(KeyArchive &archive, const CommandArguments &args, std::ostream &out)
{
    const ArchivedReadout r = FindReadout(archive, SingleHash(args));
    WriteTabRow(out, {"hash", Utf8(r.hash)});
    WriteTabRow(out, {"limiter", std::to_string(r.limiterId)});
    WriteTabRow(out, {"installed", InstallDateText(r.installDate)});
    WriteTabRow(out, {"read out", Utf8(r.readingTime)});
    WriteTabRow(out, {"blocks", std::to_string(r.blockCount)});
    WriteTabRow(out, {"motor hours", MinutesAsHoursText(r.motorMinutes)});
    WriteTabRow(out, {"last overload", MinutesAsHoursText(r.overloadMinutes)});
    WriteTabRow(out, {"cycles", std::to_string(r.cycles[0]), std::to_string(r.cycles[1])});
    WriteTabRow(out, {"archived", Utf8(r.archivedAt.toString(Qt::ISODate))});
    WriteTabRow(out,
                {"from", r.origin == ReadoutOrigin::Device ? "device" : "file", Utf8(r.source)});
}

void Export(KeyArchive &archive, const CommandArguments &args, std::ostream &)
{
    const std::optional<std::string> target = args.option("--out");
    if (!target)
        throw CommandError::usage("export needs --out FILE");
    const ArchivedReadout r = FindReadout(archive, SingleHash(args));
    try {
        ExportReadout(archive, r.hash, QString::fromStdString(*target));
    } catch (const std::runtime_error &) {
        throw CommandError(CommandError::kFileFailure, "Не удается создать файл !");
    }
}

void RunArchive(const std::vector<std::string> &arguments, std::ostream &out)
{
    if (arguments.empty() || arguments.front().starts_with("--"))
        throw CommandError::usage("import, list, show or export is needed");
    using Action = void (*)(KeyArchive &, const CommandArguments &, std::ostream &);
    static const std::pair<std::string_view, Action> kActions[] = {
        {"import", &Import}, {"list", &List}, {"show", &Show}, {"export", &Export}};
    const std::string &verb = arguments.front();
    Action action = nullptr;
    for (const auto &[name, run] : kActions) {
        if (name == verb)
            action = run;
    }
    if (action == nullptr)
        throw CommandError::usage("unknown archive command " + verb);
    const CommandArguments args({arguments.begin() + 1, arguments.end()},
                                {"--archive", "--crane", "--out"}, CommandArguments::Files::Any);
    const QtCommandApplication app;
    const std::unique_ptr<KeyArchive> archive = OpenArchive(args.option("--archive"));
    action(*archive, args, out);
}

} // namespace

DumpCommand ArchiveCommand()
{
    return {"archive",
            "import DIR...|list [--crane ID]|show HASH|export HASH --out FILE [--archive ADDRESS]",
            RunArchive};
}

} // namespace ostrevik::dump
