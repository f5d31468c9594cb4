/*
 * Renders a chart into an in-memory picture or into the bytes of a PNG or PDF, and writes those
 * bytes to a file. Both formats reach the chart through one helper that sets the font and the
 * rectangle, so their layout agrees. A save checks the font first, then renders everything in
 * memory, and only then turns to the target file.
 */
#include "ChartExport.h"

#include "Chart.h"

#include "FileReplacement.h"
#include "ShippedFonts.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <filesystem>

namespace
{

// The screen's logical resolution: a PDF page in these units lays out like the window.
constexpr int kLogicalDpi = 96;

void drawInto(QPainter &painter, const Chart &chart, const QSizeF &size, const QFont &font)
{
    painter.setFont(font);
    chart.draw(painter, QRectF(QPointF(0, 0), size));
}

QByteArray pdf(const Chart &chart, const QSizeF &size, const QFont &font)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter and then the writer before the bytes are returned: the
        // PDF is complete only once painting has ended.
        QPdfWriter writer(&buffer);
        writer.setResolution(kLogicalDpi);
        writer.setTitle(chart.title());
        writer.setCreator(QStringLiteral("Ostrevik"));
        // A point is 1/72 inch: 960 × 480 logical pixels make a page of 720 × 360 points.
        const QSizeF points = size * 72.0 / kLogicalDpi;
        writer.setPageLayout(
            QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        drawInto(painter, chart, size, font);
    }
    return bytes;
}

QByteArray png(const Chart &chart, const QSizeF &size, const QFont &font, double pixelRatio)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ChartExport::image(chart, size, font, pixelRatio).save(&buffer, "PNG");
    return bytes;
}

} // namespace

QImage ChartExport::image(const Chart &chart, const QSizeF &size, const QFont &font,
                          double pixelRatio)
{
    QImage picture((size * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so that the chart still draws in logical pixels: 900 × 560 at
    // ratio 2 fills 1800 × 1120.
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    drawInto(painter, chart, size, font);
    return picture;
}

bool ChartExport::isPdf(const QString &path)
{
    return QFileInfo(path).suffix().compare(u"pdf", Qt::CaseInsensitive) == 0;
}

void ChartExport::save(const Chart &chart, const QString &path, const QSizeF &size,
                       const QFont &font, double pixelRatio)
{
    ShippedFonts::require(font, QStringLiteral("графика"));
    const QByteArray bytes =
        isPdf(path) ? pdf(chart, size, font) : png(chart, size, font, pixelRatio);
    ostrevik::WriteFileReplacing(
        std::filesystem::path(path.toStdU16String()),
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
