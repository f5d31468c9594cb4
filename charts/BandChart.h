#pragma once

#include "Chart.h"

#include "BandLoads.h"

#include <QFontMetricsF>

#include <vector>

// The load spectrum of both winches: work cycles per load band beside the time under
// load per band, a bar per winch in each band (winch 2 hatched).
class BandChart : public Chart
{
public:
    enum class Panel { Cycles, Time };
    struct Bar {
        Panel panel;
        int winch;           // 1 or 2
        int band;            // 1 to 5
        std::uint32_t value; // cycles, or minutes under load
        QRectF rect;
    };

    explicit BandChart(const ostrevik::BandLoads &spectrum = {});
    void setSpectrum(const ostrevik::BandLoads &spectrum) { m_spectrum = spectrum; }

    QString title() const override;
    void draw(QPainter &painter, const QRectF &area) const override;
    QString toolTipAt(const QRectF &area, const QFont &font, const QPointF &point) const override;

    // Every bar as it is drawn into `area`, cycles first, winch 1 before winch 2 in a band.
    std::vector<Bar> bars(const QRectF &area, const QFontMetricsF &metrics) const;
    // "Q1" and its percent range, as the labels under the bars show it.
    static QString bandLabel(int band);

private:
    struct Layout;
    Layout layout(const QRectF &area, const QFontMetricsF &metrics) const;

    ostrevik::BandLoads m_spectrum;
};
