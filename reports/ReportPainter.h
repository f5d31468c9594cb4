#pragma once

#include "ReportDocument.h"

#include <QFont>
#include <QMarginsF>
#include <QString>

class QPagedPaintDevice;

// Paints a report document the way a word processor shows its RTF, for PDF files and for
// printers alike: one monospaced font with Cyrillic letters at 10 points, tabs every six
// character widths (the 720-twip interval in Courier New), the title bold, each line kept
// whole on one page and the page number in the footer.
class ReportPainter
{
public:
    // Millimetres all round: what word processors preset for a document without its own.
    static QMarginsF pageMargins();
    // Liberation Mono, which the Windows folder carries, else Courier New (the same widths) or
    // another monospaced family that has Cyrillic letters. Throws std::runtime_error when the
    // system has none.
    static QFont reportFont();
    // The line as it stands on the page: each tab widened with spaces to the next multiple
    // of six characters, other control characters as spaces, as in the RTF.
    static QString pageText(const QString &line);
    // The footer of page `page` of `pages`.
    static QString footerText(int page, int pages);

    // Paints the document onto the device's pages: all of them, or those in the device's
    // page ranges when it has any (a print dialog's "pages from … to"). A line longer than
    // the page is wide goes on over further rows. False when the device cannot be painted on.
    [[nodiscard]] static bool paint(const ostrevik::ReportDocument &document,
                                    QPagedPaintDevice &device);
};
