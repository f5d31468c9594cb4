/*
 * Runs Qt's modal print dialog on the caller's printer object.
 */
#include "QtPrintDialogService.h"

#include <QPrintDialog>
#include <QPrinter>

bool QtPrintDialogService::choosePrinter(QPrinter &printer)
{
    QPrintDialog dialog(&printer);
    return dialog.exec() == QDialog::Accepted;
}
