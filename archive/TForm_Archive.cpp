/*
 * Shows the cranes of a key archive, the readouts of the chosen crane and a comparison of two of
 * them, and opens, imports, exports and removes readouts. Archive work goes to archiveCall as one
 * function that gets the KeyArchive and further ones that bring the outcome back to the window;
 * the work runs on copies, not on widgets or on pointers into m_cranes and m_readouts. refresh
 * lists the cranes, showCranes selects one and showReadouts asks for its readouts, so one refresh
 * leads to a second call. Grid rows are matched with m_cranes and m_readouts by index, so a list
 * and its grid must change together.
 */
#include "TForm_Archive.h"

#include "AppMessages.h"
#include "ArchiveError.h"
#include "ArchiveFiles.h"
#include "ArchiveRecorder.h"
#include "DialogButton.h"
#include "GuardedConnect.h"

#include "NumberText.h"
#include "ReadoutComparison.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>

#include <algorithm>
#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace
{

// The number holds two pairs of decimal digits, split by division and remainder: 2403 gives 24 and
// 3, shown as "2024-03". The zero padding keeps the texts equally long.
QString InstallDateText(std::uint16_t date)
{
    return u"20%1-%2"_s.arg(date / 100, 2, 10, QChar(u'0')).arg(date % 100, 2, 10, QChar(u'0'));
}

// Splits a count of minutes into hours and the minutes left over: 7509 is 125 hours and 9 minutes.
// PadNumber gets the widths 5 and 2 for the two parts.
QString HoursText(std::uint32_t minutes)
{
    return QString::fromStdString(ostrevik::PadNumber(minutes / 60, 5) + ":" +
                                  ostrevik::PadNumber(minutes % 60, 2));
}

// Makes an empty, read-only grid that selects whole rows; the parent owns it. Sorting stays off,
// which matters because a row number is used as an index into the list behind the grid.
QTableWidget *CreateGrid(QWidget *parent, const QStringList &headers,
                         QAbstractItemView::SelectionMode selection)
{
    auto *grid = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    grid->setHorizontalHeaderLabels(headers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(selection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control instead of walking through its cells.
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return grid;
}

// Made on the archive's thread with the list: the window only puts them in.
std::vector<QStringList> ReadoutRows(const std::vector<ArchivedReadout> &readouts)
{
    // Row i describes readouts[i]; currentReadout and Button_CompareClick rely on this order when
    // they turn a selected row back into a readout. Only strings are made here, no table items, so
    // the work needs no widget.
    std::vector<QStringList> rows;
    rows.reserve(readouts.size());
    for (const ArchivedReadout &x : readouts)
        rows.push_back(
            {x.readingTime, HoursText(x.motorMinutes), QString::number(x.blockCount),
             QString::number(x.cycles[0]), QString::number(x.cycles[1]),
             x.archivedAt.toLocalTime().toString(u"dd.MM.yyyy hh:mm"_s),
             (x.origin == ReadoutOrigin::Device ? u"считан: "_s : u"файл: "_s) + x.source});
    return rows;
}

// The row must exist already, so callers set the row count first. The grid takes ownership of each
// new item and deletes the one it replaces in that cell.
void FillRow(QTableWidget &grid, int row, const QStringList &texts)
{
    for (int c = 0; c < texts.size(); ++c)
        grid.setItem(row, c, new QTableWidgetItem(texts[c]));
}

} // namespace

// The main window is kept by reference, so it must outlive this dialog. Nothing is asked of the
// archive here: the lists stay empty until showArchive or another call of refresh.
TForm_Archive::TForm_Archive(const QWidget &mainWindow, ArchiveRecorder &recorder,
                             MessageService &messages, FileDialogService &dialogs,
                             const ErrorDisplay &errors, QWidget *parent)
    : QDialog(parent), m_mainWindow(mainWindow), m_recorder(recorder), m_messages(messages),
      m_dialogs(dialogs), m_errors(errors)
{
    setObjectName(u"Form_Archive"_s);
    setWindowTitle(u"Архив ключей"_s);
    // Closing the main window ends the program, also while the archive is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(960, 720);
    createControls();
}

void TForm_Archive::createControls()
{
    Edit_Address = new QLineEdit(this);
    Edit_Address->setPlaceholderText(u"свой файл архива на этом компьютере"_s);
    Edit_Address->setToolTip(u"postgresql://пользователь@сервер:порт/база — общий архив; "
                             "пусто — свой файл. Пароль берётся из ~/.pgpass."_s);
    Button_Connect = DialogButton(u"Под&ключить"_s, this);
    Label_State = new QLabel(this);
    Label_State->setWordWrap(true);
    auto *addressLabel = new QLabel(u"&Адрес архива:"_s, this);
    // This label is made by hand, so it needs its buddy set for the letter marked with & to reach
    // the address field; the form layout below does this itself for its text labels.
    addressLabel->setBuddy(Edit_Address);

    Grid_Cranes = CreateGrid(this,
                             {u"Ограничитель"_s, u"Установлен"_s, u"Название"_s, u"Объект"_s,
                              u"Считываний"_s, u"Моточасы"_s, u"Последнее считывание"_s},
                             QAbstractItemView::SingleSelection);
    Grid_Cranes->setObjectName(u"Grid_Cranes"_s);
    Grid_Readouts = CreateGrid(this,
                               {u"Считан"_s, u"Моточасы"_s, u"Блоков"_s, u"Циклов 1"_s,
                                u"Циклов 2"_s, u"В архиве с"_s, u"Откуда"_s},
                               QAbstractItemView::ExtendedSelection);
    Grid_Readouts->setObjectName(u"Grid_Readouts"_s);
    Grid_Comparison = CreateGrid(this, {u"Между считываниями"_s, u"Лебёдка 1"_s, u"Лебёдка 2"_s},
                                 QAbstractItemView::SingleSelection);
    Grid_Comparison->setObjectName(u"Grid_Comparison"_s);

    Edit_Name = new QLineEdit(this);
    Edit_Site = new QLineEdit(this);
    Memo_Notes = new QPlainTextEdit(this);
    // Tab would otherwise be typed into the notes and the keyboard focus could not move on with
    // it.
    Memo_Notes->setTabChangesFocus(true);
    Button_SaveCrane = DialogButton(u"Со&хранить сведения"_s, this);

    Button_Open = DialogButton(u"&Открыть"_s, this);
    Button_Import = DialogButton(u"&Импорт папки…"_s, this);
    Button_Export = DialogButton(u"&Экспорт…"_s, this);
    Button_Remove = DialogButton(u"&Удалить"_s, this);
    Button_Compare = DialogButton(u"&Сравнить"_s, this);

    auto *address = new QHBoxLayout;
    address->addWidget(addressLabel);
    address->addWidget(Edit_Address, 1);
    address->addWidget(Button_Connect);

    auto *crane = new QFormLayout;
    crane->addRow(u"&Название:"_s, Edit_Name);
    crane->addRow(u"О&бъект:"_s, Edit_Site);
    crane->addRow(u"&Заметки:"_s, Memo_Notes);
    auto *save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(Button_SaveCrane);
    crane->addRow(save);

    auto *cranes = new QHBoxLayout;
    // The cranes' seven columns take most of the width, so that "Последнее считывание" and
    // "Моточасы" stay whole beside the crane's details.
    cranes->addWidget(Grid_Cranes, 3);
    cranes->addLayout(crane, 1);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Button_Open, Button_Export, Button_Remove, Button_Compare})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(Button_Import);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(address);
    layout->addWidget(Label_State);
    layout->addLayout(cranes, 2);
    layout->addWidget(Grid_Readouts, 3);
    layout->addLayout(buttons);
    layout->addWidget(Grid_Comparison, 3);

    // Ties a signal to a handler without parameters. What the signal carries (a checked flag, a
    // cell index) is dropped and the handler reads the selection or the fields itself, which is
    // why one handler can serve a button as well as a key press or an activated row.
    const auto connectGuarded = [this](const auto *sender, auto signal,
                                       void (TForm_Archive::*handler)()) {
        GuardedConnect(sender, signal, this, m_errors, [this, handler] { (this->*handler)(); });
    };
    connectGuarded(Button_Connect, &QPushButton::clicked, &TForm_Archive::Button_ConnectClick);
    connectGuarded(Edit_Address, &QLineEdit::returnPressed, &TForm_Archive::Button_ConnectClick);
    connectGuarded(Button_Open, &QPushButton::clicked, &TForm_Archive::Button_OpenClick);
    connectGuarded(Grid_Readouts, &QTableWidget::activated, &TForm_Archive::Button_OpenClick);
    connectGuarded(Button_Import, &QPushButton::clicked, &TForm_Archive::Button_ImportClick);
    connectGuarded(Button_Export, &QPushButton::clicked, &TForm_Archive::Button_ExportClick);
    connectGuarded(Button_Remove, &QPushButton::clicked, &TForm_Archive::Button_RemoveClick);
    // A table has no signal for the Del key, so eventFilter watches the grid's key presses.
    Grid_Readouts->installEventFilter(this);
    connectGuarded(Button_Compare, &QPushButton::clicked, &TForm_Archive::Button_CompareClick);
    connectGuarded(Button_SaveCrane, &QPushButton::clicked, &TForm_Archive::Button_SaveCraneClick);
    // Runs when the user picks another crane. showCranes blocks this signal while it fills the
    // grid and calls the same two methods itself.
    GuardedConnect(Grid_Cranes, &QTableWidget::itemSelectionChanged, this, m_errors, [this] {
        showCraneDetails();
        showReadouts();
    });
}

bool TForm_Archive::eventFilter(QObject *watched, QEvent *event)
{
    // Del on the readouts removes the selected one, after the question.
    if (watched == Grid_Readouts && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // This call does not come through connectGuarded, so it is passed to m_errors here: an
        // exception must not leave an event handler and run into Qt's event loop.
        m_errors.run([this] { Button_RemoveClick(); });
        // The key press is used up; the grid does not get it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The message is also put in the state line, where it stays readable after the message has been
// closed.
void TForm_Archive::showFailure(const QString &message)
{
    setState(message);
    ShowMessage(m_messages, message);
}

// The text is always kept, but shown only when nothing is running; otherwise changeBusy shows it
// once the count is back at zero. A caller can therefore set the state in the middle of other
// calls.
void TForm_Archive::setState(const QString &text)
{
    m_state = text;
    if (m_busy == 0)
        Label_State->setText(text);
}

// A count and not a flag, because calls can overlap: with two running it goes 1, 2, 1, 0, and the
// waiting text goes away only at 0. Each +1 needs exactly one -1 on every outcome, or the window
// stays busy. setCursor replaces the cursor and does not stack, so a single unsetCursor is enough.
void TForm_Archive::changeBusy(int by)
{
    m_busy += by;
    if (m_busy > 0) {
        Label_State->setText(u"Обращение к архиву…"_s);
        setCursor(Qt::BusyCursor);
    } else {
        Label_State->setText(m_state);
        unsetCursor();
    }
}

void TForm_Archive::showArchive()
{
    // The field shows the address the recorder works with, in place of anything typed but not
    // connected.
    Edit_Address->setText(m_recorder.addressText());
    refresh();
    // Too large to sit below the main window like the recorder's small dialogs: it is
    // centred on the main window's screen and kept within it; once open, where the user
    // moved it.
    const QScreen *screen = m_mainWindow.screen();
    if (!isVisible() && screen) {
        // The size is cut to nine tenths of the free area, each side by itself, and never
        // enlarged: on a free area of 1280 x 720 the limit is 1152 x 648, so 960 x 720 becomes 960
        // x 648. The resize comes first because the centring uses the new width and height.
        const QRect area = screen->availableGeometry();
        resize(size().boundedTo(area.size() * 9 / 10));
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}

// A hidden window asks nothing of the archive; showArchive refreshes the lists when it is opened
// again.
void TForm_Archive::readoutKept()
{
    if (isVisible())
        refresh();
}

void TForm_Archive::refresh()
{
    // The crane on show stays selected when it is still there.
    const ArchivedCrane *selected = currentCrane();
    // The crane is remembered by its two numbers, not by pointer, since m_cranes is replaced
    // before the selection is restored. Both numbers are unsigned in the archive, so the pair -1,
    // -1 matches no crane.
    const std::pair<int, int> keep =
        selected ? std::pair<int, int>{selected->limiterId, selected->installDate}
                 : std::pair<int, int>{-1, -1};
    // The cranes and the address text are fetched in one call, so the state line names the archive
    // that the list came from.
    archiveCall(
        [](KeyArchive &archive) { return std::pair(archive.cranes(), archive.address().text()); },
        [this, keep](const std::pair<std::vector<ArchivedCrane>, QString> &listed) {
            m_cranes = listed.first;
            QString state = u"Архив: %1"_s.arg(listed.second);
            if (m_recorder.addressFromEnvironment())
                state += u" (задан переменной OSTREVIK_ARCHIVE)"_s;
            setState(state);
            showCranes(keep);
        },
        [this, keep] {
            // Without an answer the old rows must not stay as if they were current: the empty list
            // also clears the details and, through showReadouts, the readouts.
            m_cranes.clear();
            showCranes(keep);
        });
}

// Fills the grid from m_cranes, which the caller has set before. With the grid's signals blocked,
// filling and selecting do not start a query for each change; the two calls at the end then update
// the rest exactly once.
void TForm_Archive::showCranes(std::pair<int, int> keep)
{
    const QSignalBlocker quiet(Grid_Cranes);
    Grid_Cranes->setRowCount(static_cast<int>(m_cranes.size()));
    // The first row is the fallback when the remembered crane is gone, and -1 means that there is
    // nothing to select. With three cranes and a match in the last one, current ends as 2.
    int current = m_cranes.empty() ? -1 : 0;
    for (int r = 0; r < static_cast<int>(m_cranes.size()); ++r) {
        const ArchivedCrane &c = m_cranes[static_cast<std::size_t>(r)];
        FillRow(*Grid_Cranes, r,
                {QString::number(c.limiterId), InstallDateText(c.installDate), c.details.name,
                 c.details.site, QString::number(c.readoutCount), HoursText(c.lastMotorMinutes),
                 c.lastReadingTime});
        if (keep == std::pair<int, int>{c.limiterId, c.installDate})
            current = r;
    }
    if (current >= 0)
        Grid_Cranes->selectRow(current);
    showCraneDetails();
    showReadouts();
}

// The pointer leads into m_cranes and is valid only until that list is next replaced, so whatever
// an archive call needs is copied first. It is null when no row is selected or the row has no
// entry in the list.
const ArchivedCrane *TForm_Archive::currentCrane() const
{
    const QList<QTableWidgetSelectionRange> ranges = Grid_Cranes->selectedRanges();
    if (ranges.isEmpty())
        return nullptr;
    const auto row = static_cast<std::size_t>(ranges.front().topRow());
    return row < m_cranes.size() ? &m_cranes[row] : nullptr;
}

// Without a crane the fields are emptied and disabled together with the save button, so there is
// nothing to type into or to save.
void TForm_Archive::showCraneDetails()
{
    const ArchivedCrane *crane = currentCrane();
    Edit_Name->setText(crane ? crane->details.name : QString());
    Edit_Site->setText(crane ? crane->details.site : QString());
    Memo_Notes->setPlainText(crane ? crane->details.notes : QString());
    for (QWidget *w :
         std::initializer_list<QWidget *>{Edit_Name, Edit_Site, Memo_Notes, Button_SaveCrane})
        w->setEnabled(crane != nullptr);
}

void TForm_Archive::showReadouts()
{
    // Rows of the crane shown before are gone at once: nothing is chosen among them meanwhile.
    m_readouts.clear();
    // Must come after m_readouts is cleared, because fillReadouts selects a row by the size of
    // that list. It empties the comparison too.
    fillReadouts({});
    const ArchivedCrane *crane = currentCrane();
    if (!crane)
        return;
    // Serves twice: as the key for the query and, when the answer comes, to tell whether it still
    // belongs to the selected crane. Both numbers came from 16-bit fields, so casting them back
    // loses nothing.
    const std::pair<int, int> shown{crane->limiterId, crane->installDate};
    archiveCall(
        [shown](KeyArchive &archive) {
            std::vector<ArchivedReadout> readouts = archive.readouts(
                static_cast<std::uint16_t>(shown.first), static_cast<std::uint16_t>(shown.second));
            std::vector<QStringList> rows = ReadoutRows(readouts);
            return std::pair(std::move(readouts), std::move(rows));
        },
        [this,
         shown](const std::pair<std::vector<ArchivedReadout>, std::vector<QStringList>> &listed) {
            // Another crane chosen meanwhile has its own readouts on their way.
            const ArchivedCrane *now = currentCrane();
            // If crane A is chosen and then crane B, the answer for A finds B selected and is
            // dropped. The same happens when no crane is selected any more.
            if (!now || std::pair<int, int>{now->limiterId, now->installDate} != shown)
                return;
            // The list is set before the grid is filled, as fillReadouts takes the row to select
            // from it.
            m_readouts = listed.first;
            fillReadouts(listed.second);
        },
        [this] { fillReadouts({}); });
}

// Expects m_readouts to hold the same readouts as the rows, in the same order.
void TForm_Archive::fillReadouts(const std::vector<QStringList> &rows)
{
    // The columns fit their contents once the rows are in, not again after every cell.
    QHeaderView *header = Grid_Readouts->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    Grid_Readouts->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        FillRow(*Grid_Readouts, r, rows[static_cast<std::size_t>(r)]);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Readouts come in time order, so the last row is the latest: of 12 readouts, row 11 is
    // selected.
    if (!m_readouts.empty())
        Grid_Readouts->selectRow(static_cast<int>(m_readouts.size()) - 1);
    // An earlier comparison belongs to rows that have just been replaced.
    Grid_Comparison->setRowCount(0);
}

// The ranges come in no promised order: row 5 picked first and row 2 added with Ctrl may arrive as
// 5, 2. Sorting makes it 2, 5, on which Button_CompareClick relies to tell the earlier readout
// from the later one.
std::vector<int> TForm_Archive::selectedReadoutRows() const
{
    std::vector<int> rows;
    for (const QTableWidgetSelectionRange &range : Grid_Readouts->selectedRanges()) {
        for (int r = range.topRow(); r <= range.bottomRow(); ++r)
            rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Tells the user itself when the selection is not exactly one readout, so callers just return on
// null. The pointer leads into m_readouts and is valid only until the list is next filled; callers
// copy what they need before a dialog or an archive call.
const ArchivedReadout *TForm_Archive::currentReadout()
{
    const std::vector<int> rows = selectedReadoutRows();
    if (rows.size() != 1 || static_cast<std::size_t>(rows.front()) >= m_readouts.size()) {
        ShowMessage(m_messages, u"Выберите одно считывание !"_s);
        return nullptr;
    }
    return &m_readouts[static_cast<std::size_t>(rows.front())];
}

// Switching the archive goes through the recorder and not through archiveCall, so the busy count
// is kept by hand here and both outcomes take their step back.
void TForm_Archive::Button_ConnectClick()
{
    changeBusy(1);
    m_recorder.useAddress(
        Edit_Address->text().trimmed(), this,
        [this] {
            changeBusy(-1);
            m_errors.run([this] { refresh(); });
        },
        [this](const QString &message) {
            // The count goes down before the message, so that this call no longer keeps the busy
            // cursor on while the message is shown.
            changeBusy(-1);
            showFailure(message);
        });
}

void TForm_Archive::Button_OpenClick()
{
    const ArchivedReadout *chosen = currentReadout();
    if (!chosen)
        return;
    // Copied whole, since m_readouts may be refilled before the image arrives, and the source text
    // and archive time are still needed then.
    const ArchivedReadout readout = *chosen;
    archiveCall([hash = readout.hash](KeyArchive &archive) { return archive.image(hash); },
                [this, readout](const std::optional<ostrevik::KeyImage> &image) {
                    // The readout can have been removed after the list was made, for example by
                    // another user of a shared database. The refresh takes its row away.
                    if (!image) {
                        ShowMessage(m_messages, u"Этого считывания уже нет в архиве !"_s);
                        refresh();
                        return;
                    }
                    // The main window shows it as it shows an opened file.
                    emit readoutChosen(
                        *image,
                        ostrevik::KeySource::archive(
                            readout.source.toStdString(), readout.hash.toStdString(),
                            readout.archivedAt.toUTC().toString(Qt::ISODate).toStdString()));
                });
}

void TForm_Archive::Button_ImportClick()
{
    const std::optional<QString> folder = m_dialogs.chooseFolder(u"Папка с файлами ключей"_s);
    if (!folder)
        return;
    const QStringList files = KeyFilesIn(*folder);
    auto *progress = new QProgressDialog(u"Импорт ключей…"_s, u"Прервать"_s, 0,
                                         static_cast<int>(files.size()), this);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setWindowTitle(u"Архив ключей"_s);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(300);
    // By default the dialog resets and hides itself when the last value is reached, while the
    // result of the import is still on its way. With both switched off it stays until finished
    // closes it, and closing deletes it.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    m_progress = progress;
    // The import asks after each file whether to go on; the button's answer waits for it here.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // The flag is set in the window and read by the import on the archive's thread, hence atomic.
    // It is shared so that it lives as long as the longer of the two needs it.
    connect(progress, &QProgressDialog::canceled, this, [cancelled] { *cancelled = true; });
    // Used for both outcomes. The refresh is needed after a failure too, because files taken
    // before it are already stored: each added readout is a transaction of its own.
    const auto finished = [this, progress] {
        if (m_progress == progress)
            m_progress = nullptr;
        progress->close();
        refresh();
    };
    // Keeps the progress to roughly a hundred reports: 250 files give a step of 2 and 125 reports.
    // For fewer than 100 files the division gives 0, and the lower limit of 1 prevents a remainder
    // by zero below.
    const int step = std::max(1, static_cast<int>(files.size()) / 100);
    archiveCall(
        [this, tell = m_recorder.messenger(this), files, cancelled, step](KeyArchive &archive) {
            return ImportKeyFiles(archive, files, [&](int n) {
                // The last file is reported even when it is no multiple of the step: with 305
                // files and a step of 3 the reports end with 303 and 305. The bar belongs to the
                // window, so the number is sent there through tell and not set from here.
                if (n % step == 0 || n == files.size())
                    tell([this, n] { importProgress(n); });
                return !*cancelled;
            });
        },
        [this, finished](const ImportCounts &counts) {
            finished();
            QString text =
                u"Новых ключей: %1\nУже были в архиве: %2\nНе приняты: %3"_s.arg(counts.added)
                    .arg(counts.known)
                    .arg(counts.refused.size());
            // At most ten refused files are named, so that a folder full of other files does not
            // make the message taller than the screen; the dots show that there are more.
            for (const QString &file : counts.refused.mid(0, 10))
                text += u"\n  "_s + file;
            if (counts.refused.size() > 10)
                text += u"\n  …"_s;
            ShowMessage(m_messages, text);
        },
        finished);
}

// A report may arrive when no progress dialog is registered any more; it is then ignored.
void TForm_Archive::importProgress(int done)
{
    if (m_progress)
        m_progress->setValue(done);
}

void TForm_Archive::Button_ExportClick()
{
    const ArchivedReadout *readout = currentReadout();
    if (!readout)
        return;
    // The hash and the suggested name are taken before the file dialog opens, because the list
    // behind the pointer can be refilled while the user is choosing.
    const QString hash = readout->hash;
    // Limiter 1234 with a hash that begins with a1b2c3d4 suggests "1234_a1b2c3d4.512". The piece
    // of the hash keeps several readouts of one crane apart.
    const QString name = u"%1_%2.512"_s.arg(readout->limiterId).arg(hash.left(8));
    const std::optional<QString> path =
        m_dialogs.saveFile({u"Образ Key (*.512)"_s, u"512"_s, name});
    if (!path)
        return;
    archiveCall(
        [hash, path = *path](KeyArchive &archive) {
            // Handlers are tried in order, so an archive error is passed on first and keeps its
            // own text. Another runtime error from the export counts as a file that could not be
            // written and becomes false, which the window turns into its message.
            try {
                ExportReadout(archive, hash, path);
            } catch (const ArchiveError &) {
                throw;
            } catch (const std::runtime_error &) {
                return false;
            }
            return true;
        },
        [this](bool written) {
            if (!written)
                ShowMessage(m_messages, u"Не удается создать файл !"_s);
        });
}

void TForm_Archive::Button_RemoveClick()
{
    const ArchivedReadout *readout = currentReadout();
    if (!readout)
        return;
    // The hash and the question's text are made before asking, so the pointer is not used after
    // the answer.
    const QString hash = readout->hash;
    const QString question = u"Удалить из архива считывание %1 (моточасы %2)?"_s.arg(
        readout->readingTime, HoursText(readout->motorMinutes));
    if (!m_messages.ask(ApplicationName(), question))
        return;
    // Whether the readout was still there does not matter: it is gone either way. The list is
    // fetched again after a failure as well, to show what the archive really holds.
    archiveCall([hash](KeyArchive &archive) { archive.remove(hash); }, [this] { refresh(); },
                [this] { refresh(); });
}

// The grid lists one crane only, so two selected rows are always readouts of the same crane.
// Reading both images and comparing them happens in the archive call; the window gets finished
// rows.
void TForm_Archive::Button_CompareClick()
{
    const std::vector<int> rows = selectedReadoutRows();
    if (rows.size() != 2) {
        ShowMessage(m_messages, u"Выберите два считывания одного крана !"_s);
        return;
    }
    // Rows are in time order: the upper one is the earlier readout.
    const QString earlierHash = m_readouts[static_cast<std::size_t>(rows[0])].hash;
    const QString laterHash = m_readouts[static_cast<std::size_t>(rows[1])].hash;
    archiveCall(
        [earlierHash, laterHash](KeyArchive &archive) {
            const std::optional<ostrevik::KeyImage> earlier = archive.image(earlierHash);
            const std::optional<ostrevik::KeyImage> later = archive.image(laterHash);
            return earlier && later ? std::optional(ostrevik::ComparisonRows(
                                          ostrevik::CompareReadouts(*earlier, *later)))
                                    : std::nullopt;
        },
        [this](const std::optional<std::vector<ostrevik::ComparisonRow>> &comparison) {
            // One of the two readouts has gone from the archive. Listing again drops its row and
            // clears the comparison.
            if (!comparison)
                return refresh();
            Grid_Comparison->setRowCount(static_cast<int>(comparison->size()));
            for (int r = 0; r < static_cast<int>(comparison->size()); ++r) {
                const ostrevik::ComparisonRow &row = (*comparison)[static_cast<std::size_t>(r)];
                FillRow(*Grid_Comparison, r,
                        {QString::fromStdString(row.label), QString::fromStdString(row.winch1),
                         QString::fromStdString(row.winch2)});
            }
        });
}

void TForm_Archive::Button_SaveCraneClick()
{
    const ArchivedCrane *crane = currentCrane();
    if (!crane)
        return;
    // The crane and the three texts are copied here, because the selection and the fields can
    // change before the work runs. The refresh afterwards finds the crane by its numbers and shows
    // the details as stored.
    const ArchivedCrane c = *crane;
    const CraneDetails details{Edit_Name->text(), Edit_Site->text(), Memo_Notes->toPlainText()};
    archiveCall(
        [c, details](KeyArchive &archive) {
            archive.setCraneDetails(c.limiterId, c.installDate, details);
        },
        [this] { refresh(); }, [this] { refresh(); });
}
