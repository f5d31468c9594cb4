#include "ReportPainter.h"

#include "ShippedFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageRanges>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

constexpr int kTabCharacters = 6;
constexpr int kPointSize = 10;

bool MonospacedWithCyrillic(const QString &family)
{
    return QFontDatabase::isFixedPitch(family) &&
           QFontDatabase::writingSystems(family).contains(QFontDatabase::Cyrillic);
}

QString ReportFamily()
{
    const QStringList installed = QFontDatabase::families();
    // The face that ships with the program first, so that a report looks alike everywhere.
    for (const QString &family : {u"Liberation Mono"_s, u"Courier New"_s, u"DejaVu Sans Mono"_s}) {
        if (installed.contains(family) && MonospacedWithCyrillic(family))
            return family;
    }
    for (const QString &family : QFontDatabase::families(QFontDatabase::Cyrillic)) {
        if (QFontDatabase::isFixedPitch(family))
            return family;
    }
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

// One row of the page: a row of a laid-out report line, or an empty line.
struct PageRow {
    const QTextLayout *layout = nullptr;
    int line = 0; // the row's index within its layout
    int page = 0; // from 0
    int row = 0;  // from the top of the page
};

} // namespace

QMarginsF ReportPainter::pageMargins()
{
    return {20, 20, 20, 20};
}

QFont ReportPainter::reportFont()
{
    QFont font(ReportFamily(), kPointSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setKerning(false);
    ShippedFonts::require(font, u"отчета"_s);
    return font;
}

QString ReportPainter::pageText(const QString &line)
{
    QString out;
    out.reserve(line.size() + 4 * kTabCharacters);
    int column = 0;
    for (const QChar c : line) {
        if (c == u'\t') {
            const int spaces = kTabCharacters - column % kTabCharacters;
            out.append(QString(spaces, u' '));
            column += spaces;
            continue;
        }
        out.append(c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(u' ') : c);
        // The second half of a surrogate pair takes no column of its own.
        if (!c.isLowSurrogate())
            ++column;
    }
    return out;
}

QString ReportPainter::footerText(int page, int pages)
{
    return u"Страница %1 из %2"_s.arg(page).arg(pages);
}

bool ReportPainter::paint(const ostrevik::ReportDocument &document, QPagedPaintDevice &device)
{
    const QFont regular = reportFont();
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    QFont bold = regular;
    bold.setBold(true);
    const qreal width = device.width();
    const qreal rowHeight = QFontMetricsF(regular, &device).lineSpacing();
    // Two rows at the foot of the page: a gap and the page number.
    const int rowsPerPage =
        std::max(1, static_cast<int>((device.height() - 2 * rowHeight) / rowHeight));

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    layouts.reserve(document.lines().size());
    std::vector<PageRow> rows;
    rows.reserve(document.lines().size());
    for (const ostrevik::ReportLine &line : document.lines()) {
        auto layout = std::make_unique<QTextLayout>(pageText(QString::fromStdString(line.text)),
                                                    line.bold ? bold : regular, &device);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine textLine = layout->createLine(); textLine.isValid();
             textLine = layout->createLine()) {
            textLine.setLineWidth(width);
            textLine.setPosition({0, textLine.lineNumber() * rowHeight});
        }
        layout->endLayout();
        layouts.push_back(std::move(layout));
    }
    const auto rowsOf = [&](std::size_t l) { return std::max(1, layouts[l]->lineCount()); };
    int page = 0;
    int row = 0;
    for (std::size_t l = 0; l < layouts.size(); ++l) {
        const int count = rowsOf(l);
        // Page breaks fall between lines, and not within a block kept together (lines kept
        // with the next, and that next one) that fits a page; only a line taller than a page
        // goes on over the next one.
        int block = count;
        if (l == 0 || !document.lines()[l - 1].keepWithNext) {
            for (std::size_t k = l; k + 1 < layouts.size() && document.lines()[k].keepWithNext;)
                block += rowsOf(++k);
        }
        if (block > rowsPerPage)
            block = count;
        if (row > 0 && row + block > rowsPerPage && block <= rowsPerPage) {
            ++page;
            row = 0;
        }
        for (int i = 0; i < count; ++i) {
            if (row == rowsPerPage) {
                ++page;
                row = 0;
            }
            QTextLayout *const layout = layouts[l].get();
            rows.push_back({i < layout->lineCount() ? layout : nullptr, i, page, row++});
        }
    }
    const int pages = page + 1;

    const QPageRanges ranges = device.pageRanges();
    bool first = true;
    auto next = rows.cbegin();
    for (int p = 0; p < pages; ++p) {
        const auto end =
            std::find_if(next, rows.cend(), [p](const PageRow &r) { return r.page != p; });
        if (!ranges.isEmpty() && !ranges.contains(p + 1)) {
            next = end;
            continue;
        }
        if (!first && !device.newPage())
            return false;
        first = false;
        // The foot first: where the system names a family's regular and bold faces alike
        // (wine does, for the Liberation fonts), the PDF writer embeds one face for both, the
        // one drawn first, and that must be the regular face of the body, not the title's.
        painter.setFont(regular);
        painter.drawText(QRectF(0, device.height() - rowHeight, width, rowHeight),
                         Qt::AlignHCenter | Qt::AlignBottom, footerText(p + 1, pages));
        for (; next != end; ++next) {
            if (next->layout)
                next->layout->lineAt(next->line)
                    .draw(&painter, {0, (next->row - next->line) * rowHeight});
        }
    }
    return painter.end();
}
