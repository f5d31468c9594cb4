/*
 * Asks for a path and hands the document to the PDF or the RTF writer, whichever the chosen name
 * calls for.
 */
#include "ReportSaving.h"

#include "FileDialogService.h"
#include "PdfReportWriter.h"
#include "ReportFileFormat.h"
#include "RtfWriter.h"

#include <filesystem>

void SaveReportAs(FileDialogService &dialogs, const ostrevik::ReportDocument &document,
                  QString &lastPath, const QString &defaultName)
{
    const std::optional<QString> path =
        dialogs.saveFile({QStringLiteral("Документ (*.rtf)"),
                          QStringLiteral("rtf"),
                          lastPath.isEmpty() ? defaultName : lastPath,
                          {{QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("pdf")}}});
    if (!path)
        return;
    // Kept before the write, so the next dialog starts from this name even when saving throws; a
    // cancelled dialog leaves it unchanged.
    lastPath = *path;
    const std::filesystem::path file(path->toStdU16String());
    if (ostrevik::ReportFileFormatOf(file) == ostrevik::ReportFileFormat::Pdf)
        PdfReportWriter::save(document, file);
    else
        ostrevik::RtfWriter::save(document, file);
}
