/*
 * Runs the archive window: it lists the cranes, the readouts of the selected crane and the
 * differences between two readouts, edits a crane's details, and opens, imports, exports, removes
 * and checks readouts. Work on the archive is handed to archiveCall as one function that gets the
 * KeyArchive and another that puts its result into the widgets; the selection may have changed by
 * the time the answer comes. A refresh reloads m_cranes, showCranes fills the list and selects a
 * crane again, and its details and readouts follow from that selection. Rows are turned back into
 * entries of m_cranes and m_readouts, so a grid and its vector have to change together. Typed
 * details are written before their crane is left or the window closes.
 */
#include "ArchiveWindow.h"

#include "AppMessages.h"
#include "ArchiveError.h"
#include "ArchiveFiles.h"
#include "ArchiveRecorder.h"
#include "DialogButton.h"
#include "GuardedConnect.h"
#include "Placement.h"
#include "ScrollingArea.h"

#include "FleetArchive.h"
#include "FleetWindow.h"
#include "HeaderText.h"
#include "ReadoutComparison.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

QString InstallDateText(std::uint16_t date)
{
    return QString::fromStdString(ostrevik::InstallDateText(date));
}

// Paths as the operating system writes them (Z:\keys\a.512 on Windows).
QString NativeAddressText(const QString &text)
{
    return text.startsWith(u"postgres"_s) ? text : QDir::toNativeSeparators(text);
}

// Names the archive actually opened, for the state line; the address field shows the text that was
// configured instead.
QString AddressText(const ArchiveAddress &address)
{
    return address.engine() == ArchiveAddress::Engine::SQLite
               ? u"sqlite:"_s + QDir::toNativeSeparators(address.sqlitePath())
               : address.text();
}

QString DetailsText(const CraneDetails &details)
{
    // The three texts go in by one call of arg, which replaces all the places in one pass: a crane
    // named "%2" is shown as typed. With chained calls the site would be put into the name.
    return u"название «%1», объект «%2», заметки «%3»"_s.arg(details.name, details.site,
                                                             details.notes);
}

QString HoursText(std::uint32_t minutes)
{
    return QString::fromStdString(ostrevik::MinutesAsHoursText(minutes));
}

// Makes an empty read-only table that selects whole rows. Callers set the number of rows
// themselves before they fill them.
QTableWidget *CreateGrid(QWidget *parent, const QStringList &headers,
                         QAbstractItemView::SelectionMode selection)
{
    auto *grid = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    grid->setHorizontalHeaderLabels(headers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(selection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of walking through its cells; the window's
    // tab order depends on it.
    grid->setTabKeyNavigation(false);
    // Which table has the keys is seen at a glance.
    grid->setStyleSheet(u"QTableWidget:focus { border: 2px solid palette(highlight); }"_s);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // Applies to all the columns made above; fillReadouts later changes the mode for the readouts,
    // where refitting at each change costs too much.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return grid;
}

// Numbers go in as numbers, so that a click on the header sorts them by value.
void FillRow(QTableWidget &grid, int row, const QVariantList &values)
{
    // The row must exist already. The table owns the items given to it and deletes the one a cell
    // held before.
    for (int c = 0; c < values.size(); ++c) {
        auto *item = new QTableWidgetItem;
        item->setData(Qt::DisplayRole, values[c]);
        grid.setItem(row, c, item);
    }
}

// Column 0 of the crane list carries the crane's index in m_cranes under this role. After sorting,
// row 0 may well show m_cranes[5], so a row number is never used as the index.
constexpr int kCraneIndexRole = Qt::UserRole;

// Made on the archive's thread with the list: the window only puts them in.
std::vector<QVariantList> ReadoutRows(const std::vector<ArchivedReadout> &readouts)
{
    // Row r is made from readouts[r], and the readouts' table is not sortable, so a selected row
    // number can index m_readouts directly. Turning sorting on there would need an index role as
    // the cranes have.
    std::vector<QVariantList> rows;
    rows.reserve(readouts.size());
    for (const ArchivedReadout &x : readouts)
        // The limiter's clock gives no year: the day the readout came in gives it.
        rows.push_back(
            {u"%1 (%2)"_s.arg(x.readingTime, x.archivedAt.toLocalTime().toString(u"dd.MM.yyyy"_s)),
             HoursText(x.motorMinutes), QString::number(x.blockCount), QString::number(x.cycles[0]),
             QString::number(x.cycles[1]),
             x.archivedAt.toLocalTime().toString(u"dd.MM.yyyy hh:mm"_s),
             x.origin == ReadoutOrigin::Device
                 ? QString(u"считан: "_s + x.source)
                 : QString(u"файл: "_s + QDir::toNativeSeparators(x.source))});
    return rows;
}

// A long step tells its progress at every hundredth of its items and at the last: a message
// for each item of a large archive would flood the window's queue.
bool ProgressDue(int done, int total)
{
    // With 5000 items every 50th is told, with 250 every second one (250 / 100 = 2). Below 100 the
    // division gives 0, and max makes it 1: each item is told and nothing is divided by zero.
    return done == total || done % std::max(1, total / 100) == 0;
}

} // namespace

// The main window and the recorder are referred to, not owned: both must outlive this window.
ArchiveWindow::ArchiveWindow(const QWidget &mainWindow, ArchiveRecorder &recorder,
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

// Called once, from the constructor. The widgets come first, then the layouts and the tab order,
// and the connections last, since they need the widgets to exist.
void ArchiveWindow::createControls()
{
    Edit_Address = new QLineEdit(this);
    Edit_Address->setPlaceholderText(u"свой файл архива на этом компьютере"_s);
    Edit_Address->setToolTip(u"postgresql://пользователь@сервер:порт/база — общий архив; "
                             "пусто — свой файл. Пароль берётся из ~/.pgpass."_s);
    Button_Connect = DialogButton(u"Под&ключить"_s, this);
    Edit_Filter = new QLineEdit(this);
    Edit_Filter->setObjectName(u"Edit_Filter"_s);
    Edit_Filter->setPlaceholderText(u"найти кран: ограничитель, название, объект"_s);
    Edit_Filter->setClearButtonEnabled(true);
    Label_State = new QLabel(this);
    Label_State->setWordWrap(true);
    auto *addressLabel = new QLabel(u"&Адрес архива:"_s, this);
    // The mnemonic in the label moves the focus to the address field. The rows of the form layout
    // below get this from addRow by themselves.
    addressLabel->setBuddy(Edit_Address);

    Grid_Cranes = CreateGrid(this,
                             {u"Ограничитель"_s, u"Установлен"_s, u"Название"_s, u"Объект"_s,
                              u"Считываний"_s, u"Моточасы"_s, u"Последнее считывание"_s},
                             QAbstractItemView::SingleSelection);
    Grid_Cranes->setObjectName(u"Grid_Cranes"_s);
    // Set before sorting is turned on, because turning it on sorts at once by the header's current
    // indicator: the list starts with the smallest limiter number.
    Grid_Cranes->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    Grid_Cranes->setSortingEnabled(true);
    // Ten cranes in view with the header whole.
    Grid_Cranes->setMinimumHeight(Grid_Cranes->horizontalHeader()->sizeHint().height() +
                                  10 * Grid_Cranes->verticalHeader()->defaultSectionSize() +
                                  2 * Grid_Cranes->frameWidth() +
                                  Grid_Cranes->horizontalScrollBar()->sizeHint().height());
    // Several rows can be selected because a comparison takes two; opening, exporting and removing
    // ask for exactly one and check it in currentReadout.
    Grid_Readouts = CreateGrid(this,
                               {u"Считан"_s, u"Моточасы"_s, u"Блоков"_s, u"Циклов 1"_s,
                                u"Циклов 2"_s, u"В архиве с"_s, u"Откуда"_s},
                               QAbstractItemView::ExtendedSelection);
    Grid_Readouts->setObjectName(u"Grid_Readouts"_s);
    // A crane's readouts read alike: the texts of a hundred of them give the columns' widths.
    Grid_Readouts->horizontalHeader()->setResizeContentsPrecision(100);
    Grid_Comparison = CreateGrid(this, {u"Между считываниями"_s, u"Лебёдка 1"_s, u"Лебёдка 2"_s},
                                 QAbstractItemView::SingleSelection);
    Grid_Comparison->setObjectName(u"Grid_Comparison"_s);

    Edit_Name = new QLineEdit(this);
    Edit_Site = new QLineEdit(this);
    Memo_Notes = new QPlainTextEdit(this);
    // Tab goes on to the save button instead of putting a tab character into the notes.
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
    auto *list = new QVBoxLayout;
    list->addWidget(Edit_Filter);
    list->addWidget(Grid_Cranes, 1);
    cranes->addLayout(list, 5);
    cranes->addLayout(crane, 1);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Button_Open, Button_Export, Button_Remove, Button_Compare})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(Button_Import);

    auto *layout = new QVBoxLayout(ScrollingContent(*this));
    layout->addLayout(address);
    layout->addWidget(Label_State);
    layout->addLayout(cranes, 2);
    layout->addWidget(Grid_Readouts, 3);
    layout->addLayout(buttons);
    layout->addWidget(Grid_Comparison, 3);

    // Each widget is chained to the one before it. setTabOrder has to be called in this sequence,
    // a-b and then b-c, or the chain breaks up.
    QWidget *previous = Edit_Address;
    for (QWidget *next : std::initializer_list<QWidget *>{
             Button_Connect, Edit_Filter, Grid_Cranes, Edit_Name, Edit_Site, Memo_Notes,
             Button_SaveCrane, Grid_Readouts, Button_Open, Button_Export, Button_Remove,
             Button_Compare, Button_Import, Grid_Comparison}) {
        setTabOrder(previous, next);
        previous = next;
    }

    N_Verify = new QAction(u"Проверить архив"_s, this);
    N_Log = new QAction(u"Журнал"_s, this);
    addAction(N_Verify);
    addAction(N_Log);
    // The window's own actions become its right-click menu. The crane list gets a separate menu
    // further down.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // Ties a signal to a handler that takes no arguments, so that clicked, activated and
    // textChanged can share one form whatever they carry. Errors of the handlers go to m_errors.
    const auto connectGuarded = [this](const auto *sender, auto signal,
                                       void (ArchiveWindow::*handler)()) {
        GuardedConnect(sender, signal, this, m_errors, [this, handler] { (this->*handler)(); });
    };
    connectGuarded(Button_Connect, &QPushButton::clicked, &ArchiveWindow::Button_ConnectClick);
    connectGuarded(Edit_Address, &QLineEdit::returnPressed, &ArchiveWindow::Button_ConnectClick);
    connectGuarded(Button_Open, &QPushButton::clicked, &ArchiveWindow::Button_OpenClick);
    // A double click or Enter on a readout, depending on the platform, does the same as the open
    // button.
    connectGuarded(Grid_Readouts, &QTableWidget::activated, &ArchiveWindow::Button_OpenClick);
    connectGuarded(Button_Import, &QPushButton::clicked, &ArchiveWindow::Button_ImportClick);
    connectGuarded(Button_Export, &QPushButton::clicked, &ArchiveWindow::Button_ExportClick);
    connectGuarded(Button_Remove, &QPushButton::clicked, &ArchiveWindow::Button_RemoveClick);
    // The table has no signal for the Del key, so eventFilter watches its events.
    Grid_Readouts->installEventFilter(this);
    connectGuarded(Button_Compare, &QPushButton::clicked, &ArchiveWindow::Button_CompareClick);
    connectGuarded(Button_SaveCrane, &QPushButton::clicked, &ArchiveWindow::Button_SaveCraneClick);
    connectGuarded(N_Verify, &QAction::triggered, &ArchiveWindow::N_VerifyClick);
    connectGuarded(N_Log, &QAction::triggered, &ArchiveWindow::N_LogClick);
    connectGuarded(Edit_Filter, &QLineEdit::textChanged, &ArchiveWindow::applyFilter);
    // The query and the assessments of a large fleet run on the archive's thread.
    Form_Fleet = new FleetWindow(
        m_mainWindow,
        [this](std::function<void(const FleetWindow::Rows &)> done) {
            archiveCall([](KeyArchive &archive) { return FleetRows(archive, std::nullopt); },
                        std::move(done));
        },
        m_dialogs, m_errors, this);
    // A readout picked in the fleet window opens by its hash, the same way as one picked here; it
    // need not belong to the crane on show.
    GuardedConnect(Form_Fleet, &FleetWindow::readoutChosen, this, m_errors,
                   [this](const QString &hash) { openHash(hash); });
    // The action belongs to the crane list, so a right click there offers this one and not the
    // window's check and log.
    N_Fleet = new QAction(u"Ресурс парка…"_s, Grid_Cranes);
    Grid_Cranes->addAction(N_Fleet);
    Grid_Cranes->setContextMenuPolicy(Qt::ActionsContextMenu);
    GuardedConnect(N_Fleet, &QAction::triggered, this, m_errors,
                   [this] { Form_Fleet->showFleet(); });
    GuardedConnect(Grid_Cranes, &QTableWidget::itemSelectionChanged, this, m_errors, [this] {
        // The details typed for the crane left behind are not lost.
        if (keepEditedDetails([this] { refresh(); }))
            return;
        // Reached when nothing typed had to be stored. Otherwise the refresh after the store draws
        // the details and readouts of the crane selected by then.
        showCraneDetails();
        showReadouts();
    });
}

bool ArchiveWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Del on the readouts removes the selected one, after the question.
    if (watched == Grid_Readouts && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // This is an event and not a guarded signal, so the handler is run through m_errors by
        // hand. Returning true keeps the key from the table.
        m_errors.run([this] { Button_RemoveClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ArchiveWindow::changeEvent(QEvent *event)
{
    // The same event type comes when the window loses activation, hence the question below whether
    // it is the active one.
    QDialog::changeEvent(event);
    // Not under a progress or a question of the window's own: the step in hand finishes first.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible() &&
        !QApplication::activeModalWidget()) {
        // A box here would take the focus and bring the window back to the front, again and
        // again while the archive is away: the state line says why the lists are empty.
        const QScopedValueRollback quiet(m_quiet, true);
        // m_quiet is back to its old value as soon as this block ends, before an answer from the
        // archive's thread can be handled. Work that outlives the block has to copy the flag when
        // it starts, as Button_ConnectClick does.
        m_errors.run([this] { refresh(); });
    }
}

void ArchiveWindow::done(int result)
{
    // Esc and the close button both end here, so details typed last are stored on any way out. No
    // refresh is asked for, as showArchive makes one at the next opening; a question about another
    // user's change can still appear after the window is gone.
    m_errors.run([this] { keepEditedDetails(); });
    QDialog::done(result);
}

// The reason always goes to the state line, and first, so that it already stands there while the
// box waits for an answer. A quiet failure leaves out the box.
void ArchiveWindow::showFailure(const QString &message, bool quiet)
{
    setState(message);
    if (!quiet)
        ShowMessage(m_messages, message);
}

void ArchiveWindow::setState(const QString &text)
{
    // While calls are under way the label shows the busy text; the new state is only remembered,
    // and changeBusy puts it in when the last call ends.
    m_state = text;
    if (m_busy == 0)
        Label_State->setText(text);
}

void ArchiveWindow::changeBusy(int by)
{
    // Counts calls, since they overlap: a refresh can start while another call runs, giving 1, 2,
    // 1, 0, and only the 0 restores the label and the cursor. Every +1 needs its -1 on success and
    // on failure alike, or the window stays busy for good.
    m_busy += by;
    if (m_busy > 0) {
        Label_State->setText(u"Обращение к архиву…"_s);
        setCursor(Qt::BusyCursor);
    } else {
        Label_State->setText(m_state);
        unsetCursor();
    }
}

void ArchiveWindow::startProgress(const QString &label, int total,
                                  std::shared_ptr<std::atomic<bool>> cancelled)
{
    // One progress at a time: an earlier one is closed first. A QProgressDialog emits canceled()
    // when it is closed, so the flag of its step is set too.
    endProgress();
    m_progress = new QProgressDialog(label, u"Прервать"_s, 0, total, this);
    // The dialog deletes itself when closed, so endProgress has only to close it and forget the
    // pointer.
    m_progress->setAttribute(Qt::WA_DeleteOnClose);
    m_progress->setWindowTitle(u"Архив ключей"_s);
    m_progress->setWindowModality(Qt::WindowModal);
    // A step that is over within about a third of a second never shows the dialog.
    m_progress->setMinimumDuration(300);
    // Without these two, reaching the maximum would reset and hide the dialog while the step is
    // still finishing. endProgress closes it once the result is in.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    // The step asks after each item whether to go on; the button's answer waits for it here.
    connect(m_progress, &QProgressDialog::canceled, this,
            [cancelled = std::move(cancelled)] { *cancelled = true; });
}

void ArchiveWindow::showProgress(int done, int total)
{
    // A report that finds no dialog is dropped.
    if (!m_progress)
        return;
    // The maximum first: the archive check starts with a total of 0 and learns the real one from
    // its first report.
    m_progress->setMaximum(total);
    // For a modal progress dialog setValue handles waiting events before it returns, and one of
    // them may end this progress. Nothing after it may rely on m_progress.
    m_progress->setValue(done);
}

void ArchiveWindow::endProgress()
{
    if (m_progress)
        m_progress->close();
    m_progress = nullptr;
}

// Opens the window or brings an open one to the front, with the address in force and fresh lists
// in both cases.
void ArchiveWindow::showArchive()
{
    Edit_Address->setText(NativeAddressText(m_recorder.addressText()));
    refresh();
    // Too large to sit below the main window like the recorder's small dialogs: it is
    // centred on the main window; once open, where the user moved it.
    if (!isVisible())
        PlaceWindow(*this, m_mainWindow, WindowPlace::Centred);
    show();
    raise();
    activateWindow();
}

void ArchiveWindow::readoutKept()
{
    // A hidden window needs nothing: showArchive refreshes when it is opened.
    if (isVisible())
        refresh();
}

// Reloads the cranes and, through showCranes, the details and the readouts. A note is put on a
// line of its own under the archive's address in the state line.
void ArchiveWindow::refresh(const QString &note)
{
    // The crane on show stays selected when it is still there.
    const ArchivedCrane *selected = currentCrane();
    // The key is copied, because `selected` points into m_cranes, which the answer replaces. The
    // pair -1, -1 stands for no crane: a limiter number or date read from a key is never negative.
    const std::pair<int, int> keep =
        selected ? std::pair<int, int>{selected->limiterId, selected->installDate}
                 : std::pair<int, int>{-1, -1};
    // Has to run after setState, since it adds to m_state: the state would otherwise overwrite the
    // note.
    const auto noted = [this, note] {
        if (!note.isEmpty())
            setState(m_state + u"\n"_s + note);
    };
    archiveCall(
        [](KeyArchive &archive) {
            // The list and the address are taken in one call, so the state line names the archive
            // these cranes came from even if another address is chosen meanwhile.
            return std::pair(archive.cranes(), AddressText(archive.address()));
        },
        [this, keep, noted](const std::pair<std::vector<ArchivedCrane>, QString> &listed) {
            m_cranes = listed.first;
            QString state = u"Архив: %1"_s.arg(listed.second);
            if (m_recorder.addressFromEnvironment())
                state += u" (задан переменной OSTREVIK_ARCHIVE)"_s;
            setState(state);
            noted();
            showCranes(keep);
        },
        [this, keep, noted] {
            // The vectors are emptied together with the tables, so that no row of an archive that
            // did not answer can still be opened or removed.
            m_cranes.clear();
            m_readouts.clear();
            noted();
            showCranes(keep);
        });
}

void ArchiveWindow::showCranes(std::pair<int, int> keep)
{
    // Filling, sorting and selecting would each report a changed selection, and the handler would
    // store details and ask for readouts in the middle of it. Both are shown once at the end
    // instead.
    const QSignalBlocker quiet(Grid_Cranes);
    // Rows move while sorting is on: they are filled in the archive's order, then sorted.
    Grid_Cranes->setSortingEnabled(false);
    Grid_Cranes->setRowCount(static_cast<int>(m_cranes.size()));
    for (int r = 0; r < static_cast<int>(m_cranes.size()); ++r) {
        const ArchivedCrane &c = m_cranes[static_cast<std::size_t>(r)];
        FillRow(*Grid_Cranes, r,
                {int{c.limiterId}, InstallDateText(c.installDate), c.details.name, c.details.site,
                 c.readoutCount, HoursText(c.lastMotorMinutes), c.lastReadingTime});
        // The index is written while row and index are still equal, before sorting moves the rows.
        Grid_Cranes->item(r, 0)->setData(kCraneIndexRole, r);
    }
    // Sorts at once by the column the user chose last.
    Grid_Cranes->setSortingEnabled(true);
    // Hides rows before one is selected below, since a hidden crane must not become the current
    // one.
    applyFilter();
    // The first visible row is the fallback and the crane shown before takes precedence. With rows
    // 2 and 5 visible and the old crane in row 5, current becomes 2 and then 5; if that crane is
    // gone or filtered away it stays 2.
    int current = -1;
    for (int r = 0; r < Grid_Cranes->rowCount(); ++r) {
        const ArchivedCrane &c = m_cranes[Grid_Cranes->item(r, 0)->data(kCraneIndexRole).toUInt()];
        if (current < 0 && !Grid_Cranes->isRowHidden(r))
            current = r;
        if (keep == std::pair<int, int>{c.limiterId, c.installDate} && !Grid_Cranes->isRowHidden(r))
            current = r;
    }
    // With no visible row nothing is selected, and the two calls below empty the fields and the
    // readouts.
    if (current >= 0)
        Grid_Cranes->selectRow(current);
    showCraneDetails();
    showReadouts();
}

// The crane of the selected row, or null when none is selected. The pointer goes into m_cranes and
// is good only until the next answer replaces that vector, so callers copy what they need before a
// call to the archive.
const ArchivedCrane *ArchiveWindow::currentCrane() const
{
    const QList<QTableWidgetSelectionRange> ranges = Grid_Cranes->selectedRanges();
    if (ranges.isEmpty())
        return nullptr;
    const QTableWidgetItem *item = Grid_Cranes->item(ranges.front().topRow(), 0);
    // A row without an item gets an index past the end, which the next line turns into null.
    const auto index = item ? item->data(kCraneIndexRole).toUInt() : m_cranes.size();
    return index < m_cranes.size() ? &m_cranes[index] : nullptr;
}

void ArchiveWindow::applyFilter()
{
    const QString wanted = Edit_Filter->text().trimmed();
    for (int r = 0; r < Grid_Cranes->rowCount(); ++r) {
        bool shown = wanted.isEmpty();
        // Limiter number, name and site, by their place in the headers given in createControls.
        // Any part of the text matches, in either case: "12" finds limiter 3125. Moving a column
        // means changing these numbers.
        for (int c : {0, 2, 3}) {
            const QTableWidgetItem *item = Grid_Cranes->item(r, c);
            shown = shown || (item && item->text().contains(wanted, Qt::CaseInsensitive));
        }
        Grid_Cranes->setRowHidden(r, !shown);
    }
    // A crane that is filtered away leaves the fields and the readouts.
    const QList<QTableWidgetSelectionRange> ranges = Grid_Cranes->selectedRanges();
    // Clearing reports a changed selection, so typed details are stored and the fields emptied by
    // the usual handler. Within showCranes the signals are blocked, and it updates the fields
    // itself.
    if (!ranges.isEmpty() && Grid_Cranes->isRowHidden(ranges.front().topRow()))
        Grid_Cranes->clearSelection();
}

// Fills the fields for the selected crane and remembers two texts for each: m_shownDetails as the
// archive holds it, and m_filledDetails as the field gives it back. A field counts as edited when
// it differs from the second.
void ArchiveWindow::showCraneDetails()
{
    const ArchivedCrane *crane = currentCrane();
    const std::optional<std::pair<int, int>> key =
        crane ? std::optional(std::pair<int, int>{crane->limiterId, crane->installDate})
              : std::nullopt;
    // False also after keepEditedDetails has reset m_detailsCrane, which makes all the fields take
    // the archive's text again.
    const bool sameCrane = key && key == m_detailsCrane;
    m_detailsCrane = key;
    const CraneDetails fresh = crane ? crane->details : CraneDetails{};
    // What the user is typing stays while the lists are brought up to date; the other fields
    // show what other users saved meanwhile.
    const auto field = [&](QString CraneDetails::*text, const std::function<QString()> &get,
                           const std::function<void(const QString &)> &set) {
        // An edited field is left alone together with its remembered texts: saving has to compare
        // with the text the edit began from, not with what has arrived since.
        if (sameCrane && get() != m_filledDetails.*text)
            return;
        set(fresh.*text);
        m_shownDetails.*text = fresh.*text;
        // Read back after setting, because a field can change the text: notes of "a\r\nb" come
        // back from QPlainTextEdit as "a\nb". Compared with the archive's text they would look
        // edited though nobody typed.
        m_filledDetails.*text = get();
    };
    field(
        &CraneDetails::name, [this] { return Edit_Name->text(); },
        [this](const QString &t) { Edit_Name->setText(t); });
    field(
        &CraneDetails::site, [this] { return Edit_Site->text(); },
        [this](const QString &t) { Edit_Site->setText(t); });
    field(
        &CraneDetails::notes, [this] { return Memo_Notes->toPlainText(); },
        [this](const QString &t) { Memo_Notes->setPlainText(t); });
    for (QWidget *w :
         std::initializer_list<QWidget *>{Edit_Name, Edit_Site, Memo_Notes, Button_SaveCrane})
        w->setEnabled(crane != nullptr);
}

// Empties the list, then asks for the readouts of the selected crane and shows them when they
// come. With no crane selected the list stays empty.
void ArchiveWindow::showReadouts()
{
    // Rows of the crane shown before are gone at once: nothing is chosen among them meanwhile.
    m_readouts.clear();
    fillReadouts({});
    const ArchivedCrane *crane = currentCrane();
    if (!crane)
        return;
    // Taken by value for the archive's thread, and kept to recognise the answer when it arrives.
    const std::pair<int, int> shown{crane->limiterId, crane->installDate};
    archiveCall(
        [shown](KeyArchive &archive) {
            std::vector<ArchivedReadout> readouts = archive.readouts(
                static_cast<std::uint16_t>(shown.first), static_cast<std::uint16_t>(shown.second));
            std::vector<QVariantList> rows = ReadoutRows(readouts);
            return std::pair(std::move(readouts), std::move(rows));
        },
        [this,
         shown](const std::pair<std::vector<ArchivedReadout>, std::vector<QVariantList>> &listed) {
            // Another crane chosen meanwhile has its own readouts on their way.
            const ArchivedCrane *now = currentCrane();
            if (!now || std::pair<int, int>{now->limiterId, now->installDate} != shown)
                return;
            // Set before the table is filled, since fillReadouts selects the last row by the size
            // of m_readouts.
            m_readouts = listed.first;
            fillReadouts(listed.second);
        },
        [this] { fillReadouts({}); });
}

void ArchiveWindow::fillReadouts(const std::vector<QVariantList> &rows)
{
    // The columns fit their contents once the rows are in, not after every cell, nor again
    // at every resize of the list (a scroll bar that comes or goes): each fit measures every
    // row.
    Grid_Readouts->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The rows must match m_readouts, which the caller has set or cleared before.
    Grid_Readouts->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        FillRow(*Grid_Readouts, r, rows[static_cast<std::size_t>(r)]);
    Grid_Readouts->resizeColumnsToContents();
    // The latest readout is selected, as the rows are in time order; an empty list selects
    // nothing.
    if (!m_readouts.empty())
        Grid_Readouts->selectRow(static_cast<int>(m_readouts.size()) - 1);
    // A comparison on show belongs to the readouts that were there before.
    Grid_Comparison->setRowCount(0);
}

std::vector<int> ArchiveWindow::selectedReadoutRows() const
{
    std::vector<int> rows;
    for (const QTableWidgetSelectionRange &range : Grid_Readouts->selectedRanges()) {
        for (int r = range.topRow(); r <= range.bottomRow(); ++r)
            rows.push_back(r);
    }
    // The ranges may come in the order of the clicks: row 7 and then row 2 must still give 2, 7,
    // because the comparison takes the first as the earlier one.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The one selected readout; with none or several it tells the user and returns null. The pointer
// goes into m_readouts and is lost when the list is filled again.
const ArchivedReadout *ArchiveWindow::currentReadout()
{
    const std::vector<int> rows = selectedReadoutRows();
    if (rows.size() != 1 || static_cast<std::size_t>(rows.front()) >= m_readouts.size()) {
        ShowMessage(m_messages, u"Выберите одно считывание !"_s);
        return nullptr;
    }
    return &m_readouts[static_cast<std::size_t>(rows.front())];
}

void ArchiveWindow::Button_ConnectClick()
{
    // This goes through the recorder and not through archiveCall, so the busy count is kept by
    // hand, with its -1 at the start of both answers.
    changeBusy(1);
    m_recorder.useAddress(
        Edit_Address->text().trimmed(), this,
        [this] {
            changeBusy(-1);
            m_errors.run([this] { refresh(); });
        },
        [this, quiet = m_quiet](const QString &refusal) {
            changeBusy(-1);
            showFailure(refusal, quiet);
            // The archive in use stays, and the field says which it is.
            Edit_Address->setText(NativeAddressText(m_recorder.addressText()));
            // The refusal is passed as a note because the refresh writes a new state line and
            // would wipe it out.
            m_errors.run([this, refusal] { refresh(refusal); });
        });
}

void ArchiveWindow::Button_OpenClick()
{
    if (const ArchivedReadout *chosen = currentReadout())
        openHash(chosen->hash);
}

// Reads the readout again by its hash rather than taking it from the list, so it also serves the
// fleet window and notices a readout removed since the list was made.
void ArchiveWindow::openHash(const QString &hash)
{
    archiveCall(
        [hash](
            KeyArchive &archive) -> std::optional<std::pair<ArchivedReadout, ostrevik::KeyImage>> {
            // The entry and the image are read in one call; if either is missing, the readout
            // counts as gone.
            const std::vector<ArchivedReadout> found = archive.findReadouts(hash);
            if (found.empty())
                return std::nullopt;
            std::optional<ostrevik::KeyImage> image = archive.image(hash);
            if (!image)
                return std::nullopt;
            return std::pair(found.front(), std::move(*image));
        },
        [this](const std::optional<std::pair<ArchivedReadout, ostrevik::KeyImage>> &opened) {
            if (!opened) {
                ShowMessage(m_messages, u"Этого считывания уже нет в архиве !"_s);
                // Takes the row of the vanished readout off the list.
                refresh();
                return;
            }
            const auto &[readout, image] = *opened;
            // The main window shows it as it shows an opened file.
            emit readoutChosen(image,
                               ostrevik::KeySource::archive(
                                   readout.source.toStdString(), readout.hash.toStdString(),
                                   readout.archivedAt.toUTC().toString(Qt::ISODate).toStdString()));
        });
}

void ArchiveWindow::Button_ImportClick()
{
    const std::optional<QString> folder = m_dialogs.chooseFolder(u"Папка с файлами ключей"_s);
    if (!folder)
        return;
    const QStringList files = KeyFilesIn(*folder);
    const int total = static_cast<int>(files.size());
    // Shared by the dialog's button, which sets it on the window's thread, and the import, which
    // reads it on the archive's: it lives until both have let go of it.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    startProgress(u"Импорт ключей…"_s, total, cancelled);
    // Used after a failure too, since files taken in before it may already be in the archive.
    const auto finished = [this] {
        endProgress();
        refresh();
    };
    archiveCall(
        [this, tell = m_recorder.messenger(this), files, total, cancelled](KeyArchive &archive) {
            return ImportKeyFiles(archive, files, [&](int n) {
                // Runs on the archive's thread after a file: the progress is sent to the window by
                // the messenger, because widgets may be touched only on their own thread.
                // Returning false stops the import.
                if (ProgressDue(n, total))
                    tell([this, n, total] { showProgress(n, total); });
                return !*cancelled;
            });
        },
        [this, finished](const ImportCounts &counts) {
            // The progress is closed before the box appears, or the two modal windows would stand
            // over each other.
            finished();
            QString text =
                u"Новых ключей: %1\nУже были в архиве: %2\nНе приняты: %3"_s.arg(counts.added)
                    .arg(counts.known)
                    .arg(counts.refused.size());
            // At most ten names are listed, to keep the box on the screen: of 12 refused files ten
            // are named and a line with "…" follows.
            for (const QString &file : counts.refused.mid(0, 10))
                text += u"\n  "_s + QDir::toNativeSeparators(file);
            if (counts.refused.size() > 10)
                text += u"\n  …"_s;
            ShowMessage(m_messages, text);
        },
        finished);
}

void ArchiveWindow::Button_ExportClick()
{
    const ArchivedReadout *readout = currentReadout();
    if (!readout)
        return;
    // Copied before the file dialog opens: while it is open an answer may replace m_readouts, and
    // `readout` would point to nothing.
    const QString hash = readout->hash;
    // The limiter number and the first eight characters of the hash, such as 1234_ab12cd34.512, so
    // that two readouts of one crane are normally offered different names.
    const QString name = u"%1_%2.512"_s.arg(readout->limiterId).arg(hash.left(8));
    const std::optional<QString> path =
        m_dialogs.saveFile({u"Образ Key (*.512)"_s, u"512"_s, name});
    if (!path)
        return;
    archiveCall(
        [hash, path = *path](KeyArchive &archive) {
            try {
                ExportReadout(archive, hash, path);
            } catch (const ArchiveError &) {
                // A failure of the archive goes on as such. Any other runtime_error is taken for a
                // file that could not be written and gets its own message; this handler must stay
                // first, or the general one could swallow archive failures.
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

void ArchiveWindow::Button_RemoveClick()
{
    const ArchivedReadout *readout = currentReadout();
    if (!readout)
        return;
    // The hash and the question are made before asking, as the list may be filled again while the
    // question is open.
    const QString hash = readout->hash;
    const QString question = u"Удалить из архива считывание %1 (моточасы %2)?"_s.arg(
        readout->readingTime, HoursText(readout->motorMinutes));
    if (!m_messages.ask(ApplicationName(), question))
        return;
    // The list is read again after a failure as well, to show what the archive really holds.
    archiveCall([hash](KeyArchive &archive) { archive.remove(hash); }, [this] { refresh(); },
                [this] { refresh(); });
}

void ArchiveWindow::Button_CompareClick()
{
    // Both rows are of one crane without a check, since the table holds the readouts of the
    // selected crane alone.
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
            // Without either image there is no comparison; the answer then refreshes the list,
            // which drops the readout that has gone.
            return earlier && later ? std::optional(ostrevik::ComparisonRows(
                                          ostrevik::CompareReadouts(*earlier, *later)))
                                    : std::nullopt;
        },
        [this](const std::optional<std::vector<ostrevik::ComparisonRow>> &comparison) {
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

void ArchiveWindow::Button_SaveCraneClick()
{
    // Refreshes once either way: after the store when something was edited, at once when nothing
    // was.
    if (!keepEditedDetails([this] { refresh(); }))
        refresh();
}

// The details as they would be saved. An untouched field gives the archive's own text and not the
// field's: notes held as "a\r\nb" and shown as "a\nb" stay "a\r\nb" and do not count as a change.
CraneDetails ArchiveWindow::editedDetails() const
{
    const auto field = [](const QString &now, const QString &filled, const QString &shown) {
        return now == filled ? shown : now;
    };
    return {field(Edit_Name->text(), m_filledDetails.name, m_shownDetails.name),
            field(Edit_Site->text(), m_filledDetails.site, m_shownDetails.site),
            field(Memo_Notes->toPlainText(), m_filledDetails.notes, m_shownDetails.notes)};
}

// Starts storing the typed details and returns true, or returns false when there is nothing to
// store, and then `stored` is not called. Otherwise `stored` runs once however it ends: saved,
// declined by the user, overwritten or failed.
bool ArchiveWindow::keepEditedDetails(std::function<void()> stored)
{
    const CraneDetails edited = editedDetails();
    if (!m_detailsCrane || edited == m_shownDetails)
        return false;
    // Copies for the answers below: by then the fields and the members may belong to another
    // crane.
    const std::pair<int, int> crane = *m_detailsCrane;
    const CraneDetails shown = m_shownDetails;
    // Asked once: the fields show what the archive holds afterwards, whatever the answer.
    m_detailsCrane.reset();
    const auto then = [stored = std::move(stored)] {
        if (stored)
            stored();
    };
    // First tried without overwriting. Details that come back are taken as another user's, and the
    // user decides; only a yes leads to the second try, with overwrite set.
    storeCraneChanges(
        crane, shown, edited, false,
        [this, crane, shown, edited, then](const std::optional<CraneDetails> &theirs) {
            if (!theirs)
                return then();
            const QString question =
                u"Сведения о кране %1 (%2) изменил другой пользователь, пока они были открыты "
                "здесь.\n\nВ архиве: %3\n\nЗдесь: %4\n\nЗаписать сведения, изменённые здесь?"_s
                    .arg(crane.first)
                    .arg(InstallDateText(static_cast<std::uint16_t>(crane.second)),
                         DetailsText(*theirs), DetailsText(edited));
            if (!m_messages.ask(ApplicationName(), question))
                return then();
            storeCraneChanges(
                crane, shown, edited, true, [then](const std::optional<CraneDetails> &) { then(); },
                then);
        },
        then);
    return true;
}

// Passes the text each edit began from along with the edited one, so that the archive can tell a
// change made here from one made elsewhere. A result with no details means there is nothing to ask
// about.
void ArchiveWindow::storeCraneChanges(std::pair<int, int> crane, const CraneDetails &shown,
                                      const CraneDetails &edited, bool overwrite,
                                      std::function<void(const std::optional<CraneDetails> &)> done,
                                      std::function<void()> failed)
{
    archiveCall(
        [crane, shown, edited, overwrite](KeyArchive &archive) {
            return archive.saveCraneChanges(static_cast<std::uint16_t>(crane.first),
                                            static_cast<std::uint16_t>(crane.second), shown, edited,
                                            overwrite);
        },
        std::move(done), std::move(failed));
}

void ArchiveWindow::N_VerifyClick()
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // The total is not known yet: with a maximum of 0 the dialog shows a moving bar until the
    // first report brings one.
    startProgress(u"Проверка архива…"_s, 0, cancelled);
    archiveCall(
        [this, tell = m_recorder.messenger(this), cancelled](KeyArchive &archive) {
            std::vector<DamagedReadout> damaged = archive.verify([&](int n, int total) {
                if (ProgressDue(n, total))
                    tell([this, n, total] { showProgress(n, total); });
                return !*cancelled;
            });
            // The flag is read here, before the answer goes to the window: endProgress closes the
            // dialog, closing emits canceled(), and a check that ran to its end would be reported
            // as stopped.
            return std::pair(std::move(damaged), cancelled->load());
        },
        [this](const std::pair<std::vector<DamagedReadout>, bool> &checked) {
            endProgress();
            const auto &[damaged, stopped] = checked;
            // A check that was stopped still lists the damage found up to then.
            QString text = stopped ? u"Проверка прервана."_s : u"Архив проверен."_s;
            text += damaged.empty() ? u"\nПовреждённых считываний нет."_s
                                    : u"\nПовреждённых считываний: %1"_s.arg(damaged.size());
            for (const DamagedReadout &d : damaged)
                text += u"\n  %1 (%2), %3, %4: %5"_s.arg(d.readout.limiterId)
                            .arg(InstallDateText(d.readout.installDate), d.readout.readingTime,
                                 d.readout.hash.left(12), d.why);
            ShowMessage(m_messages, text);
        },
        [this] { endProgress(); });
}

void ArchiveWindow::N_LogClick()
{
    archiveCall([](KeyArchive &archive) { return archive.auditLog(); },
                [this](const std::vector<AuditEntry> &log) { showLog(log); });
}

void ArchiveWindow::showLog(const std::vector<AuditEntry> &log)
{
    // The log's window is made at the first use and kept; later calls only fill its table anew.
    if (!Form_Log) {
        Form_Log = new QDialog(this);
        Form_Log->setObjectName(u"Form_ArchiveLog"_s);
        Form_Log->setWindowTitle(u"Журнал архива ключей"_s);
        Form_Log->setAttribute(Qt::WA_QuitOnClose, false);
        Form_Log->resize(900, 500);
        Grid_Log = CreateGrid(Form_Log,
                              {u"Когда"_s, u"Что"_s, u"Пользователь"_s, u"Компьютер"_s, u"Кран"_s,
                               u"Считывание"_s, u"Подробности"_s},
                              QAbstractItemView::ExtendedSelection);
        Grid_Log->setObjectName(u"Grid_Log"_s);
        (new QVBoxLayout(Form_Log))->addWidget(Grid_Log);
    }
    Grid_Log->setRowCount(static_cast<int>(log.size()));
    // The newest first: that is what one looks for.
    for (int r = 0; r < static_cast<int>(log.size()); ++r) {
        // Counts from the back: with three entries row 0 shows log[2] and row 2 shows log[0]. An
        // empty log never gets here, so the subtraction cannot wrap.
        const AuditEntry &e = log[log.size() - 1 - static_cast<std::size_t>(r)];
        // An entry with limiter number 0 concerns no crane, and its cell stays empty.
        FillRow(*Grid_Log, r,
                {e.at.toLocalTime().toString(u"dd.MM.yyyy hh:mm:ss"_s), e.action, e.user, e.host,
                 e.limiterId ? u"%1 (%2)"_s.arg(e.limiterId).arg(InstallDateText(e.installDate))
                             : QString(),
                 e.hash.left(12), e.details});
    }
    // Centred only when it opens; a log already on the screen stays where the user put it.
    if (!Form_Log->isVisible())
        PlaceWindow(*Form_Log, *this, WindowPlace::Centred);
    Form_Log->show();
    Form_Log->raise();
    Form_Log->activateWindow();
}
