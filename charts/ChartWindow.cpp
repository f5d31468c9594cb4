/*
 * Shows two charts of the current key on tabs and lets the user save or copy the one in front. A
 * load or a clearing of the key only marks the charts stale; they are rebuilt at once in a visible
 * window, otherwise by the next open. The views draw from the window's own chart objects, so each
 * change to a chart is followed by an update of its view. Saving and copying pass the shown view's
 * chart, size and font to the export code, which draws the chart anew instead of grabbing the
 * widget.
 */
#include "ChartWindow.h"

#include "ChartExport.h"
#include "ChartText.h"
#include "ChartWidget.h"
#include "CurrentKey.h"
#include "DialogButton.h"
#include "ErrorDisplay.h"
#include "FileDialogService.h"
#include "GuardedConnect.h"
#include "Placement.h"
#include "WindowServices.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// The ceiling of the load axis when the user asks for one.
constexpr std::int32_t kCeilingPercent = 200;

constexpr QSize kLeastSize(720, 440);

// A PNG is drawn at twice the window's pixels: sharp when printed or shown enlarged.
constexpr double kPngPixelRatio = 2.0;

} // namespace

ChartWindow::ChartWindow(const CurrentKey &current, const WindowServices &services, QWidget *parent)
    : QWidget(parent, Qt::Window), m_current(current), m_dialogs(services.dialogs),
      m_errors(services.errors)
{
    setObjectName(QStringLiteral("Form_Charts"));
    setWindowTitle(QStringLiteral("Графики"));
    // Closing the main window ends the program, also while the charts are open.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(900, 560);
    // Narrower, the legend of the record chart runs into its title and the band labels into
    // each other; it still fits a screen of 960 × 540 (1920 × 1080 at 200 %).
    setMinimumSize(kLeastSize);

    tabs = new QTabWidget(this);
    spectrumView = new ChartWidget(m_spectrum, tabs);
    recordView = new ChartWidget(m_records, tabs);
    tabs->addTab(spectrumView, QStringLiteral("Спектр нагрузки"));
    tabs->addTab(recordView, QStringLiteral("Записи"));
    // A click on a record leaves the window as a signal; what follows from the choice is up to the
    // receiver.
    recordView->setOnRecordChosen([this](int index) { emit recordChosen(index); });

    hintLabel = new QLabel(this);
    hintLabel->setWordWrap(true);
    ceilingButton = DialogButton(QStringLiteral("До %1 %").arg(kCeilingPercent), this);
    ceilingButton->setCheckable(true);
    ceilingButton->setToolTip(
        QStringLiteral("Шкала загрузки до %1 %: редкие большие значения не сжимают остальные")
            .arg(kCeilingPercent));
    wholeButton = DialogButton(QStringLiteral("Весь ряд"), this);
    saveButton = DialogButton(QStringLiteral("Сохранить..."), this);
    copyButton = DialogButton(QStringLiteral("Копировать"), this);

    // The hint has a line of its own, so that it keeps to two lines in the narrowest window.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ceilingButton);
    buttons->addWidget(wholeButton);
    buttons->addWidget(saveButton);
    buttons->addWidget(copyButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addWidget(hintLabel);
    layout->addLayout(buttons);

    // Connected only now because adding the first tab already emits currentChanged, and showHint
    // needs the label and both record buttons to exist.
    connect(tabs, &QTabWidget::currentChanged, this, [this] { showHint(); });
    connect(ceilingButton, &QPushButton::toggled, this, [this](bool on) {
        m_records.setCeiling(on ? std::optional<std::int32_t>(kCeilingPercent) : std::nullopt);
        recordView->update();
    });
    connect(wholeButton, &QPushButton::clicked, this, [this] {
        // resetView tells whether the view changed, so a chart that is already shown whole is not
        // repainted.
        if (m_records.resetView())
            recordView->update();
    });
    GuardedConnect(saveButton, &QPushButton::clicked, this, m_errors, [this] { saveShownChart(); });
    GuardedConnect(copyButton, &QPushButton::clicked, this, m_errors, [this] { copyShownChart(); });
    GuardedConnect(&m_current, &CurrentKey::loaded, this, m_errors, [this] { keyChanged(); });
    GuardedConnect(&m_current, &CurrentKey::cleared, this, m_errors, [this] { keyChanged(); });
    showHint();
}

// Runs for a loaded key and for a cleared one. While the window is hidden only the mark is set, so
// three keys loaded in a row cost one rebuild, at the next open.
void ChartWindow::keyChanged()
{
    m_stale = true;
    if (isVisible())
        rebuild();
}

void ChartWindow::open(const QWidget *from)
{
    // Rebuilt before the window is shown, so that it never comes up with the charts of an earlier
    // key.
    if (m_stale)
        rebuild();
    // A window that is already visible stays where the user has put it and is only brought to the
    // front.
    if (from && !isVisible())
        PlaceWindow(*this, *from, WindowPlace::Centred);
    show();
    raise();
    activateWindow();
}

void ChartWindow::keyPressEvent(QKeyEvent *event)
{
    // Esc with a modifier held, and every other key, goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChartWindow::rebuild()
{
    // A key read since the last load shows nothing: none of it is decoded yet.
    const ostrevik::LoadedKey &key = m_current.key();
    m_spectrum.setSpectrum(key.valid ? ostrevik::BuildBandLoads(key.image) : ostrevik::BandLoads{});
    m_records.setSeries(key.valid ? ostrevik::BuildRecordSeries(key.image, key.scales)
                                  : ostrevik::RecordSeries{});
    // Cleared only after both charts are set: if building one throws, the mark stays and the next
    // open tries again.
    m_stale = false;
    // The record hint counts points, overloads and gaps of the series, so it has to follow
    // setSeries.
    showHint();
    spectrumView->update();
    recordView->update();
}

void ChartWindow::showHint()
{
    const bool records = tabs->currentWidget() == recordView;
    // Both buttons act on the record chart alone and are hidden while the spectrum is in front.
    ceilingButton->setVisible(records);
    wholeButton->setVisible(records);
    if (!records) {
        hintLabel->setText(QStringLiteral("Лебёдка 1 — сплошные столбцы, лебёдка 2 — штриховка."));
        return;
    }
    const ostrevik::RecordSeries &series = m_records.series();
    hintLabel->setText(
        QStringLiteral("Записей: %1, перегрузок: %2, не расшифровано: %3. Колесо мыши — масштаб, "
                       "перетаскивание — сдвиг, щелчок по точке — запись в окне блоков.")
            .arg(WholeNumberText(static_cast<std::int64_t>(series.points.size())),
                 WholeNumberText(series.overloads), WholeNumberText(series.gaps)));
}

// Anything but the record tab counts as the spectrum, the same test that showHint makes.
ChartWidget &ChartWindow::shownView() const
{
    return tabs->currentWidget() == recordView ? *recordView : *spectrumView;
}

void ChartWindow::saveShownChart()
{
    const ChartWidget &view = shownView();
    // The suggested name ends in .png, but the suffix of the path that comes back decides the
    // format. No path means that nothing is written.
    const std::optional<QString> path =
        m_dialogs.saveFile({QStringLiteral("Рисунок PNG (*.png)"),
                            QStringLiteral("png"),
                            view.chart().title() + QStringLiteral(".png"),
                            {{QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("pdf")}}});
    if (!path)
        return;
    // The view's own size and font give the file the layout seen on the screen. A view of 800 ×
    // 400 becomes a PNG of 1600 × 800 pixels; a PDF takes no pixel ratio.
    ChartExport::save(view.chart(), *path, view.size(), view.font(), kPngPixelRatio);
}

void ChartWindow::copyShownChart()
{
    const ChartWidget &view = shownView();
    // The clipboard picture uses the ratio of the view's screen instead of the PNG's fixed one: at
    // 1.5, a view of 800 × 400 gives 1200 × 600 pixels.
    QGuiApplication::clipboard()->setImage(
        ChartExport::image(view.chart(), view.size(), view.font(), view.devicePixelRatioF()));
}
