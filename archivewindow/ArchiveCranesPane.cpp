/*
 * Shows the cranes in a filtered grid beside fields for the chosen crane's details, and saves what
 * is typed there. A change of selection first stores edits of the crane left behind; with none,
 * the fields are filled and craneChosen is emitted. Three members work together: m_detailsCrane is
 * the crane the fields belong to, m_shownDetails what the archive gave for it, m_filledDetails
 * what the fields returned right after filling. Saving runs on the archive's thread, and its end
 * is told by refreshWanted, upon which fresh cranes can come in through showCranes.
 */
#include "ArchiveCranesPane.h"

#include "AppMessages.h"
#include "ArchiveCalls.h"
#include "ArchiveCranesFilter.h"
#include "ArchiveCranesModel.h"
#include "ArchiveGrid.h"
#include "DialogButton.h"
#include "GuardedConnect.h"
#include "KeyArchive.h"

#include <QAction>
#include <QBoxLayout>
#include <QFormLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

// The three texts go in with one call of arg, so that a name holding "%2" is shown as typed and
// not filled with the site.
QString DetailsText(const CraneDetails &details)
{
    return u"название «%1», объект «%2», заметки «%3»"_s.arg(details.name, details.site,
                                                             details.notes);
}

// Enough cranes to fit the columns to, whatever the size of the fleet.
constexpr int kFittedRows = 200;

} // namespace

ArchiveCranesPane::ArchiveCranesPane(ArchiveCalls &calls, QWidget *parent)
    : QWidget(parent), m_calls(calls)
{
    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setObjectName(u"craneFilterEdit"_s);
    m_filterEdit->setPlaceholderText(u"найти кран: ограничитель, название, объект"_s);
    m_filterEdit->setClearButtonEnabled(true);

    m_cranesModel = new ArchiveCranesModel(this);
    m_cranesFilter = new ArchiveCranesFilter(*m_cranesModel, this);
    m_cranesGrid = new QTableView(this);
    // The grid sees the filter's rows, so a row taken from it must pass through mapToSource before
    // the cranes' model is asked.
    m_cranesGrid->setModel(m_cranesFilter);
    ArchiveGrid::setUp(*m_cranesGrid, QAbstractItemView::SingleSelection);
    m_cranesGrid->horizontalHeader()->setResizeContentsPrecision(kFittedRows);
    m_cranesGrid->setObjectName(u"cranesGrid"_s);
    // Set before sorting is enabled, because setSortingEnabled sorts at once by the column and
    // order the indicator shows.
    m_cranesGrid->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    m_cranesGrid->setSortingEnabled(true);
    // Ten cranes in view with the header whole.
    m_cranesGrid->setMinimumHeight(m_cranesGrid->horizontalHeader()->sizeHint().height() +
                                   10 * m_cranesGrid->verticalHeader()->defaultSectionSize() +
                                   2 * m_cranesGrid->frameWidth() +
                                   m_cranesGrid->horizontalScrollBar()->sizeHint().height());

    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(u"craneNameEdit"_s);
    m_siteEdit = new QLineEdit(this);
    m_siteEdit->setObjectName(u"craneSiteEdit"_s);
    // A site such as "Стройка Север" is read whole, beside a list that takes most of the width.
    for (QLineEdit *edit : {m_nameEdit, m_siteEdit})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(u"Стройка Север"_s) +
                              2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4);
    m_notesEdit = new QPlainTextEdit(this);
    m_notesEdit->setObjectName(u"craneNotesEdit"_s);
    // Tab leaves the notes for the next field instead of being typed into them, which keeps the
    // save button in reach of the keyboard.
    m_notesEdit->setTabChangesFocus(true);
    m_saveButton = DialogButton(u"Со&хранить сведения"_s, this);
    m_saveButton->setObjectName(u"saveCraneButton"_s);

    auto *crane = new QFormLayout;
    crane->addRow(u"&Название:"_s, m_nameEdit);
    crane->addRow(u"О&бъект:"_s, m_siteEdit);
    crane->addRow(u"&Заметки:"_s, m_notesEdit);
    auto *save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(m_saveButton);
    crane->addRow(save);

    auto *cranes = new QHBoxLayout(this);
    cranes->setContentsMargins(0, 0, 0, 0);
    // The cranes' seven columns take most of the width, so that "Последнее считывание" and
    // "Моточасы" stay whole beside the crane's details.
    auto *list = new QVBoxLayout;
    list->addWidget(m_filterEdit);
    list->addWidget(m_cranesGrid, 1);
    cranes->addLayout(list, 5);
    cranes->addLayout(crane, 1);

    const ErrorDisplay &errors = m_calls.errors();
    GuardedConnect(m_saveButton, &QPushButton::clicked, this, errors,
                   [this] { saveCraneDetails(); });
    GuardedConnect(m_filterEdit, &QLineEdit::textChanged, this, errors, [this] { applyFilter(); });
    m_fleetAction = new QAction(u"Ресурс парка…"_s, m_cranesGrid);
    m_fleetAction->setObjectName(u"fleetAction"_s);
    m_cranesGrid->addAction(m_fleetAction);
    m_cranesGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    GuardedConnect(m_fleetAction, &QAction::triggered, this, errors,
                   [this] { emit fleetRequested(); });
    // Connected after setModel, which gives the grid a new selection model. When edits are being
    // saved the handler stops there, and refreshWanted follows once the save has ended.
    GuardedConnect(m_cranesGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   errors, [this] {
                       // The details typed for the crane left behind are not lost.
                       if (keepEditedDetails([this] { emit refreshWanted(); }))
                           return;
                       showCraneDetails();
                       emit craneChosen();
                   });
}

std::vector<QWidget *> ArchiveCranesPane::tabOrder() const
{
    return {m_filterEdit, m_cranesGrid, m_nameEdit, m_siteEdit, m_notesEdit, m_saveButton};
}

void ArchiveCranesPane::showCranes(ArchiveCranesModel::Cranes cranes, std::pair<int, int> keep)
{
    {
        // Selecting a row below would otherwise run the selection's handler in the middle of the
        // change, with the fields still belonging to the former crane. The fields and craneChosen
        // are seen to once, after the block.
        const QSignalBlocker quiet(m_cranesGrid->selectionModel());
        m_cranesModel->setCranes(std::move(cranes));
        applyFilter();
        // The first row is chosen if the crane to keep is gone or filtered away; with no rows at
        // all nothing is selected and the fields are emptied.
        int current = m_cranesFilter->rowCount() > 0 ? 0 : -1;
        for (int r = 0; r < m_cranesFilter->rowCount(); ++r) {
            const ArchivedCrane &c = m_cranesModel->crane(
                m_cranesFilter->mapToSource(m_cranesFilter->index(r, 0)).row());
            if (keep == std::pair<int, int>{c.limiterId, c.installDate}) {
                current = r;
                break;
            }
        }
        if (current >= 0)
            m_cranesGrid->selectRow(current);
        fitColumns();
    }
    showCraneDetails();
    emit craneChosen();
}

void ArchiveCranesPane::replaceCrane(std::uint16_t limiterId, std::uint16_t installDate,
                                     const ArchiveCranesModel::Cranes &listed)
{
    const ArchivedCrane *now = listed->empty() ? nullptr : &listed->front().crane;
    const ArchivedCrane *shown = currentCrane();
    // `shown` points into the model, so everything is compared before the model's replaceCrane,
    // which overwrites or moves the cranes there.
    const bool onShow = shown && shown->limiterId == limiterId && shown->installDate == installDate;
    // The readouts are read again only when they changed, so that the ones the user chose
    // (to compare, say) stay chosen while another user renames the crane.
    const bool readoutsChanged =
        onShow && now &&
        (shown->readoutCount != now->readoutCount || shown->lastArchivedAt != now->lastArchivedAt ||
         shown->lastMotorMinutes != now->lastMotorMinutes);
    // A crane that went takes the selection with it, as a crane filtered away does.
    m_cranesModel->replaceCrane(limiterId, installDate, listed);
    if (!onShow || !now)
        return;
    showCraneDetails();
    if (readoutsChanged)
        emit craneChosen();
}

void ArchiveCranesPane::fitColumns()
{
    // Fitted once, at the first list that has rows: later lists leave the widths the user set.
    if (m_columnsFitted || m_cranesFilter->rowCount() == 0)
        return;
    m_columnsFitted = true;
    m_cranesGrid->resizeColumnsToContents();
    // A long name or site is cut rather than the figures beside it, which must fit a laptop's
    // screen in every interface font; the user may widen it.
    const int margin =
        m_cranesGrid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_cranesGrid);
    const int text = m_cranesGrid->fontMetrics().horizontalAdvance(u"Стройка Север"_s) + 2 * margin;
    for (const int c : {ArchiveCranesModel::Name, ArchiveCranesModel::Site})
        m_cranesGrid->setColumnWidth(c, std::min(m_cranesGrid->columnWidth(c), text));
}

// Null when no row is selected. The pointer leads into the model's list, so it must not be kept
// across setCranes or replaceCrane.
const ArchivedCrane *ArchiveCranesPane::currentCrane() const
{
    const QModelIndexList rows = m_cranesGrid->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return nullptr;
    return &m_cranesModel->crane(m_cranesFilter->mapToSource(rows.front()).row());
}

void ArchiveCranesPane::applyFilter()
{
    // A crane that is filtered away leaves the selection, and with it the fields and the
    // readouts.
    m_cranesFilter->setText(m_filterEdit->text());
}

void ArchiveCranesPane::showCraneDetails()
{
    const ArchivedCrane *crane = currentCrane();
    const std::optional<std::pair<int, int>> key =
        crane ? std::optional(std::pair<int, int>{crane->limiterId, crane->installDate})
              : std::nullopt;
    // False also after keepEditedDetails has reset m_detailsCrane, so that every field is filled
    // anew once a save was begun.
    const bool sameCrane = key && key == m_detailsCrane;
    m_detailsCrane = key;
    const CraneDetails fresh = crane ? crane->details : CraneDetails{};
    // What the user is typing stays while the lists are brought up to date; the other fields
    // show what other users saved meanwhile.
    const auto field = [&](QString CraneDetails::*text, const std::function<QString()> &get,
                           const std::function<void(const QString &)> &set) {
        // The user has changed this field. If it was filled with "A", now reads "B" and the
        // archive has come to hold "C", it keeps "B", and m_shownDetails keeps "A" as the text the
        // edit started from.
        if (sameCrane && get() != m_filledDetails.*text)
            return;
        set(fresh.*text);
        m_shownDetails.*text = fresh.*text;
        // Read back rather than copied, as a field may return other characters than it was given:
        // the notes field turns a CR LF line end into a single LF.
        m_filledDetails.*text = get();
    };
    field(
        &CraneDetails::name, [this] { return m_nameEdit->text(); },
        [this](const QString &t) { m_nameEdit->setText(t); });
    field(
        &CraneDetails::site, [this] { return m_siteEdit->text(); },
        [this](const QString &t) { m_siteEdit->setText(t); });
    field(
        &CraneDetails::notes, [this] { return m_notesEdit->toPlainText(); },
        [this](const QString &t) { m_notesEdit->setPlainText(t); });
    // With no crane chosen the fields are empty and locked, so nothing can be typed that belongs
    // to no crane.
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_nameEdit, m_siteEdit, m_notesEdit, m_saveButton})
        w->setEnabled(crane != nullptr);
}

void ArchiveCranesPane::saveCraneDetails()
{
    // With edits, the refresh comes when the save has ended; without, it is asked for right away,
    // so the button always brings the lists up to date.
    if (!keepEditedDetails([this] { emit refreshWanted(); }))
        emit refreshWanted();
}

CraneDetails ArchiveCranesPane::editedDetails() const
{
    const auto field = [](const QString &now, const QString &filled, const QString &shown) {
        // An untouched field counts as the archive's own text, even where the widget altered it in
        // showing. Merely looking at a crane is thus no edit.
        return now == filled ? shown : now;
    };
    return {field(m_nameEdit->text(), m_filledDetails.name, m_shownDetails.name),
            field(m_siteEdit->text(), m_filledDetails.site, m_shownDetails.site),
            field(m_notesEdit->toPlainText(), m_filledDetails.notes, m_shownDetails.notes)};
}

// Returns true if a save was begun; `stored` then runs later, whether the details were written,
// the user declined or the archive failed. On false nothing was done and `stored` is not called,
// so the caller must go on by itself.
bool ArchiveCranesPane::keepEditedDetails(std::function<void()> stored)
{
    const CraneDetails edited = editedDetails();
    if (!m_detailsCrane || edited == m_shownDetails)
        return false;
    // Copies, since the answer comes later and the members may by then describe another crane.
    const std::pair<int, int> crane = *m_detailsCrane;
    const CraneDetails shown = m_shownDetails;
    // Asked once: the fields show what the archive holds afterwards, whatever the answer.
    m_detailsCrane.reset();
    const auto then = [stored = std::move(stored)] {
        if (stored)
            stored();
    };
    // First tried without overwriting. No details in the answer means the save is settled; details
    // are what another user stored meanwhile, and the user decides between the two.
    storeCraneChanges(
        crane, shown, edited, false,
        [this, crane, shown, edited, then](const std::optional<CraneDetails> &theirs) {
            if (!theirs)
                return then();
            const QString question =
                u"Сведения о кране %1 (%2) изменил другой пользователь, пока они были открыты "
                "здесь.\n\nВ архиве: %3\n\nЗдесь: %4\n\nЗаписать сведения, изменённые здесь?"_s
                    .arg(crane.first)
                    .arg(ArchiveGrid::installDateText(static_cast<std::uint16_t>(crane.second)),
                         DetailsText(*theirs), DetailsText(edited));
            // On a refusal the archive's details stand, and the typed ones are replaced at the
            // next filling of the fields.
            if (!m_calls.messages().ask(ApplicationName(), question))
                return then();
            // The user has agreed to overwrite, so the answer is not looked at again and no second
            // question can follow.
            storeCraneChanges(
                crane, shown, edited, true, [then](const std::optional<CraneDetails> &) { then(); },
                then);
        },
        then);
    return true;
}

void ArchiveCranesPane::storeCraneChanges(
    std::pair<int, int> crane, const CraneDetails &shown, const CraneDetails &edited,
    bool overwrite, std::function<void(const std::optional<CraneDetails> &)> done,
    std::function<void()> failed)
{
    // The job takes copies of all it needs, because it runs on the archive's thread while the
    // fields here may change. `done` and `failed` are called back on the window's thread, where
    // they may ask the user and emit signals.
    m_calls.run(
        [crane, shown, edited, overwrite](KeyArchive &archive) {
            return archive.saveCraneChanges(static_cast<std::uint16_t>(crane.first),
                                            static_cast<std::uint16_t>(crane.second), shown, edited,
                                            overwrite);
        },
        std::move(done), std::move(failed));
}
