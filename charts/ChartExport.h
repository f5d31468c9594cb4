#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

class Chart;
class QFont;

// A chart as a file or a picture, drawn by the chart's own drawing code.
namespace ChartExport
{

// `size` in logical pixels; the picture has size × pixelRatio pixels.
QImage image(const Chart &chart, const QSizeF &size, const QFont &font, double pixelRatio);

// PNG or PDF (one vector page of `size` at 96 logical pixels per inch) by the name's
// suffix, any other suffix as PNG. The file is replaced only once it is complete; throws
// std::runtime_error "Cannot create file …" when it cannot be written, and before any file
// when the font has no Cyrillic letters.
void save(const Chart &chart, const QString &path, const QSizeF &size, const QFont &font,
          double pixelRatio);

bool isPdf(const QString &path);

} // namespace ChartExport
