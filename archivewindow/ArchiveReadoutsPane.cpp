/*
 * Lists the chosen crane's readouts and acts on the selected ones by their hashes. The work on the
 * archive is done in calls whose first function gets the archive and whose second brings the
 * result to the window. Row r of the upper grid stands for m_readouts[r], so the vector and the
 * grid change together, and actions find their readout through the selected rows. Because the list
 * may be replaced while a dialog or a call is under way, actions carry copies of the hash rather
 * than pointers into the vector. When a readout is removed or turns out to be gone, refreshWanted
 * asks for new lists.
 */
#include "ArchiveReadoutsPane.h"

#include "AppMessages.h"
#include "ArchiveCalls.h"
#include "ArchiveCranesPane.h"
#include "ArchiveError.h"
#include "ArchiveFiles.h"
#include "ArchiveGrid.h"
#include "DialogButton.h"
#include "GuardedConnect.h"
#include "KeyArchive.h"

#include "ReadoutComparison.h"

#include <QBoxLayout>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

// Made on the archive's thread with the list: the window only puts them in.
std::vector<QVariantList> ReadoutRows(const std::vector<ArchivedReadout> &readouts)
{
    // The cells follow the order of the headers given to the readouts' grid in the constructor,
    // and the rows follow the order of the readouts, which the selection relies on.
    std::vector<QVariantList> rows;
    rows.reserve(readouts.size());
    for (const ArchivedReadout &x : readouts)
        // The limiter's clock gives no year: the day the readout came in gives it.
        rows.push_back({u"%1 (%2)"_s.arg(x.readingTime, ArchiveGrid::dateText(x.archivedAt)),
                        ArchiveGrid::hoursText(x.motorMinutes), QString::number(x.blockCount),
                        QString::number(x.cycles[0]), QString::number(x.cycles[1]),
                        ArchiveGrid::timeText(x.archivedAt),
                        x.origin == ReadoutOrigin::Device
                            ? QString(u"считан: "_s + x.source)
                            : QString(u"файл: "_s + QDir::toNativeSeparators(x.source))});
    return rows;
}

} // namespace

ArchiveReadoutsPane::ArchiveReadoutsPane(ArchiveCalls &calls, const ArchiveCranesPane &cranes,
                                         FileDialogService &dialogs, QWidget *parent)
    : QWidget(parent), m_calls(calls), m_cranes(cranes), m_dialogs(dialogs)
{
    m_readoutsGrid = ArchiveGrid::create(this,
                                         {u"Считан"_s, u"Моточасы"_s, u"Блоков"_s, u"Циклов 1"_s,
                                          u"Циклов 2"_s, u"В архиве с"_s, u"Откуда"_s},
                                         QAbstractItemView::ExtendedSelection);
    m_readoutsGrid->setObjectName(u"readoutsGrid"_s);
    // A crane's readouts read alike: the texts of a hundred of them give the columns' widths.
    m_readoutsGrid->horizontalHeader()->setResizeContentsPrecision(100);
    m_comparisonGrid =
        ArchiveGrid::create(this, {u"Между считываниями"_s, u"Лебёдка 1"_s, u"Лебёдка 2"_s},
                            QAbstractItemView::SingleSelection);
    m_comparisonGrid->setObjectName(u"comparisonGrid"_s);

    m_openButton = DialogButton(u"&Открыть"_s, this);
    m_openButton->setObjectName(u"openButton"_s);
    m_exportButton = DialogButton(u"&Экспорт…"_s, this);
    m_exportButton->setObjectName(u"exportButton"_s);
    m_removeButton = DialogButton(u"&Удалить"_s, this);
    m_removeButton->setObjectName(u"removeButton"_s);
    m_compareButton = DialogButton(u"&Сравнить"_s, this);
    m_compareButton->setObjectName(u"compareButton"_s);

    m_buttons = new QHBoxLayout;
    // The stretch after these four keeps them at the left; buttons that addButton appends later
    // land beyond it, at the right end.
    for (QPushButton *b : {m_openButton, m_exportButton, m_removeButton, m_compareButton})
        m_buttons->addWidget(b);
    m_buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_readoutsGrid, 3);
    layout->addLayout(m_buttons);
    layout->addWidget(m_comparisonGrid, 3);

    // Gives each handler the same error reporting. The inner function takes no arguments, so the
    // checked state of clicked and the index of activated are dropped, and one form of handler
    // serves both signals.
    const auto connectGuarded = [this](const auto *sender, auto signal,
                                       void (ArchiveReadoutsPane::*handler)()) {
        GuardedConnect(sender, signal, this, m_calls.errors(),
                       [this, handler] { (this->*handler)(); });
    };
    connectGuarded(m_openButton, &QPushButton::clicked, &ArchiveReadoutsPane::openSelectedReadout);
    // Activating a row, by a double click or Enter as the platform has it, does the same as the
    // open button.
    connectGuarded(m_readoutsGrid, &QTableWidget::activated,
                   &ArchiveReadoutsPane::openSelectedReadout);
    connectGuarded(m_exportButton, &QPushButton::clicked,
                   &ArchiveReadoutsPane::exportSelectedReadout);
    connectGuarded(m_removeButton, &QPushButton::clicked,
                   &ArchiveReadoutsPane::removeSelectedReadout);
    m_readoutsGrid->installEventFilter(this);
    connectGuarded(m_compareButton, &QPushButton::clicked,
                   &ArchiveReadoutsPane::compareSelectedReadouts);
}

void ArchiveReadoutsPane::addButton(QPushButton *button)
{
    m_buttons->addWidget(button);
    // Remembered only for tabOrder, which puts these buttons between the pane's own and the
    // comparison.
    m_addedButtons.push_back(button);
}

std::vector<QWidget *> ArchiveReadoutsPane::tabOrder() const
{
    std::vector<QWidget *> order{m_readoutsGrid, m_openButton, m_exportButton, m_removeButton,
                                 m_compareButton};
    order.insert(order.end(), m_addedButtons.begin(), m_addedButtons.end());
    order.push_back(m_comparisonGrid);
    return order;
}

bool ArchiveReadoutsPane::eventFilter(QObject *watched, QEvent *event)
{
    // Del on the readouts removes the selected one, after the question.
    if (watched == m_readoutsGrid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // An event filter is not reached through connectGuarded, so it has to run the removal
        // under the error reporting itself.
        m_calls.errors().run([this] { removeSelectedReadout(); });
        // The key is used up here, and the grid does not handle it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ArchiveReadoutsPane::showReadouts()
{
    // Rows of the crane shown before are gone at once: nothing is chosen among them meanwhile.
    m_readouts.clear();
    // The vector is emptied first because fillReadouts selects a row by its size; with the old
    // readouts still there it would ask for a row that no longer exists.
    fillReadouts({});
    const ArchivedCrane *crane = m_cranes.currentCrane();
    if (!crane)
        return;
    // The crane is remembered by its limiter number and installation date, not by the pointer, as
    // the cranes' list may change before the answer comes. The same pair is compared with the
    // crane on show when it does.
    const std::pair<int, int> shown{crane->limiterId, crane->installDate};
    m_calls.run(
        [shown](KeyArchive &archive) {
            std::vector<ArchivedReadout> readouts = archive.readouts(
                static_cast<std::uint16_t>(shown.first), static_cast<std::uint16_t>(shown.second));
            std::vector<QVariantList> rows = ReadoutRows(readouts);
            return std::pair(std::move(readouts), std::move(rows));
        },
        [this,
         shown](const std::pair<std::vector<ArchivedReadout>, std::vector<QVariantList>> &listed) {
            // Another crane chosen meanwhile has its own readouts on their way.
            const ArchivedCrane *now = m_cranes.currentCrane();
            if (!now || std::pair<int, int>{now->limiterId, now->installDate} != shown)
                return;
            // Set before the grid is filled, so that the last row can be selected and each row
            // already has its readout behind it.
            m_readouts = listed.first;
            fillReadouts(listed.second);
        },
        [this] { fillReadouts({}); });
}

void ArchiveReadoutsPane::fillReadouts(const std::vector<QVariantList> &rows)
{
    // The columns fit their contents once the rows are in, not after every cell, nor again
    // at every resize of the list (a scroll bar that comes or goes): each fit measures every
    // row.
    m_readoutsGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_readoutsGrid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        ArchiveGrid::fillRow(*m_readoutsGrid, r, rows[static_cast<std::size_t>(r)]);
    m_readoutsGrid->resizeColumnsToContents();
    // The last row is the latest readout, since they come in time order: of three readouts row 2
    // is selected. An empty list selects nothing.
    if (!m_readouts.empty())
        m_readoutsGrid->selectRow(static_cast<int>(m_readouts.size()) - 1);
    // A comparison belongs to the rows it was made from, so it goes whenever they are replaced.
    m_comparisonGrid->setRowCount(0);
}

// Gives the selected rows from the top down, whatever order the user picked them in: row 4 clicked
// first and row 1 added with Ctrl come out as 1, 4. The comparison needs this order to tell the
// earlier readout from the later.
std::vector<int> ArchiveReadoutsPane::selectedReadoutRows() const
{
    std::vector<int> rows;
    for (const QTableWidgetSelectionRange &range : m_readoutsGrid->selectedRanges()) {
        for (int r = range.topRow(); r <= range.bottomRow(); ++r)
            rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Gives the readout behind the single selected row; with no row or several it tells the user and
// returns null, so callers just stop. The pointer leads into m_readouts and holds only until the
// list is next read, which is why callers take the hash from it before anything that waits.
const ArchivedReadout *ArchiveReadoutsPane::currentReadout()
{
    const std::vector<int> rows = selectedReadoutRows();
    if (rows.size() != 1 || static_cast<std::size_t>(rows.front()) >= m_readouts.size()) {
        ShowMessage(m_calls.messages(), u"Выберите одно считывание !"_s);
        return nullptr;
    }
    return &m_readouts[static_cast<std::size_t>(rows.front())];
}

void ArchiveReadoutsPane::openSelectedReadout()
{
    if (const ArchivedReadout *chosen = currentReadout())
        openHash(chosen->hash);
}

// Fetches the readout's record and its image in one call, so that both describe the archive at the
// same visit. If either is missing the result is empty, and the window says so and asks for new
// lists. The hash need not be among the rows on show, since the archive is asked and not
// m_readouts.
void ArchiveReadoutsPane::openHash(const QString &hash)
{
    m_calls.run(
        [hash](
            KeyArchive &archive) -> std::optional<std::pair<ArchivedReadout, ostrevik::KeyImage>> {
            const std::vector<ArchivedReadout> found = archive.findReadouts(hash);
            if (found.empty())
                return std::nullopt;
            // The image is fetched only once a record is known, because the key's source is made
            // from that record.
            std::optional<ostrevik::KeyImage> image = archive.image(hash);
            if (!image)
                return std::nullopt;
            return std::pair(found.front(), std::move(*image));
        },
        [this](const std::optional<std::pair<ArchivedReadout, ostrevik::KeyImage>> &opened) {
            if (!opened) {
                ShowMessage(m_calls.messages(), u"Этого считывания уже нет в архиве !"_s);
                emit refreshWanted();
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

void ArchiveReadoutsPane::exportSelectedReadout()
{
    const ArchivedReadout *readout = currentReadout();
    if (!readout)
        return;
    // Taken before the file dialog opens; the readout is not touched after it, as the list may
    // have been read again by then.
    const QString hash = readout->hash;
    // The suggested name joins the limiter number and the first eight characters of the hash:
    // limiter 1234 with a hash beginning a1b2c3d4e5 gives "1234_a1b2c3d4.512". Readouts of one
    // crane thus get different names.
    const QString name = u"%1_%2.512"_s.arg(readout->limiterId).arg(hash.left(8));
    const std::optional<QString> path =
        m_dialogs.saveFile({u"Образ Key (*.512)"_s, u"512"_s, name});
    if (!path)
        return;
    m_calls.run(
        [hash, path = *path](KeyArchive &archive) {
            // Tells two kinds of failure apart. A failure of the archive is passed on to the error
            // handling of the call, while another runtime error is taken as a file that could not
            // be written and becomes false, for which the window has its own message.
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
                ShowMessage(m_calls.messages(), u"Не удается создать файл !"_s);
        });
}

void ArchiveReadoutsPane::removeSelectedReadout()
{
    const ArchivedReadout *readout = currentReadout();
    if (!readout)
        return;
    // Copied before the question, during which the list may be replaced; the removal then concerns
    // the readout the user was asked about, whatever row is selected afterwards.
    const QString hash = readout->hash;
    const QString question = u"Удалить из архива считывание %1 (моточасы %2)?"_s.arg(
        readout->readingTime, ArchiveGrid::hoursText(readout->motorMinutes));
    if (!m_calls.messages().ask(ApplicationName(), question))
        return;
    // The lists are read again after a failure too, since the readout may have gone or changed in
    // the meantime.
    m_calls.run([hash](KeyArchive &archive) { archive.remove(hash); },
                [this] { emit refreshWanted(); }, [this] { emit refreshWanted(); });
}

void ArchiveReadoutsPane::compareSelectedReadouts()
{
    const std::vector<int> rows = selectedReadoutRows();
    // Exactly two rows are needed. They are of one crane by themselves, as the grid never holds
    // the readouts of more than one.
    if (rows.size() != 2) {
        ShowMessage(m_calls.messages(), u"Выберите два считывания одного крана !"_s);
        return;
    }
    // Rows are in time order: the upper one is the earlier readout.
    const QString earlierHash = m_readouts[static_cast<std::size_t>(rows[0])].hash;
    const QString laterHash = m_readouts[static_cast<std::size_t>(rows[1])].hash;
    m_calls.run(
        [earlierHash, laterHash](KeyArchive &archive) {
            // Both images are read and compared within the archive's call, and only finished rows
            // of text reach the window. If either image is gone there is nothing to compare and
            // the result is empty.
            const std::optional<ostrevik::KeyImage> earlier = archive.image(earlierHash);
            const std::optional<ostrevik::KeyImage> later = archive.image(laterHash);
            return earlier && later ? std::optional(ostrevik::ComparisonRows(
                                          ostrevik::CompareReadouts(*earlier, *later)))
                                    : std::nullopt;
        },
        [this](const std::optional<std::vector<ostrevik::ComparisonRow>> &comparison) {
            if (!comparison) {
                // One of the two has left the archive since the list was read, so the list on show
                // is out of date.
                emit refreshWanted();
                return;
            }
            // The row count is set to the new comparison's length first, which drops surplus rows
            // of an earlier one and makes room for fillRow.
            m_comparisonGrid->setRowCount(static_cast<int>(comparison->size()));
            for (int r = 0; r < static_cast<int>(comparison->size()); ++r) {
                const ostrevik::ComparisonRow &row = (*comparison)[static_cast<std::size_t>(r)];
                ArchiveGrid::fillRow(*m_comparisonGrid, r,
                                     {QString::fromStdString(row.label),
                                      QString::fromStdString(row.winch1),
                                      QString::fromStdString(row.winch2)});
            }
        });
}
