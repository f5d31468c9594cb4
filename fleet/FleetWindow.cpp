#include "FleetWindow.h"

#include "FleetFilterModel.h"
#include "FleetModel.h"

#include "DialogButton.h"
#include "GuardedConnect.h"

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

using namespace Qt::StringLiterals;

namespace
{

constexpr std::array kStates = {ostrevik::FleetState::Within, ostrevik::FleetState::Warning,
                                ostrevik::FleetState::Exhausted, ostrevik::FleetState::NoDesign,
                                ostrevik::FleetState::LittleData};

} // namespace

FleetWindow::FleetWindow(const QWidget &mainWindow, RowsRequest rows, FileDialogService &dialogs,
                         const ErrorDisplay &errors, QWidget *parent)
    : QDialog(parent), m_mainWindow(mainWindow), m_rows(std::move(rows)), m_dialogs(dialogs),
      m_errors(errors), m_model(new FleetModel(this)), m_shown(new FleetFilterModel(this))
{
    setObjectName(u"Form_Fleet"_s);
    setWindowTitle(u" Ресурс парка"_s);
    // It takes the archive window's font, as a window of it.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_shown->setSourceModel(m_model);
    createControls();
}

void FleetWindow::createControls()
{
    Edit_Filter = new QLineEdit(this);
    Edit_Filter->setClearButtonEnabled(true);
    auto *filterLabel = new QLabel(u"&Найти:"_s, this);
    filterLabel->setBuddy(Edit_Filter);
    ComboBox_State = new QComboBox(this);
    ComboBox_State->addItem(u"все состояния"_s);
    for (const ostrevik::FleetState state : kStates)
        ComboBox_State->addItem(QString::fromStdString(ostrevik::FleetStateText(state)));
    auto *stateLabel = new QLabel(u"&Состояние:"_s, this);
    stateLabel->setBuddy(ComboBox_State);

    Grid_Fleet = new QTableView(this);
    Grid_Fleet->setObjectName(u"Grid_Fleet"_s);
    Grid_Fleet->setModel(m_shown);
    Grid_Fleet->setSortingEnabled(true);
    Grid_Fleet->sortByColumn(ostrevik::kFleetLimiter, Qt::AscendingOrder);
    Grid_Fleet->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Fleet->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_Fleet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Fleet->verticalHeader()->hide();
    // A row per crane of a large fleet: fixed heights, so that no row is measured.
    Grid_Fleet->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid_Fleet->horizontalHeader()->setStretchLastSection(true);
    Label_Count = new QLabel(this);

    Button_Open = DialogButton(u"&Открыть"_s, this);
    Button_Export = DialogButton(u"&Экспорт CSV…"_s, this);
    Button_Refresh = DialogButton(u"О&бновить"_s, this);
    Button_Close = DialogButton(u"&Закрыть"_s, this);

    auto *filters = new QHBoxLayout;
    filters->addWidget(filterLabel);
    filters->addWidget(Edit_Filter, 1);
    filters->addWidget(stateLabel);
    filters->addWidget(ComboBox_State);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button_Open);
    buttons->addWidget(Button_Export);
    buttons->addWidget(Button_Refresh);
    buttons->addWidget(Label_Count, 1);
    buttons->addWidget(Button_Close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(Grid_Fleet, 1);
    layout->addLayout(buttons);

    GuardedConnect(Edit_Filter, &QLineEdit::textChanged, this, m_errors, [this] {
        m_shown->setText(Edit_Filter->text());
        showCount();
    });
    GuardedConnect(ComboBox_State, &QComboBox::currentIndexChanged, this, m_errors, [this] {
        const int index = ComboBox_State->currentIndex();
        m_shown->setState(index <= 0 ? std::nullopt
                                     : std::optional(kStates[static_cast<std::size_t>(index - 1)]));
        showCount();
    });
    GuardedConnect(Button_Open, &QPushButton::clicked, this, m_errors,
                   [this] { Button_OpenClick(); });
    GuardedConnect(Grid_Fleet, &QTableView::activated, this, m_errors,
                   [this] { Button_OpenClick(); });
    GuardedConnect(Button_Export, &QPushButton::clicked, this, m_errors,
                   [this] { Button_ExportClick(); });
    GuardedConnect(Button_Refresh, &QPushButton::clicked, this, m_errors, [this] { refresh(); });
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 560);
}

void FleetWindow::showFleet()
{
    m_rows([this](const Rows &rows) {
        showRows(rows);
        if (!isVisible()) {
            // Wide enough for every column as its texts need, as far as the screen allows.
            const QMargins margins = layout()->contentsMargins();
            const int table = Grid_Fleet->horizontalHeader()->length() +
                              Grid_Fleet->verticalScrollBar()->sizeHint().width() +
                              2 * Grid_Fleet->frameWidth();
            const QRect screen = m_mainWindow.screen()->availableGeometry();
            resize(std::min(std::max(width(), table + margins.left() + margins.right()),
                            screen.width()),
                   height());
            const QRect main = m_mainWindow.frameGeometry();
            move(main.center() - QPoint(width() / 2, height() / 2));
        }
        show();
        raise();
        activateWindow();
    });
}

void FleetWindow::refresh()
{
    m_rows([this](const Rows &rows) { showRows(rows); });
}

void FleetWindow::showRows(const Rows &rows)
{
    m_model->setRows(rows, m_numberLocale.decimalPoint());
    Grid_Fleet->resizeColumnsToContents();
    showCount();
}

void FleetWindow::showCount()
{
    Label_Count->setText(u"Кранов: %1 из %2"_s.arg(m_shown->rowCount()).arg(m_model->rowCount()));
}

void FleetWindow::Button_OpenClick()
{
    const QModelIndex current = m_shown->mapToSource(Grid_Fleet->currentIndex());
    if (!current.isValid())
        return;
    emit readoutChosen(QString::fromStdString(m_model->fleetRow(current.row()).crane.hash));
}

void FleetWindow::Button_ExportClick()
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
        const int source = m_shown->mapToSource(m_shown->index(r, 0)).row();
        text += ostrevik::CsvRecord(ostrevik::FleetRowTexts(m_model->fleetRow(source), "."));
    }
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit())
        throw std::runtime_error(
            u"Файл %1 не записан: %2"_s.arg(*path, file.errorString()).toStdString());
    m_lastPath = *path;
}
