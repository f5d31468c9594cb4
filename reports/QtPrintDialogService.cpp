#include "QtPrintDialogService.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

bool QtPrintDialogService::hasPrinter() const
{
#ifdef Q_OS_WIN
    return !QPrinterInfo::availablePrinterNames().isEmpty();
#else
    // Qt's own dialog always offers to print into a PDF file.
    return true;
#endif
}

bool QtPrintDialogService::choosePrinter(QPrinter &printer)
{
    QPrintDialog dialog(&printer);
    return dialog.exec() == QDialog::Accepted;
}
