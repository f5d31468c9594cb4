/*
 * Carries out the subcommands of "archive". RunArchive picks a function by the first argument,
 * parses the rest, opens the archive and hands both to that function with the output stream.
 * Results are written to the stream, and failures leave as CommandError, in several subcommands
 * only after the results are out, so that a caller gets both. The sync and status subcommands also
 * open the office's archive and note in the local one whether it could be reached.
 */
#include "ArchiveCommand.h"

#include "ArchiveAccess.h"
#include "CommandArguments.h"
#include "CommandError.h"
#include "FleetCommand.h"
#include "LifeCommand.h"
#include "QtCommandApplication.h"
#include "TabRow.h"

#include "ArchiveFiles.h"
#include "OfficeDelivery.h"

#include "CraneIdentity.h"
#include "DesignClassification.h"

#include "HeaderText.h"
#include "LoadedKey.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

namespace ostrevik::dump
{

namespace
{

std::string Utf8(const QString &text)
{
    return text.toStdString();
}

// No header row is written, so readers tell the columns by their position: a new column belongs at
// the end.
void WriteReadoutRow(std::ostream &out, const ArchivedReadout &r)
{
    WriteTabRow(out, {Utf8(r.hash), std::to_string(r.limiterId), InstallDateText(r.installDate),
                      Utf8(r.readingTime), std::to_string(r.blockCount),
                      MinutesAsHoursText(r.motorMinutes), Utf8(r.archivedAt.toString(Qt::ISODate)),
                      r.origin == ReadoutOrigin::Device ? "device" : "file", Utf8(r.source)});
}

// Works in two passes: all arguments are resolved to paths first, and only then is anything
// imported. A mistyped argument therefore ends the command before the archive gets its first
// readout.
void Import(KeyArchive &archive, const CommandArguments &args, std::ostream &out)
{
    namespace fs = std::filesystem;
    if (args.files().empty())
        throw CommandError::usage("no folder given");
    std::vector<fs::path> files;
    for (const std::string &argument : args.files()) {
        const fs::path path = CommandArguments::PathOf(argument);
        // With an error_code these calls return false instead of throwing, so a path that cannot
        // be queried ends in the message below.
        std::error_code error;
        if (fs::is_directory(path, error)) {
            const std::vector<fs::path> found = KeyPathsIn(path);
            files.insert(files.end(), found.begin(), found.end());
        } else if (fs::exists(path, error)) {
            // A file named directly is taken as it is, next to those found in folders.
            files.push_back(path);
        } else {
            throw CommandError(CommandError::kFileFailure, argument + ": no such folder");
        }
    }
    // Passed by reference, so the counts reached so far survive when the import throws.
    ImportCounts counts;
    // Holds the archive's failure back until the refusals and the counts have been printed.
    std::optional<CommandError> failure;
    try {
        ImportKeyPaths(archive, files, counts);
    } catch (const ArchiveError &error) {
        failure.emplace(CommandError::kFileFailure, error.what());
    }
    // The two lists run in parallel: reasons[i] tells why refused[i] was not taken.
    for (qsizetype i = 0; i < counts.refused.size(); ++i)
        std::cerr << EscapeText(Utf8(counts.refused[i])) << ": "
                  << EscapeText(Utf8(counts.reasons[i])) << '\n';
    // What was done before a failure is told too: those readouts are in the archive.
    WriteTabRow(out, {"new", std::to_string(counts.added)});
    WriteTabRow(out, {"known", std::to_string(counts.known)});
    WriteTabRow(out, {"refused", std::to_string(counts.refused.size())});
    // This row appears only when there is something to tell, so the number of rows is not fixed.
    if (counts.repaired > 0)
        WriteTabRow(out, {"repaired", std::to_string(counts.repaired)});
    // Only one error can leave the command, and a failure of the archive goes before refused
    // files.
    if (failure)
        throw *failure;
    // One refused file is enough for a failing exit, even when all the others were imported.
    if (!counts.refused.isEmpty())
        throw CommandError(CommandError::kFileFailure,
                           std::to_string(counts.refused.size()) + " files were not imported");
}

// Prints one row for each crane, or with --crane the readouts of that limiter in the columns of
// WriteReadoutRow. An ID the archive does not hold prints nothing and is no error.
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
            // A crane is known by limiter ID and installation date together, so the loop does not
            // stop at the first match: each date under this ID has its readouts listed.
            for (const ArchivedReadout &r :
                 ArchiveStep([&] { return archive.readouts(c.limiterId, c.installDate); }))
                WriteReadoutRow(out, r);
        }
    }
}

// The text may be just the start of a hash: callers pass it to FindReadout, which insists on
// exactly one match.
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
    // What was printed is the row; the image it must agree with is read to tell if it does not.
    try {
        // The returned image is dropped: the call is made for the error it throws. The rows are
        // out by then, so a damaged readout gives both its row and a failing exit.
        archive.image(r.hash);
    } catch (const ArchiveError &error) {
        throw CommandError(CommandError::kFileFailure, error.what());
    }
}

void Export(KeyArchive &archive, const CommandArguments &args, std::ostream &)
{
    // The target is checked before the archive is searched, so a missing --out is told first.
    const std::optional<std::filesystem::path> target = args.pathOption("--out");
    if (!target)
        throw CommandError::usage("export needs --out FILE");
    const ArchivedReadout r = FindReadout(archive, SingleHash(args));
    try {
        // Uses the full hash of the readout found, not the prefix that was typed.
        ExportReadout(archive, r.hash, PathText(*target));
    } catch (const ArchiveError &error) {
        // A damaged readout, told as the archive tells it; no file is written.
        throw CommandError(CommandError::kFileFailure, error.what());
    } catch (const std::runtime_error &) {
        // Any other runtime_error is told as a file that could not be created, and its own text is
        // dropped.
        throw CommandError(CommandError::kFileFailure, "Не удается создать файл !");
    }
}

// Checks the readouts and then the audit log. Damage in the first does not stop the second, and
// all findings are printed before the failure that sums them up.
void Verify(KeyArchive &archive, const CommandArguments &args, std::ostream &out)
{
    if (!args.files().empty())
        throw CommandError::usage("verify takes no file");
    // The callback overwrites this with the latest progress, so after the run it holds the number
    // of readouts gone through.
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
    // Derived, not counted: 10 checked with 2 damaged gives 8 whole.
    WriteTabRow(out, {"whole", std::to_string(checked - static_cast<int>(damaged.size()))});
    const AuditCheck log = ArchiveStep([&] { return archive.checkAuditLog(); });
    for (const QString &problem : log.problems)
        WriteTabRow(out, {"log-damaged", Utf8(problem)});
    WriteTabRow(out, {"log", std::to_string(log.head.count), Utf8(log.head.hash)});
    // Damage on either side alone makes the command fail, which lets a script rely on the exit
    // code.
    if (!damaged.empty() || !log.problems.empty())
        throw CommandError(CommandError::kFileFailure,
                           "Повреждённых считываний: " + std::to_string(damaged.size()) +
                               ", нарушений журнала: " + std::to_string(log.problems.size()));
}

void Remove(KeyArchive &archive, const CommandArguments &args, std::ostream &)
{
    // A prefix that fits several readouts throws here, so nothing is removed on an ambiguous hash.
    const ArchivedReadout r = FindReadout(archive, SingleHash(args));
    ArchiveStep([&] { return archive.remove(r.hash); });
}

// Reached through "log --head". It reads the head alone, without the checkAuditLog pass that
// Verify makes.
void LogHead(KeyArchive &archive, const CommandArguments &args, std::ostream &out)
{
    if (!args.files().empty())
        throw CommandError::usage("log takes no file");
    const AuditHead head = ArchiveStep([&] { return archive.auditHead(); });
    WriteTabRow(out, {"head", std::to_string(head.count), Utf8(head.hash)});
}

void Log(KeyArchive &archive, const CommandArguments &args, std::ostream &out)
{
    if (!args.files().empty())
        throw CommandError::usage("log takes no file");
    for (const AuditEntry &e : ArchiveStep([&] { return archive.auditLog(); })) {
        // An entry with both values zero names no crane. Its two columns are then left empty but
        // still written, so that the hash and the details keep their places.
        const bool crane = e.limiterId != 0 || e.installDate != 0;
        WriteTabRow(out,
                    {Utf8(e.at.toString(Qt::ISODate)), Utf8(e.action), Utf8(e.user), Utf8(e.host),
                     crane ? std::to_string(e.limiterId) : "",
                     crane ? InstallDateText(e.installDate) : "", Utf8(e.hash), Utf8(e.details)});
    }
}

// "2019-04" as list shows it, or the limiter's own four digits "1904".
std::uint16_t InstallDateArgument(const std::string &text)
{
    // Turns digits into a number and refuses any other character, signs and spaces included. It is
    // given two or four characters, so the int cannot overflow.
    const auto number = [&](std::string_view digits) {
        int value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                throw CommandError::usage("installation date " + text + " is not YYYY-MM");
            value = value * 10 + (c - '0');
        }
        return value;
    };
    // The century is dropped and the rest becomes YYMM: "2019-04" gives 19 * 100 + 4 = 1904. Since
    // two digits cannot tell centuries apart, only years beginning with 20 are taken.
    if (text.size() == 7 && text.starts_with("20") && text[4] == '-')
        return static_cast<std::uint16_t>(number(text.substr(2, 2)) * 100 +
                                          number(text.substr(5, 2)));
    // The four digits are already in the stored form, so "1904" and "2019-04" name the same date.
    if (text.size() == 4)
        return static_cast<std::uint16_t>(number(text));
    throw CommandError::usage("installation date " + text + " is not YYYY-MM");
}

// The crane a command names by LIMITER-ID and INSTALLATION-DATE.
CraneIdentity CraneArgument(const CommandArguments &args, const std::string &command)
{
    if (args.files().size() != 2)
        throw CommandError::usage(command + " needs LIMITER-ID and INSTALLATION-DATE");
    const std::string &limiter = args.files()[0];
    // Five digits are enough for 65535 and keep std::stoi within int. A text such as "99999"
    // passes here and is refused by the range test below.
    const bool digits = !limiter.empty() && limiter.size() <= 5 &&
                        limiter.find_first_not_of("0123456789") == std::string::npos;
    // The order matters: std::stoi throws on an empty or non-numeric text, and the short circuit
    // keeps such a text from reaching it.
    if (!digits || std::stoi(limiter) > 65535)
        throw CommandError::usage("limiter " + limiter + " is not a number from 0 to 65535");
    // The value is at most 65535 here, so the cast loses nothing.
    return {static_cast<std::uint16_t>(std::stoi(limiter)), InstallDateArgument(args.files()[1])};
}

void RemoveCrane(KeyArchive &archive, const CommandArguments &args, std::ostream &)
{
    const CraneIdentity crane = CraneArgument(args, "remove-crane");
    const bool removed =
        ArchiveStep([&] { return archive.removeCrane(crane.limiterId, crane.installDate); });
    // A crane that is not there is a failure, not a silent success, so a wrong date does not look
    // like a removal.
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
    // The options are read in full before the setter runs, so an error thrown over them leaves the
    // stored design as it was.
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
    // Usage is checked before any connection is tried, so a wrong command line is never noted as
    // an outage.
    if (!args.files().empty())
        throw CommandError::usage(command + " takes no file");
    const std::optional<std::string> address = args.option("--office");
    if (!address || QString::fromStdString(*address).trimmed().isEmpty())
        throw CommandError::usage(command + " needs --office ADDRESS");
    const ArchiveAddress office = ArchiveAddress::parse(QString::fromStdString(*address));
    if (office.engine() != ArchiveAddress::Engine::PostgreSQL)
        throw CommandError::usage("--office needs a PostgreSQL address");
    try {
        auto archive = std::make_unique<KeyArchive>(office);
        // ArchiveStep turns a failure of the local archive into CommandError, which the handler
        // below does not catch. It is thus not mistaken for an office out of reach.
        ArchiveStep([&] { OfficeDelivery::noteReachable(local); });
        return archive;
    } catch (const ArchiveError &error) {
        // The reason is kept in the local archive, from where OutageText and Status read it back.
        ArchiveStep([&] { OfficeDelivery::noteUnreachable(local, error.message()); });
        // Null means the office was not reached and the outage is noted; callers must test for it.
        return nullptr;
    }
}

// Gives the noted reason as a single line, since simplified() folds line breaks and runs of spaces
// into one space. The text is empty when no outage is noted.
std::string OutageText(KeyArchive &local)
{
    const std::optional<OfficeOutage> outage =
        ArchiveStep([&] { return OfficeDelivery::outage(local); });
    return outage ? EscapeText(Utf8(outage->reason.simplified())) : std::string();
}

// Delivers to the office what waits in the local archive. Whether the office is out of reach or
// fails midway, both counts are printed before the error is thrown.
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
                // std::endl flushes, so the test sees the line before this thread blocks on
                // std::cin.
                std::cerr << "pause " << step << std::endl;
                std::string line;
                std::getline(std::cin, line);
            });
        try {
            delivery.deliver();
        } catch (const ArchiveError &error) {
            failure.emplace(CommandError::kFileFailure, error.what());
        }
        // Read after success and failure alike, so a run cut short still reports its part.
        delivered = delivery.progress().delivered;
    } else {
        // OpenOffice has just noted why the office was not reached, and that reason becomes the
        // error's text.
        failure.emplace(CommandError::kFileFailure, OutageText(local));
    }
    // What was delivered before a failure is told too: it is at the office.
    WriteTabRow(out, {"delivered", std::to_string(delivered)});
    // Counted in the local archive, so it can be told without the office.
    WriteTabRow(out, {"waiting",
                      std::to_string(ArchiveStep([&] { return OfficeDelivery::waiting(local); }))});
    if (failure)
        throw *failure;
}

// Tells whether the office can be reached and how much still waits for it. The connection is
// really tried, and its outcome is noted in the local archive as with sync.
void Status(KeyArchive &local, const CommandArguments &args, std::ostream &out)
{
    const std::unique_ptr<KeyArchive> office = OpenOffice(local, args, "status");
    if (office) {
        out << "офис: доступен\n";
    } else {
        const std::optional<OfficeOutage> outage =
            ArchiveStep([&] { return OfficeDelivery::outage(local); });
        // The time is shown in the local zone without a date; it stays blank if no outage is
        // noted.
        out << "нет связи с офисом с "
            << Utf8(outage ? outage->since.toLocalTime().toString(QStringLiteral("HH:mm"))
                           : QString())
            << ": " << OutageText(local) << '\n';
    }
    out << "ждут отправки: " << ArchiveStep([&] { return OfficeDelivery::waiting(local); }) << '\n';
    // Thrown last, so that both lines are printed before the failing exit.
    if (!office)
        throw CommandError(CommandError::kFileFailure, "нет связи с офисом");
}

// Settles the subcommand and its options before the archive is opened, so an unknown verb never
// touches it.
void RunArchive(const std::vector<std::string> &arguments, std::ostream &out)
{
    // The verb must come first: "archive --crane 5 list" is refused. The test for emptiness
    // precedes front(), which needs an element.
    if (arguments.empty() || arguments.front().starts_with("--"))
        throw CommandError::usage(
            "import, list, show, export, verify, log, remove, remove-crane, design, fleet, sync "
            "or status is needed");
    using Action = void (*)(KeyArchive &, const CommandArguments &, std::ostream &);
    // All subcommands share one signature, so a plain table of function pointers is enough. A new
    // verb also belongs in the messages and in the usage text of ArchiveCommand.
    static const std::pair<std::string_view, Action> kActions[] = {
        {"import", &Import},    {"list", &List},
        {"show", &Show},        {"export", &Export},
        {"verify", &Verify},    {"log", &Log},
        {"remove", &Remove},    {"remove-crane", &RemoveCrane},
        {"design", &SetDesign}, {"fleet", &WriteFleet},
        {"sync", &Sync},        {"status", &Status}};
    const std::string &verb = arguments.front();
    Action action = nullptr;
    for (const auto &[name, run] : kActions) {
        if (name == verb)
            action = run;
    }
    if (action == nullptr)
        throw CommandError::usage("unknown archive command " + verb);
    std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    // The option list below does not hold --head, so it is taken out before parsing and switches
    // the action instead. With other verbs it stays in place.
    if (verb == "log") {
        if (const auto head = std::find(rest.begin(), rest.end(), "--head"); head != rest.end()) {
            rest.erase(head);
            action = &LogHead;
        }
    }
    // One option list serves all subcommands; each function asks for the options it needs.
    const CommandArguments args(rest,
                                {"--archive", "--office", "--crane", "--out", "--as-of", "--format",
                                 // the design's, as "life" takes them
                                 "--crane-group", "--crane-classes", "--crane-cycles",
                                 "--winch1-group", "--winch1-classes", "--winch1-hours",
                                 "--winch2-group", "--winch2-classes", "--winch2-hours",
                                 "--crane-capacity", "--prior", "--f1", "--made", "--kind"},
                                CommandArguments::Files::Any);
    // Declared before the archive, so it is destroyed after it.
    const QtCommandApplication app(QtCommandApplication::Use::Data);
    // Only import may create an archive. With any other verb a mistyped address fails instead of
    // leaving a new, empty archive behind.
    const std::unique_ptr<KeyArchive> archive = OpenArchive(
        args.option("--archive"), action == &Import ? ArchiveConnection::Opening::MayCreate
                                                    : ArchiveConnection::Opening::ExistingOnly);
    // The subcommand's own argument checks run only now, so an archive that cannot be opened is
    // told before, say, a missing hash.
    action(*archive, args, out);
}

} // namespace

// Ties the name and the usage text to RunArchive, the only function here that is reached from
// outside.
DumpCommand ArchiveCommand()
{
    return {"archive",
            "import DIR...|list [--crane ID]|show HASH|export HASH --out FILE|verify|log [--head]|"
            "remove HASH|remove-crane ID YYYY-MM|design ID YYYY-MM [the design options of life]|"
            "fleet [--as-of YYYY-MM-DD] [--format text|csv]|sync --office ADDRESS|"
            "status --office ADDRESS "
            "[--archive ADDRESS]",
            RunArchive};
}

} // namespace ostrevik::dump
