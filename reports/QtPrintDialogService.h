/*
 * Asks Qt for the installed printers and shows its QPrintDialog.
 */
#pragma once

#include "PrintDialogService.h"

class QtPrintDialogService : public PrintDialogService
{
public:
    bool hasPrinter() const override;
    bool choosePrinter(QPrinter &printer) override;
};
