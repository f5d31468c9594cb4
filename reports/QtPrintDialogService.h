/*
 * Implements the print dialog interface with Qt's own print dialog.
 */
#pragma once

#include "PrintDialogService.h"

class QtPrintDialogService : public PrintDialogService
{
public:
    bool choosePrinter(QPrinter &printer) override;
};
