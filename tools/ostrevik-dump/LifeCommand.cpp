/*
 * Assesses the service life of one key against the design given by options and prints the result
 * as tab rows or CSV. RunLife reads the options, loads the key, builds CraneLifeInputs from its
 * image, then adds the design, the readout day and, from an archive, an earlier readout.
 * AssessCrane turns these inputs into an assessment, whose input rows are printed before its
 * figures. The order matters: KeyLifeInputs must run before TakeArchivedReadouts, which reads the
 * summary, and --as-of is applied last so that it replaces the day found there.
 */
#include "LifeCommand.h"

#include "CommandArguments.h"
#include "CommandError.h"
#include "CraneAssessment.h"
#include "CsvText.h"
#include "KeyFile.h"
#include "NumericLocale.h"
#include "ReportFrame.h"
#include "ServiceLife.h"
#include "ServiceLifeTable.h"
#include "TabRow.h"

#include <ostream>

#ifdef OSTREVIK_DUMP_QT
#include "ArchiveAccess.h"
#include "ArchiveKeptReadouts.h"
#include "QtCommandApplication.h"
#endif

namespace ostrevik::dump
{

// The text must have ten characters with dashes at positions 4 and 7 and form a real calendar day:
// "2024-02-29" passes, "2023-02-29" and "2024-2-9" are refused.
std::chrono::year_month_day AsOfDate(const std::string &text)
{
    // Reads count digits starting at from, or gives -1 at the first character that is no digit. It
    // checks no bounds itself and relies on the length test made before its first call. "07" gives
    // 0, then 0 * 10 + 7 = 7.
    const auto digits = [&](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        const int y = digits(0, 4);
        const int m = digits(5, 2);
        const int d = digits(8, 2);
        const std::chrono::year_month_day date{std::chrono::year{y},
                                               std::chrono::month{static_cast<unsigned>(m)},
                                               std::chrono::day{static_cast<unsigned>(d)}};
        // ok() alone is not enough: std::chrono accepts negative years, so "20x4-01-01", whose
        // year reads as -1, would pass as a date.
        if (y >= 0 && m >= 0 && d >= 0 && date.ok())
            return date;
    }
    throw CommandError::usage("--as-of принимает дату YYYY-MM-DD, а не \"" + text + "\"");
}

namespace
{

// The three options of one design: its group, its pair of classes, or its value.
struct DesignOptions {
    std::string group;
    std::string classes;
    std::string value;
    DesignSubject subject;
};

// DesignOfOptions picks entries by index, 0 for the crane, 1 and 2 for the winches, so their order
// must stay.
const DesignOptions kDesignOptions[] = {
    {"--crane-group", "--crane-classes", "--crane-cycles", DesignSubject::Crane},
    {"--winch1-group", "--winch1-classes", "--winch1-hours", DesignSubject::Mechanism},
    {"--winch2-group", "--winch2-classes", "--winch2-hours", DesignSubject::Mechanism},
};

// What an option of this kind takes, for the usage error.
std::string AcceptedText(DesignKind kind, DesignSubject subject)
{
    const bool crane = subject == DesignSubject::Crane;
    switch (kind) {
    case DesignKind::Group:
        return crane ? "от A1 до A8" : "от M1 до M8";
    case DesignKind::Classes:
        return crane ? "от C0/Q1 до C9/Q4" : "от T0/L1 до T9/L4";
    default:
        return "целое число от 1 до " + std::to_string(crane ? kMaxDesignCycles : kMaxDesignHours);
    }
}

// Returns the design from whichever of the three options is given, or a default DesignChoice when
// none is. The loop goes on after a hit so that a second form is reported: "--crane-group A5
// --crane-cycles 1000" fails with a message naming both.
DesignChoice ChoiceOf(const CommandArguments &args, const DesignOptions &o)
{
    DesignChoice choice;
    // The pairs refer to the strings of o itself, which is why given can keep a pointer to a name
    // after its loop step ends.
    const std::pair<const std::string &, DesignKind> forms[] = {{o.group, DesignKind::Group},
                                                                {o.classes, DesignKind::Classes},
                                                                {o.value, DesignKind::Direct}};
    const std::string *given = nullptr;
    for (const auto &[name, kind] : forms) {
        const std::optional<std::string> text = args.option(name);
        if (!text)
            continue;
        if (given)
            throw CommandError::usage(*given + " и " + name + " задают один и тот же проект");
        given = &name;
        const std::optional<DesignChoice> parsed = ParseDesignChoice(*text, o.subject);
        // The kind must match the option too: a class pair given to --crane-group is refused even
        // if it parses.
        if (!parsed || parsed->kind != kind)
            throw CommandError::usage(name + " принимает " + AcceptedText(kind, o.subject) +
                                      ", а не \"" + *text + "\"");
        choice = *parsed;
    }
    return choice;
}

// The duty before the limiter, its factor, the day of manufacture and the kind of crane.
void TakeCraneRecord(const CommandArguments &args, DesignClassification &design)
{
    // Gives the parsed value of an option, an empty one when the option is absent, and a usage
    // error when parse refuses the text. The result has the parser's own return type, so one
    // lambda serves all four options here.
    const auto take = [&](const char *name, auto parse, const char *takes) {
        const std::optional<std::string> text = args.option(name);
        if (!text)
            return decltype(parse(std::string_view{})){};
        auto value = parse(*text);
        if (!value)
            throw CommandError::usage(std::string(name) + " принимает " + takes + ", а не \"" +
                                      *text + "\"");
        return value;
    };
    if (const auto prior =
            take("--prior", ParsePriorDuty, "E/S1/S2: циклы и часы лебёдок до ограничителя"))
        design.prior = *prior;
    // The factor is set after --prior because that assignment replaces the whole prior duty and
    // would wipe a factor stored earlier.
    if (const auto factor = take("--f1", ParsePriorFactor, "коэффициент от 1.00 до 1.50")) {
        if (!design.prior.given())
            throw CommandError::usage("--f1 требует --prior");
        design.prior.factorHundredths = *factor;
    }
    // Assigned without a test: an absent --made leaves the day empty.
    design.manufactured = take("--made", ParseIsoDay, "дату YYYY-MM-DD");
    if (const auto kind = take("--kind", ParseCraneKind, "tower, loader, mobile или other"))
        design.kind = *kind;
}

} // namespace

// What no option gives keeps its value from a default DesignClassification. The first bad option
// throws, so a design is returned whole or not at all.
DesignClassification DesignOfOptions(const CommandArguments &args)
{
    DesignClassification design;
    design.crane = ChoiceOf(args, kDesignOptions[0]);
    design.mechanism = {ChoiceOf(args, kDesignOptions[1]), ChoiceOf(args, kDesignOptions[2])};
    if (const std::optional<std::string> capacity = args.option("--crane-capacity")) {
        const std::optional<std::uint32_t> value = ParseCraneCapacity(*capacity);
        if (!value)
            throw CommandError::usage("--crane-capacity принимает целое число от 1 до " +
                                      std::to_string(kMaxCraneCapacity) + ", а не \"" + *capacity +
                                      "\"");
        design.craneCapacity = *value;
    }
    TakeCraneRecord(args, design);
    return design;
}

namespace
{

// The readout date and the earlier readout as "Ресурс" takes them for a key file: the day
// the same bytes first came into the archive given with --archive, and the crane's latest
// readout there with fewer motor minutes; without an archive, today and none.
void TakeArchivedReadouts([[maybe_unused]] const CommandArguments &args,
                          [[maybe_unused]] const KeyImage &image, CraneLifeInputs &inputs)
{
    std::optional<std::chrono::year_month_day> firstKept;
#ifdef OSTREVIK_DUMP_QT
    if (const std::optional<std::string> address = args.option("--archive")) {
        // These three live only in this block and are destroyed in reverse order: the archive goes
        // before the watchdog, and the Qt application last.
        const QtCommandApplication app(QtCommandApplication::Use::Data);
        const ArchiveWatchdog watchdog(address);
        const std::unique_ptr<KeyArchive> archive = OpenArchive(address);
        ArchiveStep([&] {
            firstKept = FirstKeptDay(*archive, image);
            // This key's motor minutes bound the search, so inputs.summary must already be set.
            if (const std::optional<KeptReadout> kept =
                    EarlierKeptReadout(*archive, {image.LimiterId(), image.InstallDate()},
                                       inputs.summary->MotorMinutes))
                inputs.earlier = EarlierReadoutOf(*kept);
        });
    }
#endif
    const std::chrono::year_month_day today = LocalDate();
    const ReadoutDay day =
        DefaultReadoutDay(KeySource::Kind::File, std::nullopt, firstKept, today, today);
    inputs.readout = day.day;
    inputs.readoutOrigin = day.origin;
}

void RunLife(const std::vector<std::string> &arguments, std::ostream &out)
{
    // An option read further on must be listed here: a name left out is refused as unknown even if
    // DesignOfOptions or DecimalSeparatorOf handles it.
    const CommandArguments args(arguments, {
                                               "--crane-group",
                                               "--crane-classes",
                                               "--crane-cycles",
                                               "--winch1-group",
                                               "--winch1-classes",
                                               "--winch1-hours",
                                               "--winch2-group",
                                               "--winch2-classes",
                                               "--winch2-hours",
                                               "--crane-capacity",
                                               "--prior",
                                               "--f1",
                                               "--made",
                                               "--kind",
                                               "--as-of",
                                               "--format",
                                               "--decimal-separator",
#ifdef OSTREVIK_DUMP_QT
                                               "--archive",
#endif
                                           });
    const std::string format = args.option("--format").value_or("text");
    if (format != "text" && format != "csv")
        throw CommandError::usage("--format — text или csv, а не \"" + format + "\"");
    // Options are parsed before the key file is opened, so a mistyped one is reported as a usage
    // error even when the file is bad too.
    const DesignClassification design = DesignOfOptions(args);
    const std::optional<std::string> asOf = args.option("--as-of");
    const std::optional<std::chrono::year_month_day> asOfDay =
        asOf ? std::optional(AsOfDate(*asOf)) : std::nullopt;
    const std::string separator = DecimalSeparatorOf(args);
    const LoadedKey key = OpenKeyFile(args.file(), separator);

    CraneLifeInputs inputs = KeyLifeInputs(key.image);
    inputs.design = design;
    TakeArchivedReadouts(args, key.image, inputs);
    // Only the day is replaced, and its origin cleared because it described the other day; an
    // earlier readout found in the archive stays.
    if (asOfDay) {
        inputs.readout = *asOfDay;
        inputs.readoutOrigin.clear();
    }
    const CraneAssessment crane = AssessCrane(inputs);
    std::vector<SummaryRow> rows = CraneInputRows(crane, separator);
    const std::vector<SummaryRow> figures = ServiceLifeRows(crane.assessment, separator);
    rows.insert(rows.end(), figures.begin(), figures.end());
    if (format == "csv") {
        static const std::array<std::string, 3> header = {"item", "winch1", "winch2"};
        out << CsvRecord(header);
        for (const SummaryRow &row : rows)
            out << CsvRecord(std::array<std::string, 3>{row.label, row.winch1, row.winch2});
        return;
    }
    for (const SummaryRow &row : rows)
        WriteTabRow(out, {row.label, row.winch1, row.winch2});
}

} // namespace

DumpCommand LifeCommand()
{
    // The --archive part is under the same macro as its entry in RunLife's list, so the usage text
    // shows the option only where it is accepted.
    return {"life",
            "FILE [--crane-group A5|--crane-classes C5/Q2|--crane-cycles N] "
            "[--winchW-group M5|--winchW-classes T5/L2|--winchW-hours N] (W — 1 или 2) "
            "[--crane-capacity G] [--prior E/S1/S2 [--f1 1.00..1.50]] [--made YYYY-MM-DD] "
            "[--kind tower|loader|mobile|other] "
            "[--as-of YYYY-MM-DD] [--format text|csv] [--decimal-separator C]"
#ifdef OSTREVIK_DUMP_QT
            " [--archive ADDRESS]"
#endif
            ,
            RunLife};
}

} // namespace ostrevik::dump
