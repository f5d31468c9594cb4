/*
 * Shows the fleet's rows in a table and lets the user filter, sort, open and export them. A
 * request for rows goes out with the locale's decimal separator, and its answer, perhaps later, is
 * put into the model by a callback. A filter model stands between that model and the table, so a
 * row of the table must be mapped back before the model is asked about it. Whatever changes the
 * rows or the filter here ends by counting anew.
 */
#include "FleetWindow.h"

#include "FleetFilterModel.h"
#include "FleetModel.h"

#include "DialogButton.h"
#include "GuardedConnect.h"
#include "Placement.h"

#include "CsvText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <array>
#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

namespace
{

// The state box is filled from this array and read back through it, one place further on, as its
// entry 0 sets no filter: entry 1 is Within, entry 2 Warning.
constexpr std::array kStates = {
    ostrevik::FleetState::Within,      ostrevik::FleetState::Warning,
    ostrevik::FleetState::Exhausted,   ostrevik::FleetState::NoDesign,
    ostrevik::FleetState::LittleData,  ostrevik::FleetState::SpecialAssessment,
    ostrevik::FleetState::NoAssessment};

// Enough cranes to fit the columns to, whatever the size of the fleet.
constexpr int kFittedRows = 200;

} // namespace

FleetWindow::FleetWindow(const QWidget &mainWindow, RowsRequest rows,
                         const WindowServices &services, QWidget *parent)
    : QDialog(parent), m_mainWindow(mainWindow), m_rows(std::move(rows)),
      m_dialogs(services.dialogs), m_errors(services.errors), m_model(new FleetModel(this)),
      m_shown(new FleetFilterModel(this))
{
    setObjectName(u"fleetWindow"_s);
    setWindowTitle(u" Ресурс парка"_s);
    // It takes the archive window's font, as a window of it.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_shown->setSourceModel(m_model);
    createControls();
}

void FleetWindow::createControls()
{
    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setClearButtonEnabled(true);
    auto *filterLabel = new QLabel(u"&Найти:"_s, this);
    filterLabel->setBuddy(m_filterEdit);
    m_stateBox = new QComboBox(this);
    m_stateBox->addItem(u"все состояния"_s);
    for (const ostrevik::FleetState state : kStates)
        m_stateBox->addItem(QString::fromStdString(ostrevik::FleetStateText(state)));
    auto *stateLabel = new QLabel(u"&Состояние:"_s, this);
    stateLabel->setBuddy(m_stateBox);

    m_table = new QTableView(this);
    m_table->setObjectName(u"fleetTable"_s);
    m_table->setModel(m_shown);
    m_table->setSortingEnabled(true);
    // Enabling the sorting has already sorted by whatever section the header indicated; this sets
    // the order the window starts with.
    m_table->sortByColumn(ostrevik::kFleetLimiter, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // A row per crane of a large fleet: fixed heights, so that no row is measured.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Bounds what resizeColumnsToContents() measures at each showRows(); a wider text in a row not
    // measured may be cut short in its column.
    m_table->horizontalHeader()->setResizeContentsPrecision(kFittedRows);
    m_countLabel = new QLabel(this);

    m_openButton = DialogButton(u"&Открыть"_s, this);
    m_exportButton = DialogButton(u"&Экспорт CSV…"_s, this);
    m_refreshButton = DialogButton(u"О&бновить"_s, this);
    m_closeButton = DialogButton(u"&Закрыть"_s, this);

    auto *filters = new QHBoxLayout;
    filters->addWidget(filterLabel);
    filters->addWidget(m_filterEdit, 1);
    filters->addWidget(stateLabel);
    filters->addWidget(m_stateBox);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_openButton);
    buttons->addWidget(m_exportButton);
    buttons->addWidget(m_refreshButton);
    buttons->addWidget(m_countLabel, 1);
    buttons->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    // Connected only once every control exists: the first addItem() above has already changed the
    // box's index, and both filter handlers end in showCount(), which needs the count label.
    GuardedConnect(m_filterEdit, &QLineEdit::textChanged, this, m_errors, [this] {
        m_shown->setText(m_filterEdit->text());
        showCount();
    });
    GuardedConnect(m_stateBox, &QComboBox::currentIndexChanged, this, m_errors, [this] {
        const int index = m_stateBox->currentIndex();
        // Index 2 gives kStates[1], Warning; 0, or -1 for no entry at all, lifts the filter.
        m_shown->setState(index <= 0 ? std::nullopt
                                     : std::optional(kStates[static_cast<std::size_t>(index - 1)]));
        showCount();
    });
    GuardedConnect(m_openButton, &QPushButton::clicked, this, m_errors,
                   [this] { openSelectedReadout(); });
    GuardedConnect(m_table, &QTableView::activated, this, m_errors,
                   [this] { openSelectedReadout(); });
    GuardedConnect(m_exportButton, &QPushButton::clicked, this, m_errors, [this] { exportCsv(); });
    GuardedConnect(m_refreshButton, &QPushButton::clicked, this, m_errors, [this] { refresh(); });
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    const std::pair<QWidget *, QString> named[] = {
        {m_filterEdit, u"filterEdit"_s},     {m_stateBox, u"stateBox"_s},
        {m_countLabel, u"countLabel"_s},     {m_openButton, u"openButton"_s},
        {m_exportButton, u"exportButton"_s}, {m_refreshButton, u"refreshButton"_s},
        {m_closeButton, u"closeButton"_s}};
    for (const auto &[widget, name] : named)
        widget->setObjectName(name);
    resize(1000, 560);
}

void FleetWindow::showFleet()
{
    m_rows(m_numberLocale.decimalPoint(), [this](const Rows &rows) {
        showRows(rows);
        // Only a window about to appear is sized and placed; one already open keeps the size and
        // place the user gave it.
        if (!isVisible()) {
            // Wide enough for every column as its texts need, as far as the screen allows.
            const QMargins margins = layout()->contentsMargins();
            // The header's length is right only after showRows() has fitted the columns. With
            // columns of 1100, a scroll bar of 17, a frame of 1 and margins of 9 a side, the
            // window needs 1137: it gets that on a screen 1920 wide, but 1024 on one of 1024. It
            // is never made narrower than it was, unless the screen is.
            const int table = m_table->horizontalHeader()->length() +
                              m_table->verticalScrollBar()->sizeHint().width() +
                              2 * m_table->frameWidth();
            const QRect screen = m_mainWindow.screen()->availableGeometry();
            resize(std::min(std::max(width(), table + margins.left() + margins.right()),
                            screen.width()),
                   height());
            PlaceWindow(*this, m_mainWindow, WindowPlace::Centred);
        }
        show();
        raise();
        activateWindow();
    });
}

void FleetWindow::refresh()
{
    m_rows(m_numberLocale.decimalPoint(), [this](const Rows &rows) { showRows(rows); });
}

void FleetWindow::craneChanged(std::uint16_t limiterId, std::uint16_t installDate)
{
    if (!isVisible() || !m_crane)
        return;
    // The crane's numbers are kept for the answer, since an empty table, sent when the crane has
    // gone, names no crane itself.
    m_crane(limiterId, installDate, m_numberLocale.decimalPoint(),
            [this, limiterId, installDate](const Rows &row) {
                m_model->replaceCrane(limiterId, installDate, *row);
                showCount();
            });
}

void FleetWindow::showRows(const Rows &rows)
{
    // The table must be set first, as the columns are fitted to the texts it brings.
    m_model->setTable(rows);
    m_table->resizeColumnsToContents();
    showCount();
}

void FleetWindow::showCount()
{
    // The first figure counts the rows the filter lets through, the second those before it.
    m_countLabel->setText(u"Кранов: %1 из %2"_s.arg(m_shown->rowCount()).arg(m_model->rowCount()));
}

void FleetWindow::openSelectedReadout()
{
    // With no current row the mapped index is invalid too, so the button then does nothing.
    const QModelIndex current = m_shown->mapToSource(m_table->currentIndex());
    if (!current.isValid())
        return;
    emit readoutChosen(QString::fromStdString(m_model->fleetRow(current.row()).hash));
}

void FleetWindow::exportCsv()
{
    const std::optional<QString> path =
        m_dialogs.saveFile({u"Таблица CSV (*.csv)"_s, u"csv"_s,
                            m_lastPath.isEmpty() ? u"Ресурс парка.csv"_s : m_lastPath});
    if (!path)
        return;
    // The rows as shown, in their order, with a point in the figures for any program that
    // reads the file.
    std::string text = ostrevik::CsvRecord(ostrevik::FleetColumnTitles());
    for (int r = 0; r < m_shown->rowCount(); ++r) {
        // Two steps lead to the texts: from the shown row to the model's row, then through
        // tableRow() to the row of the table, whose numbering need not be the model's.
        const int source = m_shown->mapToSource(m_shown->index(r, 0)).row();
        text += ostrevik::CsvRecord(m_model->table().texts(m_model->tableRow(source), "."));
    }
    QSaveFile file(*path);
    // QSaveFile writes beside the target and replaces it only in commit(), so a failure at any of
    // the three steps leaves an earlier file as it was. A short write counts as a failure. Without
    // the Text flag the line ends go out as CsvRecord() made them.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit())
        throw std::runtime_error(
            u"Файл %1 не записан: %2"_s.arg(*path, file.errorString()).toStdString());
    // Reached only after a successful commit, so a path that failed is not offered next time.
    m_lastPath = *path;
}
