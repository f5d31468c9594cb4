#include "ReportCheckCommand.h"

#include "AppendUtf8.h"
#include "BlockRangeReport.h"
#include "CommandArguments.h"
#include "CommandError.h"
#include "CraneAssessment.h"
#include "DecodedBlock.h"
#include "DesignClassification.h"
#include "KeyFile.h"
#include "LongTermReport.h"
#include "NumericLocale.h"
#include "ReportFileFormat.h"
#include "RtfReader.h"
#include "ServiceLifeReport.h"
#include "Sha256.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>

#ifdef OSTREVIK_DUMP_QT
#include "ArchiveAccess.h"
#include "QtCommandApplication.h"
#endif
#ifdef OSTREVIK_DUMP_PDF_TEXT
#include "PdfText.h"
#endif

namespace ostrevik::dump
{

namespace
{

constexpr std::string_view kKeyNote = "ostrevik-key ";
// What the remade report has in place of the user's name and signature: no report text
// holds a control character, so these lines are known for the user's.
constexpr std::string_view kNameMark = "\x01";
constexpr std::string_view kSignatureMark = "\x02";
constexpr std::string_view kDatePrefix = "Отчет за ";
#ifdef OSTREVIK_DUMP_QT
constexpr std::string_view kArchiveChecks = " (--archive ADDRESS checks them)";
#else
constexpr std::string_view kArchiveChecks = "";
#endif

std::string readAll(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CommandError(CommandError::kFileFailure, "Cannot open file " + path.string());
    return {std::istreambuf_iterator<char>(in), {}};
}

// Qt writes the information dictionary's strings as "(", the byte order mark FE FF, UTF-16BE
// with a backslash before each byte that is "(", ")" or "\", and ")": the key's note is read
// from the creator's string in the file itself, on every system.
std::optional<ReportKey> pdfKey(const std::string &pdf)
{
    std::string wide;
    for (const char c : kKeyNote)
        wide += {'\0', c};
    const std::size_t at = pdf.find(wide);
    if (at == std::string::npos)
        return std::nullopt;
    std::string note;
    std::size_t i = at;
    const auto nextByte = [&]() -> std::optional<unsigned char> {
        if (i < pdf.size() && pdf[i] == '\\')
            ++i;
        else if (i < pdf.size() && pdf[i] == ')')
            return std::nullopt;
        if (i >= pdf.size())
            return std::nullopt;
        return static_cast<unsigned char>(pdf[i++]);
    };
    while (true) {
        const std::optional<unsigned char> high = nextByte();
        const std::optional<unsigned char> low = high ? nextByte() : std::nullopt;
        if (!low)
            break;
        // The report's texts stay in the Basic Multilingual Plane; a character past it is none
        // of the note's.
        const char32_t unit = char32_t{*high} << 8 | *low;
        if (unit >= 0xD800 && unit < 0xE000)
            return std::nullopt;
        AppendUtf8(note, unit);
    }
    return ReportKey::parse(note);
}

#ifdef OSTREVIK_DUMP_PDF_TEXT
// A line as a PDF reader shows it: its words, one space between them. The PDF writer sets
// tabs as places on the line and an empty line as space only.
std::string shownWords(const std::string &line)
{
    std::istringstream in(line);
    std::string out;
    for (std::string word; in >> word;)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

bool isPageNumber(const std::string &line, std::size_t page, std::size_t pages)
{
    return line == "Страница " + std::to_string(page) + " из " + std::to_string(pages);
}

// The lines of the PDF's pages without the page numbers the PDF writer adds, each as
// shownWords gives it, empty ones left out.
std::optional<std::vector<std::string>> pdfLines(const std::string &pdf)
{
    const std::optional<std::vector<std::string>> pages = PdfPageTexts(pdf);
    if (!pages)
        return std::nullopt;
    std::vector<std::string> lines;
    for (std::size_t p = 0; p < pages->size(); ++p) {
        std::vector<std::string> page;
        std::istringstream text((*pages)[p]);
        for (std::string line; std::getline(text, line);) {
            if (std::string shown = shownWords(line); !shown.empty())
                page.push_back(std::move(shown));
        }
        if (page.empty() || !isPageNumber(page.back(), p + 1, pages->size()))
            return std::nullopt;
        lines.insert(lines.end(), page.begin(), page.end() - 1);
    }
    return lines;
}
#endif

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
    throw CommandError::usage("ключ отчёта задают --key FILE.512 или --archive ADDRESS");
#else
    throw CommandError::usage("ключ отчёта задаёт --key FILE.512");
#endif
}

// Where the report's key, and report 3's earlier readout, come from: the key file given, or
// the archive.
class ReportKeys
{
public:
    explicit ReportKeys(const CommandArguments &args) : m_args(args)
    {
#ifdef OSTREVIK_DUMP_QT
        if (const std::optional<std::string> address = args.option("--archive")) {
            m_app = std::make_unique<QtCommandApplication>(QtCommandApplication::Use::Data);
            m_watchdog = std::make_unique<ArchiveWatchdog>(address);
            m_archive = OpenArchive(address);
        }
#endif
    }

    // The key decoded with the separator the report's figures were made with.
    LoadedKey key(const std::string &sha256, const std::string &separator) const
    {
        if (const std::optional<std::filesystem::path> file = m_args.pathOption("--key")) {
            LoadedKey key = OpenKeyFile(*file, separator);
            if (const std::string hash = Sha256Hex(key.image.bytes()); hash != sha256)
                throw CommandError(CommandError::kFileFailure,
                                   "the key " + file->string() + " is not the report's: its " +
                                       "SHA-256 " + hash + ", the report's " + sha256);
            return key;
        }
#ifdef OSTREVIK_DUMP_QT
        if (m_archive) {
            const ArchivedReadout readout = FindReadout(*m_archive, sha256);
            return LoadKey(
                archivedImage(sha256),
                KeySource::archive(readout.source.toStdString(), readout.hash.toStdString(),
                                   readout.archivedAt.toString(Qt::ISODate).toStdString()),
                separator);
        }
#endif
        keyMissing();
    }

    // The readout of that hash when the archive is given; none with a key file.
    std::optional<KeyImage> archived([[maybe_unused]] const std::string &sha256) const
    {
#ifdef OSTREVIK_DUMP_QT
        if (m_archive)
            return archivedImage(sha256);
#endif
        return std::nullopt;
    }

    // The position of the key's "add" in the archive's audit log; none with a key file.
    std::optional<long long> addPosition([[maybe_unused]] const std::string &sha256) const
    {
#ifdef OSTREVIK_DUMP_QT
        if (m_archive)
            return ArchiveStep(
                [&] { return m_archive->addPosition(QString::fromStdString(sha256)); });
#endif
        return std::nullopt;
    }

private:
#ifdef OSTREVIK_DUMP_QT
    KeyImage archivedImage(const std::string &sha256) const
    {
        const std::optional<KeyImage> image =
            ArchiveStep([&] { return m_archive->image(QString::fromStdString(sha256)); });
        if (!image || Sha256Hex(image->bytes()) != sha256)
            throw CommandError(CommandError::kFileFailure,
                               "the archive holds no readout of SHA-256 " + sha256);
        return *image;
    }

    std::unique_ptr<QtCommandApplication> m_app;
    std::unique_ptr<ArchiveWatchdog> m_watchdog;
    std::unique_ptr<KeyArchive> m_archive;
#endif
    const CommandArguments &m_args;
};

// The report made again, or why it cannot be.
struct Remade {
    std::optional<ReportDocument> document;
    std::string unchecked;
};

std::optional<std::pair<int, int>> blockRange(const std::string &text)
{
    const std::size_t dash = text.find('-');
    int begin = -1;
    int end = -1;
    const char *last = text.data() + text.size();
    if (dash == std::string::npos ||
        std::from_chars(text.data(), text.data() + dash, begin).ptr != text.data() + dash ||
        std::from_chars(text.data() + dash + 1, last, end).ptr != last)
        return std::nullopt;
    return std::pair(begin, end);
}

// Report 3 of the key, as its metadata says it was made.
Remade serviceLifeReport(const ReportKey &named, const LoadedKey &key, const ReportKeys &source,
                         long long addEntry)
{
    const std::optional<DesignClassification> design = ParseDesignClassification(named.design);
    const std::optional<std::chrono::year_month_day> readout = ParseIsoDay(named.readout);
    if (!design || !readout)
        throw CommandError(CommandError::kFileFailure,
                           "the report's metadata names no design and readout date it was made of");
    CraneLifeInputs inputs = KeyLifeInputs(key.image);
    inputs.design = *design;
    inputs.readout = *readout;
    inputs.readoutOrigin = named.readoutOrigin;
    if (!named.earlier.empty()) {
        const std::size_t at = named.earlier.find('@');
        const std::string sha256 = named.earlier.substr(0, at);
        const std::optional<std::chrono::year_month_day> day =
            at == std::string::npos ? std::nullopt : ParseIsoDay(named.earlier.substr(at + 1));
        if (!day)
            throw CommandError(CommandError::kFileFailure,
                               "the report's metadata names no date of its earlier readout");
        const std::optional<KeyImage> earlier = source.archived(sha256);
        if (!earlier)
            return {std::nullopt, "report 3 counts from the earlier readout " + sha256 + " of " +
                                      named.earlier.substr(at + 1) +
                                      ", which --key does not give: its figures are not checked" +
                                      std::string(kArchiveChecks)};
        inputs.earlier = EarlierReadout{BuildSummary(*earlier, "."), *day, sha256};
    }
    const CraneAssessment crane = AssessCrane(inputs);
    const ServiceLifeReportInput input{key.image, crane, named.designOrigin, named.decimal,
                                       addEntry};
    ReportDocument document;
    WriteServiceLifeReport(document, {std::string(kNameMark), std::string(kSignatureMark)},
                           LocalDate(), input);
    return {std::move(document), {}};
}

// The report made again from the key and what its metadata says, with marks for the user's
// name and signature, dated today: those lines and the date line are the user's.
Remade madeAgain(const ReportKey &named, const LoadedKey &key, const ReportKeys &source,
                 long long addEntry)
{
    const ReportTexts texts{std::string(kNameMark), std::string(kSignatureMark)};
    ReportDocument document;
    switch (named.report) {
    case 1:
        WriteLongTermReport(document, texts, LocalDate(), key.summaryTable, key.image);
        break;
    case 2: {
        const std::optional<std::pair<int, int>> range = blockRange(named.blocks);
        if (!range || !BlockRangeAccepted(range->first, range->second, key.summaryTable[2].winch1))
            throw CommandError(CommandError::kFileFailure, "the report names blocks " +
                                                               named.blocks +
                                                               " its key does not have");
        WriteBlockRangeReport(
            document, texts, LocalDate(), range->first, range->second,
            [&key](int index) { return DecodeBlock(key.records, key.scales, index).texts; });
        break;
    }
    case 3:
        return serviceLifeReport(named, key, source, addEntry);
    default:
        return {std::nullopt,
                "the report does not say which report it is: only its key is checked"};
    }
    return {std::move(document), {}};
}

bool isUserLine(const std::string &text)
{
    const std::string shown = text.starts_with("\t\t") ? text.substr(2) : text;
    return shown == kNameMark || shown == kSignatureMark || shown.starts_with(kDatePrefix);
}

// The lines that differ, "-" as the report has them and "+" as made again, place by place.
std::string differences(const std::vector<std::string> &old, const std::vector<std::string> &made)
{
    std::string out;
    for (std::size_t i = 0; i < std::max(old.size(), made.size()); ++i) {
        const bool inOld = i < old.size();
        const bool inMade = i < made.size();
        if (inOld && inMade && old[i] == made[i])
            continue;
        if (inOld)
            out += '-' + old[i] + '\n';
        if (inMade)
            out += '+' + made[i] + '\n';
    }
    return out;
}

// An RTF keeps every paragraph in its place: the user's lines are left out where the remade
// report has them.
std::string rtfDifferences(const std::vector<ReportLine> &report, const ReportDocument &made)
{
    std::vector<std::string> old;
    std::vector<std::string> again;
    for (std::size_t i = 0; i < std::max(report.size(), made.lines().size()); ++i) {
        if (i < made.lines().size() && isUserLine(made.lines()[i].text) && i < report.size())
            continue;
        if (i < report.size())
            old.push_back(report[i].text);
        if (i < made.lines().size())
            again.push_back(made.lines()[i].text);
    }
    return differences(old, again);
}

#ifdef OSTREVIK_DUMP_PDF_TEXT
// A PDF shows no empty line, nor a name or signature left empty: the user's lines are taken
// off both the head of the page and where the remade report signs, as many as the page has.
std::string pdfDifferences(std::vector<std::string> shown, const ReportDocument &made)
{
    std::vector<std::string> again;
    for (const ReportLine &line : made.lines()) {
        if (std::string words = shownWords(line.text); !words.empty())
            again.push_back(std::move(words));
    }
    const auto dateLine = [](const std::vector<std::string> &lines) {
        return std::find_if(lines.begin(), lines.end(),
                            [](const std::string &l) { return l.starts_with(kDatePrefix); });
    };
    // The head: the name, when there is one, and the date.
    if (const auto date = dateLine(shown); date != shown.end() && date - shown.begin() <= 1)
        shown.erase(shown.begin(), date + 1);
    again.erase(again.begin(), dateLine(again) + 1);
    const auto signature = std::find(again.begin(), again.end(), kSignatureMark);
    if (signature != again.end()) {
        const std::ptrdiff_t fromEnd = again.end() - signature;
        if (shown.size() == again.size())
            shown.erase(shown.end() - fromEnd);
        again.erase(signature);
    }
    return differences(shown, again);
}
#endif

void RunReportCheck(const std::vector<std::string> &arguments, std::ostream &out)
{
#ifdef OSTREVIK_DUMP_QT
    const CommandArguments args(arguments, {"--key", "--archive"}, CommandArguments::Files::Any);
    if (args.option("--key") && args.option("--archive"))
        throw CommandError::usage("ключ задают либо --key, либо --archive, не оба");
#else
    const CommandArguments args(arguments, {"--key"}, CommandArguments::Files::Any);
#endif
    if (args.files().size() != 2 || args.files()[0] != "check")
        throw CommandError::usage("report check FILE.rtf|FILE.pdf проверяет один отчёт");
    // A command line without a key is told as such before the report is read.
    if (!keyGiven(args))
        keyMissing();
    const std::filesystem::path path = CommandArguments::PathOf(args.files()[1]);
    const std::string bytes = readAll(path);
    const bool pdf = ReportFileFormatOf(path) == ReportFileFormat::Pdf;

    std::optional<ReportDocument> rtf;
    std::optional<ReportKey> named;
    if (pdf) {
        named = pdfKey(bytes);
    } else {
        rtf = RtfReader::read(bytes);
        if (!rtf)
            throw CommandError(CommandError::kFileFailure,
                               path.string() + " is not a report ostrevik-dump can read");
        if (!rtf->key().sha256.empty())
            named = rtf->key();
    }
    if (!named)
        throw CommandError(CommandError::kFileFailure, "the report names no key");
    const ReportKeys source(args);
    const LoadedKey key = source.key(
        named->sha256, named->decimal.empty() ? LocaleDecimalSeparator() : named->decimal);

    // The archive tells where its journal holds the key's "add"; a report that names none was
    // made before its key was archived, or without the archive.
    const std::optional<long long> archivedAdd = source.addPosition(named->sha256);
    const long long addEntry = named->addEntry > 0 && archivedAdd ? *archivedAdd : named->addEntry;
    std::string differs;
    if (addEntry != named->addEntry)
        differs +=
            "-add=" + std::to_string(named->addEntry) + "\n+add=" + std::to_string(addEntry) + "\n";

    const Remade again = madeAgain(*named, key, source, addEntry);
    std::string unchecked = again.unchecked;
    if (again.document && pdf) {
#ifdef OSTREVIK_DUMP_PDF_TEXT
        const std::optional<std::vector<std::string>> shown = pdfLines(bytes);
        if (!shown)
            throw CommandError(CommandError::kFileFailure,
                               path.string() + " is not a report ostrevik-dump can read");
        differs += pdfDifferences(*shown, *again.document);
#else
        unchecked = "this ostrevik-dump reads no PDF text: only the key is checked";
#endif
    } else if (again.document) {
        differs += rtfDifferences(rtf->lines(), *again.document);
    }
    out << differs;
    if (!differs.empty())
        throw CommandError(CommandError::kFileFailure, "the report differs from its key");
    out << (unchecked.empty() ? "matches" : "key matches; " + unchecked) << '\n';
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
