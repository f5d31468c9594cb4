#pragma once

#include "PrintDialogService.h"

#include <QPageRanges>
#include <QPrinter>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

// Answers the print dialog from a queue (an empty queue answers "cancelled"): an answer
// points the printer at a PDF file, so that the report is really printed, through the
// printer's own PDF output, and can be read back.
class FakePrintDialogService : public PrintDialogService
{
public:
    struct Answer {
        QString pdfPath;
        QPageRanges pages = {}; // empty: all pages
    };
    // What the dialog was shown with.
    struct Request {
        QString documentName;
        QMarginsF marginsMillimetre;
    };

    bool hasPrinter() const override { return printerInstalled; }

    bool choosePrinter(QPrinter &printer) override
    {
        requests.push_back(
            {printer.docName(), printer.pageLayout().margins(QPageLayout::Millimeter)});
        if (answers.empty())
            return false;
        const std::optional<Answer> answer = answers.front();
        answers.pop_front();
        if (!answer)
            return false;
        printer.setOutputFileName(answer->pdfPath);
        printer.setPageRanges(answer->pages);
        return true;
    }

    bool printerInstalled = true;
    std::deque<std::optional<Answer>> answers;
    std::vector<Request> requests;
};
