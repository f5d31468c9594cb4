/*
 * Asks for a file name, remembers it and passes the document to the PDF or RTF writer that the
 * name calls for. Cancelling the dialog changes nothing.
 */
#include "ReportSaving.h"

#include "FileDialogService.h"
#include "PdfReportWriter.h"
#include "ReportFileFormat.h"
#include "RtfWriter.h"

#include <filesystem>

void SaveReportAs(FileDialogService &dialogs, const ReportDocument &document, QString &lastPath,
                  const QString &defaultName)
{
    const std::optional<QString> path =
        dialogs.saveFile({QStringLiteral("Документ (*.rtf)"),
                          QStringLiteral("rtf"),
                          lastPath.isEmpty() ? defaultName : lastPath,
                          {{QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("pdf")}}});
    if (!path)
        return;
    // Stored before writing, so the dialog offers this name again even when the save throws.
    lastPath = *path;
    const std::filesystem::path file(path->toStdU16String());
    if (ReportFileFormatOf(file) == ReportFileFormat::Pdf)
        PdfReportWriter::save(document, file);
    else
        RtfWriter::save(document, file);
}
