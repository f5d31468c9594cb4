/*
 * Reads the options the report commands share and saves their finished document. The commands take
 * the output path and texts from here, then give SaveReport a ReportKey holding the report's own
 * details; it adds the hash and any archive position before a writer runs.
 */
#include "ReportOptions.h"

#include "CommandError.h"
#include "ReportFileFormat.h"
#include "RtfWriter.h"
#include "Sha256.h"

#include <utility>

#ifdef OSTREVIK_DUMP_QT
#include "ArchiveAccess.h"
#include "PdfReportWriter.h"
#include "QtCommandApplication.h"
#endif

namespace ostrevik::dump
{

ReportTexts ReportTextsOf(const CommandArguments &args)
{
    ReportTexts texts;
    texts.name = args.option("--name").value_or(texts.name);
    texts.signature = args.option("--signature").value_or(texts.signature);
    return texts;
}

std::filesystem::path ReportOutputPath(const CommandArguments &args)
{
    const std::optional<std::filesystem::path> out = args.pathOption("--out");
    // An empty path counts as a missing option.
    if (!out || out->empty())
        throw CommandError::usage("--out задаёт файл отчёта");
    const std::filesystem::path &path = *out;
#ifndef OSTREVIK_DUMP_QT
    if (ReportFileFormatOf(path) == ReportFileFormat::Pdf)
        throw CommandError::usage("этот ostrevik-dump собран без Qt и не пишет PDF: "
                                  "--out X.rtf");
#endif
    return path;
}

void SaveReport(ReportDocument document, [[maybe_unused]] const CommandArguments &args,
                const KeyImage &key, ReportKey named, const std::filesystem::path &out)
{
    // Set first, because the archive lookup below searches by this hash.
    named.sha256 = Sha256Hex(key.bytes());
#ifdef OSTREVIK_DUMP_QT
    if (const std::optional<std::string> address = args.option("--archive")) {
        // Declared before the archive, so it outlives it, and gone at the end of this block: Qt
        // allows one application object at a time, and a PDF needs another below.
        const QtCommandApplication app(QtCommandApplication::Use::Data);
        const std::unique_ptr<KeyArchive> archive = OpenArchive(address);
        named.addEntry =
            ArchiveStep([&] { return archive->addPosition(QString::fromStdString(named.sha256)); });
    }
#endif
    document.setKey(std::move(named));
#ifdef OSTREVIK_DUMP_QT
    if (ReportFileFormatOf(out) == ReportFileFormat::Pdf) {
        const QtCommandApplication app(QtCommandApplication::Use::Drawing);
        PdfReportWriter::save(document, out);
        return;
    }
#endif
    RtfWriter::save(document, out);
}

} // namespace ostrevik::dump
