#include "ArchiveCranesPane.h"

#include "AppMessages.h"
#include "ArchiveCalls.h"
#include "ArchiveGrid.h"
#include "DialogButton.h"
#include "GuardedConnect.h"
#include "KeyArchive.h"

#include <QAction>
#include <QBoxLayout>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace
{

QString DetailsText(const CraneDetails &details)
{
    return u"название «%1», объект «%2», заметки «%3»"_s.arg(details.name, details.site,
                                                             details.notes);
}

constexpr int kCraneIndexRole = Qt::UserRole;

} // namespace

ArchiveCranesPane::ArchiveCranesPane(ArchiveCalls &calls, QWidget *parent)
    : QWidget(parent), m_calls(calls)
{
    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setObjectName(u"craneFilterEdit"_s);
    m_filterEdit->setPlaceholderText(u"найти кран: ограничитель, название, объект"_s);
    m_filterEdit->setClearButtonEnabled(true);

    m_cranesGrid =
        ArchiveGrid::create(this,
                            {u"Ограничитель"_s, u"Установлен"_s, u"Название"_s, u"Объект"_s,
                             u"Считываний"_s, u"Моточасы"_s, u"Последнее считывание"_s},
                            QAbstractItemView::SingleSelection);
    m_cranesGrid->setObjectName(u"cranesGrid"_s);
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
    m_notesEdit = new QPlainTextEdit(this);
    m_notesEdit->setObjectName(u"craneNotesEdit"_s);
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
    GuardedConnect(m_cranesGrid, &QTableWidget::itemSelectionChanged, this, errors, [this] {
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

void ArchiveCranesPane::showCranes(std::vector<ArchivedCrane> cranes, std::pair<int, int> keep)
{
    m_cranes = std::move(cranes);
    const QSignalBlocker quiet(m_cranesGrid);
    // Rows move while sorting is on: they are filled in the archive's order, then sorted.
    m_cranesGrid->setSortingEnabled(false);
    m_cranesGrid->setRowCount(static_cast<int>(m_cranes.size()));
    for (int r = 0; r < static_cast<int>(m_cranes.size()); ++r) {
        const ArchivedCrane &c = m_cranes[static_cast<std::size_t>(r)];
        ArchiveGrid::fillRow(*m_cranesGrid, r,
                             {int{c.limiterId}, ArchiveGrid::installDateText(c.installDate),
                              c.details.name, c.details.site, c.readoutCount,
                              ArchiveGrid::hoursText(c.lastMotorMinutes), c.lastReadingTime});
        m_cranesGrid->item(r, 0)->setData(kCraneIndexRole, r);
    }
    m_cranesGrid->setSortingEnabled(true);
    applyFilter();
    int current = -1;
    for (int r = 0; r < m_cranesGrid->rowCount(); ++r) {
        const ArchivedCrane &c = m_cranes[m_cranesGrid->item(r, 0)->data(kCraneIndexRole).toUInt()];
        if (current < 0 && !m_cranesGrid->isRowHidden(r))
            current = r;
        if (keep == std::pair<int, int>{c.limiterId, c.installDate} &&
            !m_cranesGrid->isRowHidden(r))
            current = r;
    }
    if (current >= 0)
        m_cranesGrid->selectRow(current);
    showCraneDetails();
    emit craneChosen();
}

const ArchivedCrane *ArchiveCranesPane::currentCrane() const
{
    const QList<QTableWidgetSelectionRange> ranges = m_cranesGrid->selectedRanges();
    if (ranges.isEmpty())
        return nullptr;
    const QTableWidgetItem *item = m_cranesGrid->item(ranges.front().topRow(), 0);
    const auto index = item ? item->data(kCraneIndexRole).toUInt() : m_cranes.size();
    return index < m_cranes.size() ? &m_cranes[index] : nullptr;
}

void ArchiveCranesPane::applyFilter()
{
    const QString wanted = m_filterEdit->text().trimmed();
    for (int r = 0; r < m_cranesGrid->rowCount(); ++r) {
        bool shown = wanted.isEmpty();
        for (int c : {0, 2, 3}) {
            const QTableWidgetItem *item = m_cranesGrid->item(r, c);
            shown = shown || (item && item->text().contains(wanted, Qt::CaseInsensitive));
        }
        m_cranesGrid->setRowHidden(r, !shown);
    }
    // A crane that is filtered away leaves the fields and the readouts.
    const QList<QTableWidgetSelectionRange> ranges = m_cranesGrid->selectedRanges();
    if (!ranges.isEmpty() && m_cranesGrid->isRowHidden(ranges.front().topRow()))
        m_cranesGrid->clearSelection();
}

void ArchiveCranesPane::showCraneDetails()
{
    const ArchivedCrane *crane = currentCrane();
    const std::optional<std::pair<int, int>> key =
        crane ? std::optional(std::pair<int, int>{crane->limiterId, crane->installDate})
              : std::nullopt;
    const bool sameCrane = key && key == m_detailsCrane;
    m_detailsCrane = key;
    const CraneDetails fresh = crane ? crane->details : CraneDetails{};
    // What the user is typing stays while the lists are brought up to date; the other fields
    // show what other users saved meanwhile.
    const auto field = [&](QString CraneDetails::*text, const std::function<QString()> &get,
                           const std::function<void(const QString &)> &set) {
        if (sameCrane && get() != m_filledDetails.*text)
            return;
        set(fresh.*text);
        m_shownDetails.*text = fresh.*text;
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
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_nameEdit, m_siteEdit, m_notesEdit, m_saveButton})
        w->setEnabled(crane != nullptr);
}

void ArchiveCranesPane::saveCraneDetails()
{
    if (!keepEditedDetails([this] { emit refreshWanted(); }))
        emit refreshWanted();
}

CraneDetails ArchiveCranesPane::editedDetails() const
{
    const auto field = [](const QString &now, const QString &filled, const QString &shown) {
        return now == filled ? shown : now;
    };
    return {field(m_nameEdit->text(), m_filledDetails.name, m_shownDetails.name),
            field(m_siteEdit->text(), m_filledDetails.site, m_shownDetails.site),
            field(m_notesEdit->toPlainText(), m_filledDetails.notes, m_shownDetails.notes)};
}

bool ArchiveCranesPane::keepEditedDetails(std::function<void()> stored)
{
    const CraneDetails edited = editedDetails();
    if (!m_detailsCrane || edited == m_shownDetails)
        return false;
    const std::pair<int, int> crane = *m_detailsCrane;
    const CraneDetails shown = m_shownDetails;
    // Asked once: the fields show what the archive holds afterwards, whatever the answer.
    m_detailsCrane.reset();
    const auto then = [stored = std::move(stored)] {
        if (stored)
            stored();
    };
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
            if (!m_calls.messages().ask(ApplicationName(), question))
                return then();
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
    m_calls.run(
        [crane, shown, edited, overwrite](KeyArchive &archive) {
            return archive.saveCraneChanges(static_cast<std::uint16_t>(crane.first),
                                            static_cast<std::uint16_t>(crane.second), shown, edited,
                                            overwrite);
        },
        std::move(done), std::move(failed));
}
