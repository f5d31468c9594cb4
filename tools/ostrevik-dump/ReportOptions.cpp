#include "ReportOptions.h"

#include "CommandError.h"
#include "ReportFileFormat.h"
#include "RtfWriter.h"
#include "Sha256.h"

#ifdef OSTREVIK_DUMP_QT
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
    if (!out || out->empty())
        throw CommandError::usage("--out names the report file");
    const std::filesystem::path &path = *out;
#ifndef OSTREVIK_DUMP_QT
    if (ReportFileFormatOf(path) == ReportFileFormat::Pdf)
        throw CommandError::usage("this ostrevik-dump is built without Qt and writes no PDF: "
                                  "--out X.rtf");
#endif
    return path;
}

void SaveReport(ReportDocument document, const KeyImage &key, const std::filesystem::path &out)
{
    // The report names the key it was made of in its metadata.
    document.setKey({Sha256Hex(key.bytes()), 0});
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
