#include "ReportCheckCommand.h"

#include "BlockRangeReport.h"
#include "CommandArguments.h"
#include "CommandError.h"
#include "DecodedBlock.h"
#include "KeyFile.h"
#include "LifeCommand.h"
#include "LongTermReport.h"
#include "NumericLocale.h"
#include "ReportFileFormat.h"
#include "RtfReader.h"
#include "Sha256.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>

#ifdef OSTREVIK_DUMP_QT
#include "ArchiveAccess.h"
#include "QtCommandApplication.h"
#endif

namespace ostrevik::dump
{

namespace
{

constexpr std::string_view kKeyNote = "ostrevik-key sha256=";
constexpr std::size_t kHashDigits = 64;
// The head's lines: two empty, the name, one empty, the date, two empty.
constexpr std::size_t kHeadLines = 7;
constexpr std::size_t kTailLines = 4;

std::string readAll(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CommandError(CommandError::kFileFailure, "Cannot open file " + path.string());
    return {std::istreambuf_iterator<char>(in), {}};
}

// Qt writes the information dictionary's strings as UTF-16BE, a backslash before the bytes
// of "(", ")" and "\": the key's ASCII text has a zero byte before each character.
std::string pdfKeyHash(const std::string &pdf)
{
    std::string wide;
    for (const char c : kKeyNote)
        wide += {'\0', c};
    const std::size_t at = pdf.find(wide);
    if (at == std::string::npos)
        return {};
    std::string hash;
    for (std::size_t i = at + wide.size(); i + 1 < pdf.size() && hash.size() < kHashDigits;
         i += 2) {
        if (pdf[i] != '\0')
            break;
        hash += pdf[i + 1];
    }
    return hash;
}

std::string withoutIndent(const std::string &line)
{
    return line.starts_with("\t\t") ? line.substr(2) : line;
}

bool keyGiven(const CommandArguments &args)
{
#ifdef OSTREVIK_DUMP_QT
    if (args.option("--archive"))
        return true;
#endif
    return args.option("--key").has_value();
}

[[noreturn]] void keyMissing()
{
#ifdef OSTREVIK_DUMP_QT
    throw CommandError::usage("--key FILE.512 or --archive ADDRESS names the report's key");
#else
    throw CommandError::usage("--key FILE.512 names the report's key");
#endif
}

LoadedKey reportKey(const CommandArguments &args, const std::string &sha256)
{
    const std::string separator = LocaleDecimalSeparator();
    if (const std::optional<std::filesystem::path> file = args.pathOption("--key")) {
        LoadedKey key = OpenKeyFile(*file, separator);
        if (const std::string hash = Sha256Hex(key.image.bytes()); hash != sha256)
            throw CommandError(CommandError::kFileFailure,
                               "the key " + file->string() + " is not the report's: its SHA-256 " +
                                   hash + ", the report's " + sha256);
        return key;
    }
#ifdef OSTREVIK_DUMP_QT
    if (const std::optional<std::string> address = args.option("--archive")) {
        const QtCommandApplication app(QtCommandApplication::Use::Data);
        const ArchiveWatchdog watchdog(address);
        const std::unique_ptr<KeyArchive> archive = OpenArchive(address);
        const ArchivedReadout readout = FindReadout(*archive, sha256);
        const KeyImage image = *ArchiveStep([&] { return archive->image(readout.hash); });
        if (Sha256Hex(image.bytes()) != sha256)
            throw CommandError(CommandError::kFileFailure,
                               "the archive holds no readout of SHA-256 " + sha256);
        return LoadKey(image,
                       KeySource::archive(readout.source.toStdString(), readout.hash.toStdString(),
                                          readout.archivedAt.toString(Qt::ISODate).toStdString()),
                       separator);
    }
#endif
    keyMissing();
}

// The report made again from the key, with the file's own name, signature and date.
std::optional<ReportDocument> madeAgain(const std::vector<ReportLine> &lines, const LoadedKey &key)
{
    if (lines.size() < kHeadLines + kTailLines + 1)
        return std::nullopt;
    const std::string dateLine = withoutIndent(lines[4].text);
    constexpr std::string_view kDatePrefix = "Отчет за ";
    if (!dateLine.starts_with(kDatePrefix))
        return std::nullopt;
    const std::chrono::year_month_day date = AsOfDate(dateLine.substr(kDatePrefix.size()));
    const ReportTexts texts{withoutIndent(lines[2].text), withoutIndent(lines.back().text)};
    const auto isLine = [&](std::size_t i, std::string_view text) {
        return i < lines.size() && lines[i].text == text;
    };
    for (const ReportLine &line : lines) {
        // The service-life report's figures need its design, which the file does not keep.
        if (line.text.starts_with("Метод: ISO 12482"))
            return std::nullopt;
    }
    ReportDocument document;
    if (isLine(kHeadLines, std::string(76, '=')) && isLine(kHeadLines + 1, kBlockTableHeader)) {
        const std::size_t first = kHeadLines + 3;
        if (lines.size() < first + kTailLines + 1)
            return std::nullopt;
        int begin = 0;
        try {
            begin = std::stoi(lines[first].text);
        } catch (const std::exception &) {
            return std::nullopt;
        }
        const int end = begin + static_cast<int>(lines.size() - first - kTailLines) - 1;
        if (begin < 0 || end >= kMaxRecords)
            return std::nullopt;
        WriteBlockRangeReport(document, texts, date, begin, end, [&key](int index) {
            return DecodeBlock(key.records, key.scales, index).texts;
        });
    } else {
        WriteLongTermReport(document, texts, date, key.summaryTable, key.image);
    }
    return document;
}

void RunReportCheck(const std::vector<std::string> &arguments, std::ostream &out)
{
#ifdef OSTREVIK_DUMP_QT
    const CommandArguments args(arguments, {"--key", "--archive"}, CommandArguments::Files::Any);
    if (args.option("--key") && args.option("--archive"))
        throw CommandError::usage("--key and --archive cannot both name the key");
#else
    const CommandArguments args(arguments, {"--key"}, CommandArguments::Files::Any);
#endif
    if (args.files().size() != 2 || args.files()[0] != "check")
        throw CommandError::usage("report check FILE.rtf|FILE.pdf names one report");
    // A command line without a key is told as such before the report is read.
    if (!keyGiven(args))
        keyMissing();
    const std::filesystem::path path = CommandArguments::PathOf(args.files()[1]);
    const std::string bytes = readAll(path);

    if (ReportFileFormatOf(path) == ReportFileFormat::Pdf) {
        const std::string sha256 = pdfKeyHash(bytes);
        if (sha256.size() != kHashDigits)
            throw CommandError(CommandError::kFileFailure, "the report names no key");
        reportKey(args, sha256);
        out << "key matches\n";
        return;
    }
    const std::optional<ReportDocument> report = RtfReader::read(bytes);
    if (!report)
        throw CommandError(CommandError::kFileFailure,
                           path.string() + " is not a report ostrevik-dump can read");
    if (report->key().sha256.empty())
        throw CommandError(CommandError::kFileFailure, "the report names no key");
    const LoadedKey key = reportKey(args, report->key().sha256);
    const std::optional<ReportDocument> again = madeAgain(report->lines(), key);
    if (!again) {
        out << "key matches\n";
        return;
    }
    const std::vector<ReportLine> &old = report->lines();
    const std::vector<ReportLine> &made = again->lines();
    bool differs = false;
    for (std::size_t i = 0; i < std::max(old.size(), made.size()); ++i) {
        const bool inOld = i < old.size();
        const bool inMade = i < made.size();
        if (inOld && inMade && old[i].text == made[i].text)
            continue;
        differs = true;
        if (inOld)
            out << '-' << old[i].text << '\n';
        if (inMade)
            out << '+' << made[i].text << '\n';
    }
    if (differs)
        throw CommandError(CommandError::kFileFailure, "the report differs from its key");
    out << "matches\n";
}

} // namespace

DumpCommand ReportCheckCommand()
{
#ifdef OSTREVIK_DUMP_QT
    return {"report", "check FILE.rtf|FILE.pdf (--key FILE.512 | --archive ADDRESS)",
            RunReportCheck};
#else
    return {"report", "check FILE.rtf|FILE.pdf --key FILE.512", RunReportCheck};
#endif
}

} // namespace ostrevik::dump
