#include "ArchiveWindow.h"

#include "AppMessages.h"
#include "ArchiveCranesModel.h"
#include "ArchiveCranesPane.h"
#include "ArchiveGrid.h"
#include "ArchiveReadoutsPane.h"
#include "ArchiveSettings.h"
#include "DialogButton.h"
#include "GuardedConnect.h"
#include "KeyArchive.h"
#include "Placement.h"
#include "ScrollingArea.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace
{

// Paths as the operating system writes them (Z:\keys\a.512 on Windows).
QString NativeAddressText(const QString &text)
{
    return text.startsWith(u"postgres"_s) ? text : QDir::toNativeSeparators(text);
}

QString AddressText(const ArchiveAddress &address)
{
    return address.engine() == ArchiveAddress::Engine::SQLite
               ? u"sqlite:"_s + QDir::toNativeSeparators(address.sqlitePath())
               : address.text();
}

QString FieldName(const QString &field)
{
    if (field == u"name"_s)
        return u"название"_s;
    if (field == u"site"_s)
        return u"объект"_s;
    if (field == u"notes"_s)
        return u"заметки"_s;
    return u"конструкция"_s;
}

} // namespace

ArchiveWindow::ArchiveWindow(const QWidget &mainWindow, ArchiveRecorder &recorder,
                             OfficeLink &office, const WindowServices &services, QWidget *parent)
    : QDialog(parent), m_mainWindow(mainWindow), m_office(office)
{
    setObjectName(u"archiveWindow"_s);
    setWindowTitle(u"Архив ключей"_s);
    // Closing the main window ends the program, also while the archive is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(1000, 720);
    m_stateLabel = new QLabel(this);
    m_stateLabel->setObjectName(u"stateLabel"_s);
    m_stateLabel->setWordWrap(true);
    m_officeLabel = new QLabel(this);
    m_officeLabel->setObjectName(u"officeLabel"_s);
    m_officeLabel->setWordWrap(true);
    m_calls = std::make_unique<ArchiveCalls>(*this, *m_stateLabel, recorder, office,
                                             services.messages, services.errors);
    m_import.emplace(*m_calls, services.dialogs, [this] { refresh(); });
    m_check.emplace(*m_calls);
    m_journal.emplace(*m_calls, *this);
    createControls(services.dialogs);
}

ArchiveWindow::~ArchiveWindow() = default;

void ArchiveWindow::createControls(FileDialogService &dialogs)
{
    m_addressEdit = new QLineEdit(this);
    m_addressEdit->setObjectName(u"addressEdit"_s);
    m_addressEdit->setPlaceholderText(u"свой файл архива на этом компьютере"_s);
    m_addressEdit->setToolTip(u"postgresql://пользователь@сервер:порт/база — общий архив; "
                              "пусто — свой файл. Пароль берётся из ~/.pgpass."_s);
    m_connectButton = DialogButton(u"Под&ключить"_s, this);
    m_connectButton->setObjectName(u"connectButton"_s);
    auto *addressLabel = new QLabel(u"&Адрес архива:"_s, this);
    addressLabel->setBuddy(m_addressEdit);

    m_cranes = new ArchiveCranesPane(*m_calls, this);
    m_readouts = new ArchiveReadoutsPane(*m_calls, *m_cranes, dialogs, this);
    m_importButton = DialogButton(u"&Импорт папки…"_s, this);
    m_importButton->setObjectName(u"importButton"_s);
    m_readouts->addButton(m_importButton);

    auto *address = new QHBoxLayout;
    address->addWidget(addressLabel);
    address->addWidget(m_addressEdit, 1);
    address->addWidget(m_connectButton);

    auto *layout = new QVBoxLayout(ScrollingContent(*this));
    layout->addLayout(address);
    layout->addWidget(m_stateLabel);
    layout->addWidget(m_officeLabel);
    layout->addWidget(m_cranes, 2);
    layout->addWidget(m_readouts, 6);

    QWidget *previous = m_addressEdit;
    std::vector<QWidget *> order{m_connectButton};
    for (const std::vector<QWidget *> &part : {m_cranes->tabOrder(), m_readouts->tabOrder()})
        order.insert(order.end(), part.begin(), part.end());
    for (QWidget *next : order) {
        setTabOrder(previous, next);
        previous = next;
    }

    m_checkAction = new QAction(u"Проверить архив"_s, this);
    m_checkAction->setObjectName(u"checkAction"_s);
    m_journalAction = new QAction(u"Журнал"_s, this);
    m_journalAction->setObjectName(u"journalAction"_s);
    m_deliverAction = new QAction(u"Отправить в офис"_s, this);
    m_deliverAction->setObjectName(u"deliverAction"_s);
    addAction(m_checkAction);
    addAction(m_journalAction);
    addAction(m_deliverAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    showOfficeState();

    const ErrorDisplay &errors = m_calls->errors();
    GuardedConnect(m_connectButton, &QPushButton::clicked, this, errors,
                   [this] { connectToAddress(); });
    GuardedConnect(m_addressEdit, &QLineEdit::returnPressed, this, errors,
                   [this] { connectToAddress(); });
    GuardedConnect(m_importButton, &QPushButton::clicked, this, errors,
                   [this] { m_import->importFolder(); });
    GuardedConnect(m_checkAction, &QAction::triggered, this, errors,
                   [this] { m_check->checkArchive(); });
    GuardedConnect(m_journalAction, &QAction::triggered, this, errors,
                   [this] { m_journal->showJournal(); });
    GuardedConnect(m_deliverAction, &QAction::triggered, this, errors,
                   [this] { m_office.deliver(); });
    GuardedConnect(&m_office, &OfficeLink::stateChanged, this, errors, [this] {
        showOfficeState();
        // The office came back or went away: the lists are the other archive's now.
        if (isVisible() && m_office.showsOffice() != m_showsOffice)
            refresh();
    });
    GuardedConnect(&m_office, &OfficeLink::delivered, this, errors, [this] {
        if (isVisible() && m_showsOffice)
            refresh();
    });
    GuardedConnect(&m_office, &OfficeLink::conflictsChanged, this, errors,
                   [this] { askConflicts(); });
    GuardedConnect(m_cranes, &ArchiveCranesPane::craneChosen, this, errors,
                   [this] { m_readouts->showReadouts(); });
    GuardedConnect(m_cranes, &ArchiveCranesPane::refreshWanted, this, errors,
                   [this] { refresh(); });
    connect(m_cranes, &ArchiveCranesPane::fleetRequested, this, &ArchiveWindow::fleetRequested);
    GuardedConnect(m_readouts, &ArchiveReadoutsPane::refreshWanted, this, errors,
                   [this] { refresh(); });
    connect(m_readouts, &ArchiveReadoutsPane::readoutChosen, this, &ArchiveWindow::readoutChosen);
}

void ArchiveWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Not under a progress or a question of the window's own: the step in hand finishes first.
    // A list asked for and not yet read is read after this moment: a second one would only
    // keep the archive's thread from the user's next step, seconds in a large fleet.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible() &&
        !QApplication::activeModalWidget() && m_listings == 0) {
        // A box here would take the focus and bring the window back to the front, again and
        // again while the archive is away: the state line says why the lists are empty.
        const auto quiet = m_calls->quietly();
        m_calls->errors().run([this] { refresh(); });
    }
}

void ArchiveWindow::done(int result)
{
    m_calls->errors().run([this] { m_cranes->keepEditedDetails(); });
    QDialog::done(result);
}

void ArchiveWindow::showArchive()
{
    m_addressEdit->setText(NativeAddressText(OfficeLink::addressText()));
    refresh();
    // Too large to sit below the main window like the recorder's small dialogs: it is
    // centred on the main window; once open, where the user moved it.
    if (!isVisible())
        PlaceWindow(*this, m_mainWindow, WindowPlace::Centred);
    show();
    raise();
    activateWindow();
    askConflicts();
}

void ArchiveWindow::readoutKept()
{
    if (isVisible())
        refresh();
}

void ArchiveWindow::craneChanged(std::uint16_t limiterId, std::uint16_t installDate)
{
    // A hidden window reads every crane anew as it comes to the front.
    if (!isVisible())
        return;
    // Without the busy state of a user's step: the user did not ask for it, and changes that
    // come one after another would keep the state line blinking.
    m_office.shown().run(
        this,
        [limiterId, installDate](KeyArchive &archive) {
            std::vector<ArchivedCrane> one;
            if (std::optional<ArchivedCrane> crane = archive.crane(limiterId, installDate))
                one.push_back(std::move(*crane));
            return ArchiveCranesModel::List(std::move(one));
        },
        [this, limiterId, installDate](const ArchiveCranesModel::Cranes &now) {
            m_calls->errors().run([&] { m_cranes->replaceCrane(limiterId, installDate, now); });
        },
        [this](const QString &message) { m_calls->setState(message); });
}

void ArchiveWindow::refresh(const QString &note)
{
    // The crane on show stays selected when it is still there.
    const ArchivedCrane *selected = m_cranes->currentCrane();
    const std::pair<int, int> keep =
        selected ? std::pair<int, int>{selected->limiterId, selected->installDate}
                 : std::pair<int, int>{-1, -1};
    const auto noted = [this, note] {
        if (!note.isEmpty())
            m_calls->setState(m_calls->state() + u"\n"_s + note);
    };
    m_showsOffice = m_office.showsOffice();
    ++m_listings;
    m_calls->run(
        [](KeyArchive &archive) {
            return std::pair(ArchiveCranesModel::List(archive.cranes()), archive.address());
        },
        [this, keep, noted](const std::pair<ArchiveCranesModel::Cranes, ArchiveAddress> &listed) {
            --m_listings;
            QString state = u"Архив: %1"_s.arg(AddressText(listed.second));
            if (const QString variable = ArchiveSettings::variableOf(listed.second.engine());
                !variable.isEmpty())
                state += u" (задан переменной %1)"_s.arg(variable);
            m_calls->setState(state);
            noted();
            m_cranes->showCranes(listed.first, keep);
        },
        [this, keep, noted] {
            --m_listings;
            noted();
            m_cranes->showCranes(ArchiveCranesModel::List({}), keep);
        });
}

void ArchiveWindow::connectToAddress()
{
    m_calls->changeBusy(1);
    m_office.useAddress(
        m_addressEdit->text().trimmed(), this,
        [this] {
            m_calls->changeBusy(-1);
            m_calls->errors().run([this] { refresh(); });
        },
        [this, quiet = m_calls->quiet()](const QString &refusal) {
            m_calls->changeBusy(-1);
            m_calls->showFailure(refusal, quiet);
            // The archive in use stays, and the field says which it is.
            m_addressEdit->setText(NativeAddressText(OfficeLink::addressText()));
            m_calls->errors().run([this, refusal] { refresh(refusal); });
        });
}

void ArchiveWindow::openReadout(const QString &hash)
{
    m_readouts->openHash(hash);
}

void ArchiveWindow::showOfficeState()
{
    // A user without an office sees the window as it always was.
    const bool office = m_office.state().office;
    m_officeLabel->setVisible(office);
    m_officeLabel->setText(m_office.stateText());
    m_deliverAction->setVisible(office);
}

void ArchiveWindow::askConflicts()
{
    if (m_askingConflicts || !isVisible())
        return;
    m_askingConflicts = true;
    // Each choice leaves the link's list at once: a list that changes meanwhile asks the rest.
    for (;;) {
        const std::vector<OfficeConflict> &conflicts = m_office.conflicts();
        if (conflicts.empty())
            break;
        const OfficeConflict conflict = conflicts.front();
        const QString field = FieldName(conflict.field);
        const QString question =
            u"Сведения о кране %1 (%2) изменены здесь и в офисе: %3.\n\nВ офисе: «%4»\n\n"
            "Здесь: «%5»\n\nЗаписать в офис текст, изменённый здесь?"_s.arg(conflict.limiterId)
                .arg(ArchiveGrid::installDateText(conflict.installDate), field, conflict.officeText,
                     conflict.siteText);
        m_office.settle(conflict, m_calls->messages().ask(ApplicationName(), question));
    }
    m_askingConflicts = false;
}
