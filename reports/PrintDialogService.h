#pragma once

class QPrinter;

// The system's print dialog, so that tests can answer it.
class PrintDialogService
{
public:
    virtual ~PrintDialogService() = default;

    // False where no printer is installed: Windows' dialog then does not come up at all.
    virtual bool hasPrinter() const = 0;
    // Lets the user choose the printer, the pages and the copies; false when cancelled.
    virtual bool choosePrinter(QPrinter &printer) = 0;
};
