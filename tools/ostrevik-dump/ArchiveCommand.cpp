#include "ArchiveCommand.h"

#include "ArchiveAccess.h"
#include "CommandArguments.h"
#include "CommandError.h"
#include "FleetCommand.h"
#include "LifeCommand.h"
#include "QtCommandApplication.h"
#include "TabRow.h"

#include "ArchiveFiles.h"
#include "ArchiveWatch.h"
#include "OfficeDelivery.h"

#include "CraneIdentity.h"
#include "DesignClassification.h"

#include "HeaderText.h"
#include "LoadedKey.h"

#include <QEventLoop>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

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
    namespace fs = std::filesystem;
    if (args.files().empty())
        throw CommandError::usage("не задана папка");
    std::vector<fs::path> files;
    for (const std::string &argument : args.files()) {
        const fs::path path = CommandArguments::PathOf(argument);
        std::error_code error;
        if (fs::is_directory(path, error)) {
            const std::vector<fs::path> found = KeyPathsIn(path);
            files.insert(files.end(), found.begin(), found.end());
        } else if (fs::exists(path, error)) {
            files.push_back(path);
        } else {
            throw CommandError(CommandError::kFileFailure, argument + ": no such folder");
        }
    }
    ImportCounts counts;
    std::optional<CommandError> failure;
    try {
        ImportKeyPaths(archive, files, counts);
    } catch (const ArchiveError &error) {
        failure.emplace(CommandError::kFileFailure, error.what());
    }
    for (qsizetype i = 0; i < counts.refused.size(); ++i)
        std::cerr << EscapeText(Utf8(counts.refused[i])) << ": "
                  << EscapeText(Utf8(counts.reasons[i])) << '\n';
    // What was done before a failure is told too: those readouts are in the archive.
    WriteTabRow(out, {"new", std::to_string(counts.added)});
    WriteTabRow(out, {"known", std::to_string(counts.known)});
    WriteTabRow(out, {"refused", std::to_string(counts.refused.size())});
    if (counts.repaired > 0)
        WriteTabRow(out, {"repaired", std::to_string(counts.repaired)});
    if (failure)
        throw *failure;
    if (!counts.refused.isEmpty())
        throw CommandError(CommandError::kFileFailure,
                           std::to_string(counts.refused.size()) + " files were not imported");
}

void List(KeyArchive &archive, const CommandArguments &args, std::ostream &out)
{
    if (!args.files().empty())
        throw CommandError::usage("list не принимает файлов");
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
        throw CommandError::usage("нужен хэш одного считывания");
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
    // What was printed is the row; the image it must agree with is read to tell if it does not.
    try {
        archive.image(r.hash);
    } catch (const ArchiveError &error) {
        throw CommandError(CommandError::kFileFailure, error.what());
    }
}

void Export(KeyArchive &archive, const CommandArguments &args, std::ostream &)
{
    const std::optional<std::filesystem::path> target = args.pathOption("--out");
    if (!target)
        throw CommandError::usage("export нужен --out FILE");
    const ArchivedReadout r = FindReadout(archive, SingleHash(args));
    try {
        ExportReadout(archive, r.hash, PathText(*target));
    } catch (const ArchiveError &error) {
        // A damaged readout, told as the archive tells it; no file is written.
        throw CommandError(CommandError::kFileFailure, error.what());
    } catch (const std::runtime_error &) {
        throw CommandError(CommandError::kFileFailure, "Не удается создать файл !");
    }
}

void Verify(KeyArchive &archive, const CommandArguments &args, std::ostream &out)
{
    if (!args.files().empty())
        throw CommandError::usage("verify не принимает файлов");
    int checked = 0;
    const std::vector<DamagedReadout> damaged = ArchiveStep([&] {
        return archive.verify([&](int done, int) {
            checked = done;
            return true;
        });
    });
    for (const DamagedReadout &d : damaged) {
        WriteTabRow(out, {"damaged", Utf8(d.readout.hash), std::to_string(d.readout.limiterId),
                          InstallDateText(d.readout.installDate), Utf8(d.readout.readingTime),
                          Utf8(d.readout.source), Utf8(d.why)});
    }
    WriteTabRow(out, {"checked", std::to_string(checked)});
    WriteTabRow(out, {"whole", std::to_string(checked - static_cast<int>(damaged.size()))});
    const AuditCheck log = ArchiveStep([&] { return archive.checkAuditLog(); });
    for (const QString &problem : log.problems)
        WriteTabRow(out, {"log-damaged", Utf8(problem)});
    WriteTabRow(out, {"log", std::to_string(log.head.count), Utf8(log.head.hash)});
    if (!damaged.empty() || !log.problems.empty())
        throw CommandError(CommandError::kFileFailure,
                           "Повреждённых считываний: " + std::to_string(damaged.size()) +
                               ", нарушений журнала: " + std::to_string(log.problems.size()));
}

void Remove(KeyArchive &archive, const CommandArguments &args, std::ostream &)
{
    const ArchivedReadout r = FindReadout(archive, SingleHash(args));
    ArchiveStep([&] { return archive.remove(r.hash); });
}

void LogHead(KeyArchive &archive, const CommandArguments &args, std::ostream &out)
{
    if (!args.files().empty())
        throw CommandError::usage("log не принимает файлов");
    const AuditHead head = ArchiveStep([&] { return archive.auditHead(); });
    WriteTabRow(out, {"head", std::to_string(head.count), Utf8(head.hash)});
}

void Log(KeyArchive &archive, const CommandArguments &args, std::ostream &out)
{
    if (!args.files().empty())
        throw CommandError::usage("log не принимает файлов");
    for (const AuditEntry &e : ArchiveStep([&] { return archive.auditLog(); })) {
        const bool crane = e.limiterId != 0 || e.installDate != 0;
        WriteTabRow(out,
                    {Utf8(e.at.toString(Qt::ISODate)), Utf8(e.action), Utf8(e.user), Utf8(e.host),
                     crane ? std::to_string(e.limiterId) : "",
                     crane ? InstallDateText(e.installDate) : "", Utf8(e.hash), Utf8(e.details)});
    }
}

// A whole number of an option, from `least` on.
std::optional<qint64> NumberOption(const CommandArguments &args, std::string_view name,
                                   qint64 least)
{
    const std::optional<std::string> text = args.option(name);
    if (!text)
        return std::nullopt;
    bool read = false;
    const qint64 number = QString::fromStdString(*text).toLongLong(&read);
    if (!read || number < least)
        throw CommandError::usage(std::string(name) + " нужно целое число от " +
                                  std::to_string(least));
    return number;
}

// Each change of the archive as it commits, a line each as `log` writes its fields: the audit
// entry's id, the action, the crane and the readout's hash; ends after --count changes.
void Watch(KeyArchive &archive, const CommandArguments &args, std::ostream &out)
{
    if (!args.files().empty())
        throw CommandError::usage("watch не принимает файлов");
    const std::optional<qint64> count = NumberOption(args, "--count", 1);
    const std::optional<qint64> after = NumberOption(args, "--after", 0);
    if (!ArchiveWatch::canWatch(archive.address()))
        throw CommandError(CommandError::kFileFailure,
                           "Архив " + Utf8(archive.address().text()) +
                               " — файл SQLite: он не объявляет своих изменений, следить за "
                               "ними можно только в архиве PostgreSQL");
    ArchiveWatch watch;
    QEventLoop loop;
    qint64 told = 0;
    QObject::connect(&watch, &ArchiveWatch::changed, &loop, [&](const ArchiveChange &change) {
        // Those read from the log come all at once, before the loop has ended.
        if (count && told >= *count)
            return;
        const bool crane = change.concernsCrane();
        WriteTabRow(out, {std::to_string(change.id), Utf8(change.action),
                          crane ? std::to_string(change.limiterId) : "",
                          crane ? InstallDateText(change.installDate) : "", Utf8(change.hash)});
        out.flush();
        if (count && ++told >= *count)
            loop.quit();
    });
    QObject::connect(
        &watch, &ArchiveWatch::listeningChanged, &loop, [](bool on, const QString &reason) {
            if (!on)
                std::cerr << EscapeText(Utf8(u"нет связи с архивом: "_s + reason)) << '\n';
        });
    watch.watch(archive.address(), after);
    loop.exec();
}

// "2019-04" as list shows it, or the limiter's own four digits "1904".
std::uint16_t InstallDateArgument(const std::string &text)
{
    const auto number = [&](std::string_view digits) {
        int value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                throw CommandError::usage("дата установки " + text + " не в виде YYYY-MM");
            value = value * 10 + (c - '0');
        }
        return value;
    };
    if (text.size() == 7 && text.starts_with("20") && text[4] == '-')
        return static_cast<std::uint16_t>(number(text.substr(2, 2)) * 100 +
                                          number(text.substr(5, 2)));
    if (text.size() == 4)
        return static_cast<std::uint16_t>(number(text));
    throw CommandError::usage("дата установки " + text + " не в виде YYYY-MM");
}

// The crane a command names by LIMITER-ID and INSTALLATION-DATE.
CraneIdentity CraneArgument(const CommandArguments &args, const std::string &command)
{
    if (args.files().size() != 2)
        throw CommandError::usage(command + " нужны LIMITER-ID и INSTALLATION-DATE");
    const std::string &limiter = args.files()[0];
    const bool digits = !limiter.empty() && limiter.size() <= 5 &&
                        limiter.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stoi(limiter) > 65535)
        throw CommandError::usage("номер ограничителя " + limiter + " не число от 0 до 65535");
    return {static_cast<std::uint16_t>(std::stoi(limiter)), InstallDateArgument(args.files()[1])};
}

void RemoveCrane(KeyArchive &archive, const CommandArguments &args, std::ostream &)
{
    const CraneIdentity crane = CraneArgument(args, "remove-crane");
    const bool removed =
        ArchiveStep([&] { return archive.removeCrane(crane.limiterId, crane.installDate); });
    if (!removed)
        throw CommandError(CommandError::kFileFailure,
                           "Крана " + std::to_string(crane.limiterId) + " " +
                               InstallDateText(crane.installDate) + " нет в архиве");
}

// Keeps the design the options of "life" give for a crane, as "Ресурс" keeps one: through
// the archive's design setter, which writes the audit log.
void SetDesign(KeyArchive &archive, const CommandArguments &args, std::ostream &)
{
    const CraneIdentity crane = CraneArgument(args, "design");
    const DesignClassification design = DesignOfOptions(args);
    ArchiveStep([&] {
        archive.setCraneDesign(crane.limiterId, crane.installDate,
                               QString::fromStdString(FormatDesignClassification(design)));
    });
}

// The office's archive a command delivers to, given with --office.
std::unique_ptr<KeyArchive> OpenOffice(KeyArchive &local, const CommandArguments &args,
                                       const std::string &command)
{
    if (!args.files().empty())
        throw CommandError::usage(command + " не принимает файлов");
    const std::optional<std::string> address = args.option("--office");
    if (!address || QString::fromStdString(*address).trimmed().isEmpty())
        throw CommandError::usage(command + " нужен --office ADDRESS");
    const ArchiveAddress office = ArchiveAddress::parse(QString::fromStdString(*address));
    if (office.engine() != ArchiveAddress::Engine::PostgreSQL)
        throw CommandError::usage("--office принимает только адрес PostgreSQL");
    try {
        auto archive = std::make_unique<KeyArchive>(office);
        ArchiveStep([&] { OfficeDelivery::noteReachable(local); });
        return archive;
    } catch (const ArchiveError &error) {
        ArchiveStep([&] { OfficeDelivery::noteUnreachable(local, error.message()); });
        return nullptr;
    }
}

std::string OutageText(KeyArchive &local)
{
    const std::optional<OfficeOutage> outage =
        ArchiveStep([&] { return OfficeDelivery::outage(local); });
    return outage ? EscapeText(Utf8(outage->reason.simplified())) : std::string();
}

void Sync(KeyArchive &local, const CommandArguments &args, std::ostream &out)
{
    const std::unique_ptr<KeyArchive> office = OpenOffice(local, args, "sync");
    std::optional<CommandError> failure;
    int delivered = 0;
    if (office) {
        OfficeDelivery delivery(local, *office);
        // A test cuts a run at one point between its steps: told there, it waits for a line.
        if (const int pause = qEnvironmentVariableIntValue("OSTREVIK_TEST_SYNC_PAUSE"); pause > 0)
            delivery.onStep([pause](int step) {
                if (step != pause)
                    return;
                std::cerr << "pause " << step << std::endl;
                std::string line;
                std::getline(std::cin, line);
            });
        try {
            delivery.deliver();
        } catch (const ArchiveError &error) {
            failure.emplace(CommandError::kFileFailure, error.what());
        }
        delivered = delivery.progress().delivered;
    } else {
        failure.emplace(CommandError::kFileFailure, OutageText(local));
    }
    // What was delivered before a failure is told too: it is at the office.
    WriteTabRow(out, {"delivered", std::to_string(delivered)});
    WriteTabRow(out, {"waiting",
                      std::to_string(ArchiveStep([&] { return OfficeDelivery::waiting(local); }))});
    if (failure)
        throw *failure;
}

void Status(KeyArchive &local, const CommandArguments &args, std::ostream &out)
{
    const std::unique_ptr<KeyArchive> office = OpenOffice(local, args, "status");
    if (office) {
        out << "офис: доступен\n";
    } else {
        const std::optional<OfficeOutage> outage =
            ArchiveStep([&] { return OfficeDelivery::outage(local); });
        out << "нет связи с офисом с "
            << Utf8(outage ? outage->since.toLocalTime().toString(QStringLiteral("HH:mm"))
                           : QString())
            << ": " << OutageText(local) << '\n';
    }
    out << "ждут отправки: " << ArchiveStep([&] { return OfficeDelivery::waiting(local); }) << '\n';
    if (!office)
        throw CommandError(CommandError::kFileFailure, "нет связи с офисом");
}

void RunArchive(const std::vector<std::string> &arguments, std::ostream &out)
{
    if (arguments.empty() || arguments.front().starts_with("--"))
        throw CommandError::usage(
            "нужна команда архива: import, list, show, export, verify, log, watch, remove, "
            "remove-crane, design, fleet, sync или status");
    using Action = void (*)(KeyArchive &, const CommandArguments &, std::ostream &);
    static const std::pair<std::string_view, Action> kActions[] = {
        {"import", &Import},    {"list", &List},
        {"show", &Show},        {"export", &Export},
        {"verify", &Verify},    {"log", &Log},
        {"remove", &Remove},    {"remove-crane", &RemoveCrane},
        {"design", &SetDesign}, {"fleet", &WriteFleet},
        {"sync", &Sync},        {"status", &Status},
        {"watch", &Watch}};
    const std::string &verb = arguments.front();
    Action action = nullptr;
    for (const auto &[name, run] : kActions) {
        if (name == verb)
            action = run;
    }
    if (action == nullptr)
        throw CommandError::usage("неизвестная команда архива " + verb);
    std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (verb == "log") {
        if (const auto head = std::find(rest.begin(), rest.end(), "--head"); head != rest.end()) {
            rest.erase(head);
            action = &LogHead;
        }
    }
    const CommandArguments args(
        rest,
        {"--archive", "--office", "--crane", "--out", "--as-of", "--format", "--count", "--after",
         // the design's, as "life" takes them
         "--crane-group", "--crane-classes", "--crane-cycles", "--winch1-group", "--winch1-classes",
         "--winch1-hours", "--winch2-group", "--winch2-classes", "--winch2-hours",
         "--crane-capacity", "--prior", "--f1", "--made", "--kind"},
        CommandArguments::Files::Any);
    const QtCommandApplication app(QtCommandApplication::Use::Data);
    const ArchiveWatchdog watchdog(args.option("--archive"));
    const std::unique_ptr<KeyArchive> archive = OpenArchive(
        args.option("--archive"), action == &Import ? ArchiveConnection::Opening::MayCreate
                                                    : ArchiveConnection::Opening::ExistingOnly);
    action(*archive, args, out);
}

} // namespace

DumpCommand ArchiveCommand()
{
    // One line a verb, each with the archive it works on.
    return {"archive",
            "import DIR... [--archive ADDRESS]\n"
            "list [--crane ID] [--archive ADDRESS]\n"
            "show HASH [--archive ADDRESS]\n"
            "export HASH --out FILE [--archive ADDRESS]\n"
            "verify [--archive ADDRESS]\n"
            "log [--head] [--archive ADDRESS]\n"
            "watch [--count N] [--after ID] [--archive ADDRESS]\n"
            "remove HASH [--archive ADDRESS]\n"
            "remove-crane ID YYYY-MM [--archive ADDRESS]\n"
            "design ID YYYY-MM [параметры проекта, как у life] [--archive ADDRESS]\n"
            "fleet [--as-of YYYY-MM-DD] [--format text|csv] [--archive ADDRESS]\n"
            "sync --office ADDRESS [--archive ADDRESS]\n"
            "status --office ADDRESS [--archive ADDRESS]",
            RunArchive};
}

} // namespace ostrevik::dump
