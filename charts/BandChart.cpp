/*
 * Turns the load counts of two winches into two side-by-side bar plots and answers pointer hits on
 * them. layout() computes the legend strip, both plots and their bars from the area and the font
 * metrics; draw() paints that result and toolTipAt() searches the same bars, so both rest on one
 * geometry. Nothing is cached: each call lays out again from m_spectrum, so a new spectrum takes
 * effect at the next draw.
 */
#include "BandChart.h"

#include "ChartPlot.h"
#include "ChartText.h"

#include <QPainter>

#include <algorithm>

namespace
{

const QColor kWinch1(31, 87, 160);
const QColor kWinch2Fill(253, 214, 160);
const QColor kWinch2Lines(196, 98, 0);

constexpr double kMinutesPerHour = 60.0;

// The value in the unit of its panel's axis: 90 minutes become 1.5 hours, cycles stay as they are.
// Scale and bar height must both use it, or the bars would not fit their ticks.
double Shown(BandChart::Panel panel, std::uint32_t value)
{
    return panel == BandChart::Panel::Time ? value / kMinutesPerHour : value;
}

void DrawBar(QPainter &painter, const QRectF &bar, int winch)
{
    // Fill, hatch and outline all use the snapped rectangle, so they share the same edges.
    const QRectF rect = CrispRect(bar, painter.device()->devicePixelRatioF());
    painter.save();
    if (winch == 1) {
        painter.fillRect(rect, kWinch1);
    } else {
        painter.fillRect(rect, kWinch2Fill);
        painter.setPen(QPen(kWinch2Lines, 1.2));
        DrawHatch(painter, rect, 5.0);
        // Width 0 is a cosmetic pen, one device pixel wide at any scale.
        painter.setPen(QPen(kWinch2Lines, 0));
        painter.setBrush(Qt::NoBrush);
        // The outline inside the bar, on the middle of its edge pixels.
        const double half = 0.5 / painter.device()->devicePixelRatioF();
        painter.drawRect(rect.adjusted(half, half, -half, -half));
    }
    painter.restore();
}

} // namespace

struct BandChart::Layout {
    QRectF legend;
    std::vector<ChartPlot> plots;
    std::vector<Bar> bars;
};

BandChart::BandChart(const ostrevik::BandLoads &spectrum) : m_spectrum(spectrum) {}

QString BandChart::title() const
{
    return QStringLiteral("Спектр нагрузки");
}

QString BandChart::bandLabel(int band)
{
    static const char16_t *const ranges[] = {u"5–24 %", u"25–49 %", u"50–74 %", u"75–99 %",
                                             u"> 100 %"};
    // The band counts from 1, so only 1 to 5 are valid: anything else would index outside the
    // array.
    return QStringLiteral("Q%1\n").arg(band) + QString::fromUtf16(ranges[band - 1]);
}

BandChart::Layout BandChart::layout(const QRectF &area, const QFontMetricsF &metrics) const
{
    Layout l;
    const double line = metrics.height();
    l.legend = QRectF(area.left(), area.top(), area.width(), line * 1.8);
    const QRectF panels(area.left(), l.legend.bottom(), area.width(),
                        area.height() - l.legend.height());
    const Panel kinds[] = {Panel::Cycles, Panel::Time};
    for (int p = 0; p < 2; ++p) {
        const Panel panel = kinds[p];
        const auto &values = panel == Panel::Cycles ? m_spectrum.cycles : m_spectrum.minutes;
        // Both winches share one maximum, so their bars can be compared within a panel. If all
        // values are zero, top stays 0 and ChartScale widens the range to 0 to 1.
        double top = 0.0;
        for (const auto &winch : values)
            for (const std::uint32_t v : winch)
                top = std::max(top, Shown(panel, v));
        const QRectF box(panels.left() + p * panels.width() / 2, panels.top(), panels.width() / 2,
                         panels.height());
        const bool cycles = panel == Panel::Cycles;
        // Cycles ask for whole-number steps, hours may have fractional ones. The final 2 reserves
        // two text lines under the plot, because bandLabel() puts the percent range on a second
        // line.
        l.plots.emplace_back(
            box, metrics, ChartScale(0.0, top, 6, cycles),
            ChartPlot::Texts{cycles ? QStringLiteral("Рабочие циклы")
                                    : QStringLiteral("Время под нагрузкой"),
                             cycles ? QStringLiteral("Число циклов") : QStringLiteral("Часы"),
                             QStringLiteral("Диапазон загрузки")},
            2);
        const ChartPlot &plot = l.plots.back();
        // Each band gets a fifth of the width. In a group 100 wide the centre is at 50, winch 1
        // spans 16 to 48 and winch 2 spans 52 to 84, leaving a gap of 4 between them.
        const double group = plot.rect().width() / ostrevik::kBandCount;
        const double barWidth = group * 0.32;
        for (int band = 1; band <= ostrevik::kBandCount; ++band) {
            const double centre = plot.rect().left() + group * (band - 0.5);
            for (int winch = 1; winch <= 2; ++winch) {
                const std::uint32_t value = values[winch - 1][band - 1];
                const double left =
                    winch == 1 ? centre - barWidth - group * 0.02 : centre + group * 0.02;
                // The scale starts at 0, so a zero value lands on the plot's bottom and its bar
                // has no height. It is still added to the list, which lets the tooltip find it.
                const double y = plot.yOf(Shown(panel, value));
                l.bars.push_back(
                    {panel, winch, band, value,
                     QRectF(QPointF(left, y), QPointF(left + barWidth, plot.rect().bottom()))});
            }
        }
    }
    return l;
}

std::vector<BandChart::Bar> BandChart::bars(const QRectF &area, const QFontMetricsF &metrics) const
{
    return layout(area, metrics).bars;
}

void BandChart::draw(QPainter &painter, const QRectF &area) const
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    const Layout l = layout(area, metrics);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(area, Qt::white);
    for (const ChartPlot &plot : l.plots) {
        plot.drawFrame(painter);
        // The same group width and centre as in layout(); if one changes without the other, the
        // labels move away from their bars.
        const double group = plot.rect().width() / ostrevik::kBandCount;
        for (int band = 1; band <= ostrevik::kBandCount; ++band)
            plot.drawLabel(painter, plot.rect().left() + group * (band - 0.5), bandLabel(band));
    }
    for (const Bar &bar : l.bars)
        DrawBar(painter, bar.rect, bar.winch);

    // The legend: a swatch of each winch's bar with its name.
    const double line = metrics.height();
    // The legend is built from the right edge leftwards, x being the left end of what is placed so
    // far. Winch 2 therefore comes first, so that winch 1 reads first from the left.
    double x = l.legend.right() - line;
    for (int winch = 2; winch >= 1; --winch) {
        const QString name = QStringLiteral("Лебёдка %1").arg(winch);
        x -= metrics.horizontalAdvance(name);
        painter.setPen(Qt::black);
        painter.drawText(
            QRectF(x, l.legend.top(), metrics.horizontalAdvance(name) + 2, l.legend.height()),
            Qt::AlignLeft | Qt::AlignVCenter, name);
        x -= line * 1.6;
        DrawBar(painter, QRectF(x, l.legend.center().y() - line * 0.4, line * 1.2, line * 0.8),
                winch);
        x -= line * 1.5;
    }
    // The chart title shares the legend's strip and starts at its left, while the legend grows
    // towards it from the right.
    ChartPlot::drawTitle(painter, l.legend.adjusted(line * 0.5, 0, 0, 0), title());
    painter.restore();
}

QString BandChart::toolTipAt(const QRectF &area, const QFont &font, const QPointF &point) const
{
    for (const Bar &bar : bars(area, QFontMetricsF(font))) {
        // A bar of no height is still found over its band's baseline.
        const QRectF target = bar.rect.adjusted(0, -4, 0, 0);
        if (!target.contains(point))
            continue;
        // The label's line break becomes a space to keep the heading on one line, as in "Лебёдка
        // 1, Q2 25–49 %".
        const QString head = QStringLiteral("Лебёдка %1, %2")
                                 .arg(bar.winch)
                                 .arg(bandLabel(bar.band).replace(u'\n', u' '));
        if (bar.panel == Panel::Cycles)
            return head + QStringLiteral("\nРабочих циклов: ") + WholeNumberText(bar.value);
        // The bar keeps the raw minutes although its height is in hours, so the exact count can be
        // shown here.
        return head + QStringLiteral("\nВремя под нагрузкой: ") + HoursMinutesText(bar.value) +
               QStringLiteral(" (%1 мин)").arg(WholeNumberText(bar.value));
    }
    return {};
}
