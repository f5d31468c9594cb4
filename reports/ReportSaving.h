#pragma once

#include <QString>

class FileDialogService;
namespace ostrevik
{
class ReportDocument;
}

// Asks for a name through the save dialog (RTF first, PDF offered) and writes the document
// as the name asks: PDF for a name ending in ".pdf", else RTF. The dialog starts from the
// name last chosen, else from defaultName; lastPath then holds the new choice. Throws
// std::runtime_error ("Cannot create file ….") when the file cannot be written.
void SaveReportAs(FileDialogService &dialogs, const ostrevik::ReportDocument &document,
                  QString &lastPath, const QString &defaultName);
