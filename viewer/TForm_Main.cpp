#include "TForm_Main.h"

#include "AppMessages.h"
#include "DialogButton.h"
#include "FixedDialog.h"
#include "GuardedConnect.h"
#include "Placement.h"
#include "TForm_SInfo.h"
#include "TextGrid.h"

#include "DecodedBlock.h"
#include "FloatingPointError.h"
#include "SummaryTable.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <filesystem>
#include <optional>
#include <variant>

namespace
{

constexpr int kTicksPerRange = 20;

QString Text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QPushButton *WindowButton(const QString &caption, const QRect &place, QWidget *parent)
{
    QPushButton *button = DialogButton(caption, parent);
    button->setGeometry(place);
    return button;
}

// The key file a drag brings: the first of its files when that is a .512 file on this machine,
// offered to be copied, since the program reads it and leaves it where it is.
std::optional<QString> DraggedKeyFile(const QDropEvent &event)
{
    if (!(event.possibleActions() & Qt::CopyAction))
        return std::nullopt;
    const QList<QUrl> urls = event.mimeData()->urls();
    if (urls.isEmpty())
        return std::nullopt;
    // Empty for an address of another machine.
    const QString path = urls.front().toLocalFile();
    if (!path.endsWith(QStringLiteral(".512")) || QFileInfo(path).isDir())
        return std::nullopt;
    return path;
}

} // namespace

TForm_Main::TForm_Main(CurrentKey &current, const WindowServices &services, QWidget *parent)
    : QDialog(parent), m_current(current), m_messages(services.messages),
      m_dialogs(services.dialogs), m_errors(services.errors)
{
    setObjectName(QStringLiteral("Form_Main"));
    SetUpFixedDialog(*this, QStringLiteral(" Дешифратор  ВЕКСАР  v.4"), {526, 265});
    move(195, 119);
    createControls();
    setAcceptDrops(true);
    // Connected before any other window: the main window shows a new key first, then the
    // others follow it.
    GuardedConnect(&m_current, &CurrentKey::loaded, this, m_errors, [this] { keyLoaded(); });
    GuardedConnect(&m_current, &CurrentKey::cleared, this, m_errors, [this] { ClearView(); });
}

void TForm_Main::createControls()
{
    // The bevel first, so that the buttons lie on top of it.
    Bevel3 = new QFrame(this);
    Bevel3->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel3->setGeometry(323, 229, 201, 34);

    StringGrid_D = new QTableWidget(this);
    StringGrid_D->setObjectName(QStringLiteral("StringGrid_D"));
    StringGrid_D->setGeometry(2, 5, 316, 258);
    SetUpTextGrid(*StringGrid_D, ostrevik::kSummaryRows, {185, 63, 184}, 16);

    Button_LFile = WindowButton(QStringLiteral("Файл"), {330, 234, 55, 25}, this);
    Button_Key = WindowButton(QStringLiteral("Ключ"), {394, 234, 59, 25}, this);
    Button_Rp = WindowButton(QStringLiteral("Отчет"), {461, 234, 57, 25}, this);
    Button_Rp->setEnabled(false);

    StringGrid_O = new QTableWidget(this);
    StringGrid_O->setObjectName(QStringLiteral("StringGrid_O"));
    StringGrid_O->setGeometry(322, 5, 202, 173);
    SetUpTextGrid(*StringGrid_O, ostrevik::kBlockRows, {116, 116}, 16);

    TrackBar_Sel = new BlockTrackBar(m_errors, this);
    TrackBar_Sel->setObjectName(QStringLiteral("TrackBar_Sel"));
    TrackBar_Sel->setGeometry(316, 181, 215, 24);
    TrackBar_Sel->setEnabled(false);
    TrackBar_Sel->setOnChange([this] { TrackBar_SelChange(); });

    StaticText_SelT = new QLabel(QStringLiteral("Навигация ( Home / End / Pg / Cur ) :"), this);
    StaticText_SelT->setGeometry(323, 207, 201, 17);
    StaticText_SelT->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StaticText_SelT->setAlignment(Qt::AlignCenter);

    setGridBackgrounds(palette().color(QPalette::Button));

    setTabOrder(Button_LFile, TrackBar_Sel);
    setTabOrder(TrackBar_Sel, StringGrid_D);
    setTabOrder(StringGrid_D, Button_Key);
    setTabOrder(Button_Key, Button_Rp);
    setTabOrder(Button_Rp, StringGrid_O);

    PopupMenu_Sys = new QMenu(this);
    N1 = PopupMenu_Sys->addAction(QStringLiteral("Данные юстировки"));
    N1->setEnabled(false);

    GuardedConnect(Button_LFile, &QPushButton::clicked, this, m_errors,
                   [this] { Button_LFileClick(); });
    GuardedConnect(N1, &QAction::triggered, this, m_errors, [this] { N1Click(); });
    connect(Button_Key, &QPushButton::clicked, this, &TForm_Main::keyWindowRequested);
    connect(Button_Rp, &QPushButton::clicked, this, &TForm_Main::reportWindowRequested);
    Button_LFile->setFocus();
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool TForm_Main::eventFilter(QObject *watched, QEvent *event)
{
    // A disabled control takes the right click and drops it, where the window's menu must
    // open all the same.
    if (event->type() == QEvent::ContextMenu) {
        const auto *control = qobject_cast<QWidget *>(watched);
        if (control && !control->isEnabled()) {
            PopupMenu_Sys->exec(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_Main::Button_LFileClick()
{
    const std::optional<QString> path =
        m_dialogs.openFile({QStringLiteral("Образ Key (*.512)"), QStringLiteral("512"), QString()});
    if (path)
        openFile(*path);
}

std::string TForm_Main::decimalSeparator() const
{
    return m_numberLocale.decimalPoint().toStdString();
}

bool TForm_Main::openFile(const QString &path)
{
    // The file is loaded beside the key on show: a refused file must not replace what the
    // browser, the calibration window and a save work on.
    std::variant<ostrevik::LoadedKey, ostrevik::LoadFailure> loaded =
        ostrevik::LoadKeyFile(std::filesystem::path(path.toStdU16String()), decimalSeparator());
    if (const auto *failure = std::get_if<ostrevik::LoadFailure>(&loaded)) {
        ShowMessage(m_messages, Text(ostrevik::LoadFailureText(*failure)));
        return false;
    }
    if (!showKey(std::get<ostrevik::LoadedKey>(std::move(loaded))))
        return false;
    emit fileOpened(keyImage(), path);
    return true;
}

bool TForm_Main::openImage(const ostrevik::KeyImage &image, ostrevik::KeySource source)
{
    return showKey(ostrevik::LoadKey(image, std::move(source), decimalSeparator()));
}

bool TForm_Main::showKey(ostrevik::LoadedKey key)
{
    if (!key.valid) {
        ShowMessage(m_messages, Text(ostrevik::LoadFailureText(ostrevik::LoadFailure::NotAKey)));
        return false;
    }
    m_current.load(std::move(key));
    return true;
}

void TForm_Main::keyLoaded()
{
    const ostrevik::LoadedKey &key = m_current.key();
    m_winchScales = key.scales;
    fillSummary();
    m_lastBlockIndex = key.lastBlockIndex;
    showFirstBlock();
    takeBlockRange();
    Button_Rp->setEnabled(true);
    setGridBackgrounds(Qt::white);
    N1->setEnabled(true);
    for (QAction *action : m_imageActions)
        action->setEnabled(true);
}

void TForm_Main::fillSummary()
{
    const ostrevik::SummaryTable &table = m_current.key().summaryTable;
    for (int r = 0; r < ostrevik::kSummaryRows; ++r) {
        const ostrevik::SummaryRow &row = table[static_cast<std::size_t>(r)];
        SetCellText(*StringGrid_D, r, 0, Text(row.label));
        SetCellText(*StringGrid_D, r, 1, Text(row.winch1));
        SetCellText(*StringGrid_D, r, 2, Text(row.winch2));
    }
}

void TForm_Main::showFirstBlock()
{
    if (m_lastBlockIndex < 0) {
        // An empty record area: nothing to decode, nothing of the previous key on show.
        ClearColumn(*StringGrid_O, 1);
        return;
    }
    try {
        ShowBlock(0);
    } catch (const ostrevik::FloatingPointError &e) {
        // The summary is good and stays usable: the browser and the report still take
        // the new image, only this block has no texts.
        m_errors.show(e);
        for (int r = 0; r < ostrevik::kBlockRows; ++r)
            SetCellText(*StringGrid_O, r, 0, Text(ostrevik::DecodedBlock::labels()[r]));
        ClearColumn(*StringGrid_O, 1);
    }
}

void TForm_Main::takeBlockRange()
{
    if (m_lastBlockIndex < 0) {
        TrackBar_Sel->setEmptyRange();
        TrackBar_Sel->setEnabled(false);
        return;
    }
    // The thumb goes where the grid is: block 0, already shown.
    TrackBar_Sel->setPositionQuietly(0);
    TrackBar_Sel->setRangeMaximum(m_lastBlockIndex);
    TrackBar_Sel->setSelectionRange(0, m_lastBlockIndex);
    TrackBar_Sel->setTickFrequency(m_lastBlockIndex / kTicksPerRange);
    TrackBar_Sel->setEnabled(true);
}

void TForm_Main::ShowBlock(int index)
{
    const ostrevik::DecodedBlock block =
        ostrevik::DecodeBlock(m_current.key().records, m_winchScales, index);
    for (int r = 0; r < ostrevik::kBlockRows; ++r) {
        SetCellText(*StringGrid_O, r, 0, Text(ostrevik::DecodedBlock::labels()[r]));
        SetCellText(*StringGrid_O, r, 1, Text(block.texts[static_cast<std::size_t>(r)]));
    }
}

void TForm_Main::TrackBar_SelChange()
{
    ShowBlock(TrackBar_Sel->position());
}

void TForm_Main::ClearView()
{
    // Both winches' values go: the labels are all that stays of the previous file.
    ClearColumn(*StringGrid_D, 1);
    ClearColumn(*StringGrid_D, 2);
    ClearColumn(*StringGrid_O, 1);
    // No block of the new key is decoded with the calibration of the previous file.
    TrackBar_Sel->setPositionQuietly(0);
    TrackBar_Sel->setEnabled(false);
    Button_Rp->setEnabled(false);
}

QAction *TForm_Main::addImageAction(const QString &text, std::function<void()> handler)
{
    QAction *action = addMenuAction(text, std::move(handler));
    action->setEnabled(N1->isEnabled());
    m_imageActions.push_back(action);
    return action;
}

QAction *TForm_Main::addMenuAction(const QString &text, std::function<void()> handler)
{
    QAction *action = PopupMenu_Sys->addAction(text);
    GuardedConnect(action, &QAction::triggered, this, m_errors, std::move(handler));
    return action;
}

void TForm_Main::showRecord(int index)
{
    TrackBar_Sel->moveAsUser(index);
}

void TForm_Main::N1Click()
{
    if (!m_calibrationWindow)
        return;
    PlaceWindow(*m_calibrationWindow, *this, WindowPlace::Below);
    m_calibrationWindow->showCalibration(keyImage());
    m_calibrationWindow->exec();
}

void TForm_Main::attachCalibrationWindow(TForm_SInfo &window)
{
    m_calibrationWindow = &window;
}

QString TForm_Main::summaryCell(int row, int column) const
{
    return CellText(*StringGrid_D, row, column);
}

QString TForm_Main::blockCell(int row) const
{
    return CellText(*StringGrid_O, row, 1);
}

ReportSource::BlockTexts TForm_Main::browseToBlock(int index)
{
    TrackBar_Sel->setPosition(index);
    ShowBlock(index);
    BlockTexts texts;
    for (int r = 0; r < ostrevik::kBlockRows; ++r)
        texts[static_cast<std::size_t>(r)] = blockCell(r);
    return texts;
}

void TForm_Main::setGridBackgrounds(const QColor &color)
{
    SetGridBackground(*StringGrid_D, color);
    SetGridBackground(*StringGrid_O, color);
}

void TForm_Main::keyPressEvent(QKeyEvent *event)
{
    // The main window is a dialog, but Esc must not close the program.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm_Main::contextMenuEvent(QContextMenuEvent *event)
{
    // The controls leave the right click to the window, so the menu opens anywhere.
    PopupMenu_Sys->exec(event->globalPos());
}

void TForm_Main::dragEnterEvent(QDragEnterEvent *event)
{
    if (DraggedKeyFile(*event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm_Main::dropEvent(QDropEvent *event)
{
    const std::optional<QString> path = DraggedKeyFile(*event);
    if (!path) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The file manager the file came from waits until the drop is over: the file opens after
    // it, so that a refusal's box does not hold that up.
    QTimer::singleShot(0, this, [this, path = *path] { m_errors.run([&] { openFile(path); }); });
}
