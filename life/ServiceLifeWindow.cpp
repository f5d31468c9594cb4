/*
 * Shows how much of the service life of the crane and its two winches is used, and lets the user
 * enter the design data this depends on. A newly loaded key marks the window stale; takeCrane()
 * then fetches the readout date, an earlier readout and the stored design, fills the controls and
 * calls refresh(). An edit goes the other way: designEdited() collects the controls into m_design,
 * saves it for the crane and calls refresh(). refresh() recalculates m_assessment and rewrites the
 * figures, bars and notes, and the report is written from that same assessment. Controls set by
 * code are signal-blocked, so that filling them does not count as an edit.
 */
#include "ServiceLifeWindow.h"

#include "DesignEditor.h"
#include "DialogButton.h"
#include "GuardedConnect.h"
#include "InterfaceFont.h"
#include "LifeMarkColors.h"
#include "Placement.h"
#include "ReportSaving.h"
#include "ScrollingArea.h"
#include "ServiceLifeReport.h"

#include "CraneAssessment.h"
#include "ServiceLifeTable.h"
#include "Sha256.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace
{

QString Text(const std::string &text)
{
    return QString::fromStdString(text);
}

std::chrono::year_month_day DayOf(const QDate &date)
{
    return std::chrono::year{date.year()} /
           std::chrono::month{static_cast<unsigned>(date.month())} /
           std::chrono::day{static_cast<unsigned>(date.day())};
}

QLabel *Heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The bar fills to the used share, capped at full; its text is the share as shown.
void ShowShare(QProgressBar &bar, const ostrevik::LifeFigure &figure, const QString &separator)
{
    // The bar runs from 0 to 1000, so a share of 437 tenths fills it to 43.7 %. A figure without a
    // share leaves it empty. The cap is applied in 64 bits, before the value is narrowed to int.
    const std::int64_t share = figure.shareTenths.value_or(0);
    bar.setValue(static_cast<int>(std::min<std::int64_t>(share, 1000)));
    bar.setFormat(Text(ostrevik::BarText(figure, separator.toStdString())));
    bar.setStyleSheet(QStringLiteral("QProgressBar { text-align: center; } "
                                     "QProgressBar::chunk { background-color: %1; }")
                          .arg(LifeMarkColor(figure.mark).name()));
}

// A field with what it is taken from, or what follows from it, said right after it.
QHBoxLayout *Beside(QWidget *field, QLabel *note)
{
    auto *line = new QHBoxLayout;
    line->addWidget(field);
    line->addWidget(note);
    line->addStretch();
    return line;
}

// A note takes room only while it has something to say.
void ShowNote(QLabel &label, const QString &text)
{
    label.setText(text);
    label.setVisible(!text.isEmpty());
}

} // namespace

// The key, the main window and the store are held by reference and must outlive this window. The
// controls are created before the signals are connected, because the handlers write to them.
ServiceLifeWindow::ServiceLifeWindow(const CurrentKey &current, const QWidget &mainWindow,
                                     ostrevik::DesignStore &store,
                                     std::function<ostrevik::ReportTexts()> reportTexts,
                                     const WindowServices &services, QWidget *parent)
    : QDialog(parent), m_current(current), m_mainWindow(mainWindow), m_store(store),
      m_dialogs(services.dialogs), m_errors(services.errors), m_reportTexts(std::move(reportTexts))
{
    setObjectName(QStringLiteral("serviceLifeWindow"));
    setWindowTitle(QStringLiteral(" Ресурс"));
    setFont(InterfaceFont());
    // Closing the main window ends the program, also while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    createControls();
    // A key read shows its figures as the bytes stand, as the window does when it opens then.
    GuardedConnect(&m_current, &CurrentKey::loaded, this, m_errors, [this] { keyLoaded(); });
    GuardedConnect(&m_current, &CurrentKey::cleared, this, m_errors, [this] { keyLoaded(); });
    // The design that comes after the window showed the crane without it is shown then.
    m_store.onArrived([window = QPointer(this)](const ostrevik::CraneIdentity &crane) {
        // An empty m_crane equals no crane, so an arrival before the first crane is taken is
        // ignored, as is one for a crane no longer shown.
        if (!window || window->m_crane != crane)
            return;
        // This is a plain callback and not a guarded connection, so it goes through m_errors by
        // itself.
        window->m_errors.run([&] {
            // With the identity still set, takeCrane() would see the same crane and only refresh,
            // without asking the store for the design that has just come.
            window->m_crane.reset();
            window->takeCrane();
        });
    });
}

// Builds the grid from top to bottom, with row as the next free line: a row++ in a call closes the
// current line, so it must stand in the last call that uses that line. The signals are connected
// at the end, so the starting values set here run no edit handler and save nothing.
void ServiceLifeWindow::createControls()
{
    auto *grid = new QGridLayout;
    int row = 0;
    m_keyLabel = new QLabel(this);
    grid->addWidget(m_keyLabel, row++, 0, 1, 3);
    m_rateFromLabel = new QLabel(this);
    grid->addWidget(m_rateFromLabel, row++, 0, 1, 3);

    m_readoutDate = new QDateEdit(QDate::currentDate(), this);
    m_readoutDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_readoutDate->setCalendarPopup(true);
    auto *dateLabel = new QLabel(QStringLiteral("&Дата считывания:"), this);
    dateLabel->setBuddy(m_readoutDate);
    grid->addWidget(dateLabel, row, 0);
    m_readoutOriginLabel = new QLabel(this);
    grid->addLayout(Beside(m_readoutDate, m_readoutOriginLabel), row++, 1, 1, 2);

    m_craneDesign = new DesignEditor(ostrevik::DesignSubject::Crane, this);
    auto *craneLabel = new QLabel(QStringLiteral("Проектная группа &крана:"), this);
    // The editor is made of several boxes, so the label's mnemonic is sent to the group box inside
    // it.
    craneLabel->setBuddy(m_craneDesign->groupBox());
    grid->addWidget(craneLabel, row, 0);
    grid->addWidget(m_craneDesign, row++, 1, 1, 2, Qt::AlignLeft);

    m_craneCapacity = new QSpinBox(this);
    m_craneCapacity->setRange(0, static_cast<int>(ostrevik::kMaxCraneCapacity));
    // The special text stands in for the minimum, so a capacity of 0 means the largest of the
    // winches and not a crane that lifts nothing.
    m_craneCapacity->setSpecialValueText(QStringLiteral("наибольшая из лебёдок"));
    m_craneCapacity->setAccelerated(true);
    auto *capacityLabel = new QLabel(QStringLiteral("&Грузоподъёмность крана:"), this);
    capacityLabel->setBuddy(m_craneCapacity);
    grid->addWidget(capacityLabel, row, 0);
    grid->addWidget(m_craneCapacity, row++, 1, 1, 2, Qt::AlignLeft);

    auto *kindLabel = new QLabel(QStringLiteral("&Вид крана:"), this);
    m_craneKind = new QComboBox(this);
    for (const auto kind :
         {ostrevik::CraneKind::Unknown, ostrevik::CraneKind::Tower, ostrevik::CraneKind::Loader,
          ostrevik::CraneKind::Mobile, ostrevik::CraneKind::Other})
        m_craneKind->addItem(Text(ostrevik::CraneKindText(kind)), static_cast<int>(kind));
    kindLabel->setBuddy(m_craneKind);
    grid->addWidget(kindLabel, row, 0);
    grid->addWidget(m_craneKind, row++, 1, 1, 2, Qt::AlignLeft);
    auto *madeLabel = new QLabel(QStringLiteral("Дата &изготовления:"), this);
    m_madeDate = new QDateEdit(this);
    m_madeDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The minimum date serves as "not set": the special text is shown for it, and designEdited()
    // turns it into an empty manufacturing date. It can therefore not be entered as a real date.
    m_madeDate->setMinimumDate(QDate(1900, 1, 1));
    m_madeDate->setSpecialValueText(QStringLiteral("не задана"));
    m_madeDate->setDate(m_madeDate->minimumDate());
    madeLabel->setBuddy(m_madeDate);
    grid->addWidget(madeLabel, row, 0);
    m_calendarLabel = new QLabel(this);
    grid->addLayout(Beside(m_madeDate, m_calendarLabel), row++, 1, 1, 2);

    grid->addWidget(Heading(QStringLiteral("Лебёдка 1"), this), row, 1);
    grid->addWidget(Heading(QStringLiteral("Лебёдка 2"), this), row++, 2);
    auto *mechLabel = new QLabel(QStringLiteral("Проектная группа &механизма:"), this);
    for (int w = 0; w < 2; ++w) {
        m_winchDesigns[w] = new DesignEditor(ostrevik::DesignSubject::Mechanism, this);
        // The boxes inside each editor carry the same names in all three editors, so only the
        // editor's own name tells the winches apart.
        m_winchDesigns[w]->setObjectName(u"winch%1Design"_s.arg(w + 1));
        grid->addWidget(m_winchDesigns[w], row, 1 + w);
    }
    mechLabel->setBuddy(m_winchDesigns[0]->groupBox());
    grid->addWidget(mechLabel, row++, 0);

    // The lower limit of 0 lets a crane without earlier use be entered, unlike the design values
    // in DesignEditor, which start at 1.
    const auto newCount = [this](int top) {
        auto *spin = new QSpinBox(this);
        spin->setRange(0, top);
        spin->setAccelerated(true);
        return spin;
    };
    m_priorCycles = newCount(static_cast<int>(ostrevik::kMaxDesignCycles));
    auto *priorLabel = new QLabel(QStringLiteral("До ограничителя: E, &циклов:"), this);
    priorLabel->setBuddy(m_priorCycles);
    grid->addWidget(priorLabel, row, 0);
    grid->addWidget(m_priorCycles, row++, 1, Qt::AlignLeft);
    auto *hoursLabel = new QLabel(QStringLiteral("До ограничителя: S, ч&асов:"), this);
    for (int w = 0; w < 2; ++w) {
        m_priorHours[w] = newCount(static_cast<int>(ostrevik::kMaxDesignHours));
        m_priorHours[w]->setObjectName(u"winch%1PriorHours"_s.arg(w + 1));
        grid->addWidget(m_priorHours[w], row, 1 + w, Qt::AlignLeft);
    }
    hoursLabel->setBuddy(m_priorHours[0]);
    grid->addWidget(hoursLabel, row++, 0);
    m_priorFactor = new QDoubleSpinBox(this);
    m_priorFactor->setDecimals(2);
    // The limits are kept in hundredths and the box shows units, so a limit of 150 would appear
    // here as 1.50.
    m_priorFactor->setRange(ostrevik::kMinPriorFactor / 100.0, ostrevik::kMaxPriorFactor / 100.0);
    m_priorFactor->setSingleStep(0.05);
    auto *factorLabel = new QLabel(QStringLiteral("Коэффициент &f1 (1,0 - 1,5):"), this);
    factorLabel->setBuddy(m_priorFactor);
    grid->addWidget(factorLabel, row, 0);
    grid->addWidget(m_priorFactor, row++, 1, Qt::AlignLeft);

    // The row labels are the same whatever the figures.
    const std::vector<ostrevik::SummaryRow> rows =
        ostrevik::ServiceLifeRows(ostrevik::ServiceLifeAssessment{}, ",");
    const auto newBar = [this] {
        auto *bar = new QProgressBar(this);
        bar->setRange(0, 1000);
        bar->setTextVisible(true);
        bar->setAlignment(Qt::AlignCenter);
        return bar;
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const bool craneRow = r < ostrevik::kLifeCraneRows;
        // The first crane row and the first mechanism row are each preceded by a grid line of
        // their own with a heading and the bars, so the grid line and the row index r drift apart
        // from here on.
        if (r == 0) {
            grid->addWidget(Heading(QStringLiteral("Кран, обе лебёдки вместе"), this), row, 0);
            m_craneBar = newBar();
            grid->addWidget(m_craneBar, row++, 1, 1, 2);
        } else if (r == ostrevik::kLifeCraneRows) {
            grid->addWidget(Heading(QStringLiteral("Механизм подъёма, по времени"), this), row, 0);
            for (int w = 0; w < 2; ++w) {
                m_winchBars[w] = newBar();
                m_winchBars[w]->setObjectName(u"winch%1Bar"_s.arg(w + 1));
                grid->addWidget(m_winchBars[w], row, 1 + w);
            }
            ++row;
        }
        auto *label = new QLabel(Text(rows[r].label), this);
        m_labels.push_back(label);
        grid->addWidget(label, row, 0);
        // A value that holds for the whole crane takes both winch columns; the other rows have one
        // cell for each winch.
        const bool whole = craneRow && !ostrevik::IsWinchCraneRow(r);
        std::array<QLabel *, 2> cells{};
        for (int w = 0; w < 2; ++w) {
            cells[w] = new QLabel(this);
            cells[w]->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // Only the last row of the crane block and the last row of the table wrap; the other
            // values stay on one line.
            cells[w]->setWordWrap(r + 1 == ostrevik::kLifeCraneRows || r + 1 == rows.size());
        }
        if (whole) {
            grid->addWidget(cells[0], row, 1, 1, 2);
            // The second cell is not in the grid and would otherwise be drawn in the corner of the
            // window. It is kept so that refresh() can fill both cells of a row without asking
            // which kind it is.
            cells[1]->hide();
        } else {
            for (int w = 0; w < 2; ++w)
                grid->addWidget(cells[w], row, 1 + w);
        }
        m_cells.push_back(cells);
        ++row;
    }

    m_missingLabel = new QLabel(this);
    m_missingLabel->setWordWrap(true);
    m_exhaustedLabel = new QLabel(this);
    m_exhaustedLabel->setWordWrap(true);
    m_exhaustedLabel->setStyleSheet(QStringLiteral("color: #d02020;"));
    m_report3Button = DialogButton(QStringLiteral("Сформировать &отчет 3"), this);
    m_closeButton = DialogButton(QStringLiteral("&Закрыть"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_report3Button);
    buttons->addWidget(m_closeButton);

    auto *layout = new QVBoxLayout(ScrollingContent(*this));
    layout->addLayout(grid);
    layout->addWidget(m_missingLabel);
    layout->addWidget(m_exhaustedLabel);
    layout->addLayout(buttons);
    // The content follows its size hint, so it grows and shrinks as the notes below the grid
    // appear and vanish.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The date has a handler of its own: it belongs to the readout and not to the crane's design,
    // so changing it must not save a design.
    GuardedConnect(m_readoutDate, &QDateEdit::dateChanged, this, m_errors,
                   [this] { readoutDateEdited(); });
    for (QSpinBox *spin : {m_priorCycles, m_priorHours[0], m_priorHours[1]})
        GuardedConnect(spin, &QSpinBox::valueChanged, this, m_errors, [this] { designEdited(); });
    GuardedConnect(m_priorFactor, &QDoubleSpinBox::valueChanged, this, m_errors,
                   [this] { designEdited(); });
    GuardedConnect(m_craneKind, &QComboBox::currentIndexChanged, this, m_errors,
                   [this] { designEdited(); });
    GuardedConnect(m_madeDate, &QDateEdit::dateChanged, this, m_errors, [this] { designEdited(); });
    for (DesignEditor *editor : {m_craneDesign, m_winchDesigns[0], m_winchDesigns[1]})
        GuardedConnect(editor, &DesignEditor::choiceChanged, this, m_errors,
                       [this] { designEdited(); });
    GuardedConnect(m_craneCapacity, &QSpinBox::valueChanged, this, m_errors,
                   [this] { designEdited(); });
    GuardedConnect(m_report3Button, &QPushButton::clicked, this, m_errors,
                   [this] { saveReport3(); });
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // The pointers are copied into this table, so it has to come after the last of these widgets
    // is created.
    const std::pair<QWidget *, QLatin1StringView> named[] = {
        {m_keyLabel, "keyLabel"_L1},           {m_rateFromLabel, "rateFromLabel"_L1},
        {m_readoutDate, "readoutDate"_L1},     {m_readoutOriginLabel, "readoutOriginLabel"_L1},
        {m_craneDesign, "craneDesign"_L1},     {m_craneCapacity, "craneCapacity"_L1},
        {m_priorCycles, "priorCycles"_L1},     {m_priorFactor, "priorFactor"_L1},
        {m_craneKind, "craneKind"_L1},         {m_madeDate, "madeDate"_L1},
        {m_calendarLabel, "calendarLabel"_L1}, {m_craneBar, "craneBar"_L1},
        {m_missingLabel, "missingLabel"_L1},   {m_exhaustedLabel, "exhaustedLabel"_L1},
        {m_report3Button, "report3Button"_L1}, {m_closeButton, "closeButton"_L1}};
    for (const auto &[widget, name] : named)
        widget->setObjectName(name);
    m_readoutDate->setFocus();
}

void ServiceLifeWindow::keyLoaded()
{
    // A key just read from the device was read today; the day is taken now, not when shown.
    m_loadDay = QDate::currentDate();
    // A new readout of the same crane takes its design from the store again, as kept.
    m_crane.reset();
    // While the window is hidden the store is not asked; the flag makes showCurrentKey() or
    // showEvent() catch up.
    m_stale = true;
    if (isVisible())
        takeCrane();
}

// Collects the dates that may tell when the key was read and leaves the choice to
// DefaultReadoutDay. An archived key brings its archive time, a valid key from a file is looked up
// in the store by its bytes, and a device readout needs neither because m_loadDay is passed along.
void ServiceLifeWindow::takeReadoutDate()
{
    const ostrevik::KeySource &source = m_current.key().source;
    std::optional<std::chrono::year_month_day> archived;
    std::optional<std::chrono::year_month_day> firstKept;
    if (source.kind == ostrevik::KeySource::Kind::Archive) {
        const QDateTime at =
            QDateTime::fromString(QString::fromStdString(source.archivedAt), Qt::ISODateWithMs);
        // The archive time is in UTC, and the calendar day is wanted as the user saw it: 22:30 UTC
        // is already the next day at UTC+3. A time that cannot be parsed leaves archived empty.
        if (at.isValid())
            archived = DayOf(at.toLocalTime().date());
    } else if (source.kind == ostrevik::KeySource::Kind::File && m_current.key().valid) {
        firstKept = m_store.firstKept(m_current.image());
    }
    const ostrevik::ReadoutDay day = ostrevik::DefaultReadoutDay(
        source.kind, archived, firstKept, DayOf(m_loadDay), DayOf(QDate::currentDate()));
    m_readoutOrigin = day.origin;
    // Unblocked, setDate would run readoutDateEdited(), which would label the default date as
    // typed and refresh before the crane's design is loaded.
    const QSignalBlocker blocker(m_readoutDate);
    m_readoutDate->setDate(QDate(static_cast<int>(day.day.year()),
                                 static_cast<int>(unsigned{day.day.month()}),
                                 static_cast<int>(unsigned{day.day.day()})));
    m_readoutOriginLabel->setText(Text(m_readoutOrigin));
}

void ServiceLifeWindow::readoutDateEdited()
{
    // The origin goes into the assessment along with the date. Neither is saved, so a typed date
    // lasts until takeReadoutDate() runs again.
    m_readoutOrigin = ostrevik::kTypedReadoutOrigin;
    m_readoutOriginLabel->setText(Text(m_readoutOrigin));
    refresh();
}

// Brings the window in line with the current key. The order matters: the readout date, the earlier
// readout and the design must all be in place before refresh(), which calculates from them.
void ServiceLifeWindow::takeCrane()
{
    m_stale = false;
    const ostrevik::KeyImage &image = m_current.image();
    const ostrevik::CraneIdentity crane{image.LimiterId(), image.InstallDate()};
    // For the same crane what was typed stays and only the figures are recalculated. keyLoaded()
    // and the arrival listener reset m_crane to get past this point.
    if (m_crane == crane)
        return refresh();
    // Set before the store is asked, because a design that comes later is matched against it and
    // edits are saved under it.
    m_crane = crane;
    takeReadoutDate();
    // Cleared first, so that the comparison never uses a readout of the crane shown before.
    m_earlier.reset();
    if (m_current.key().valid) {
        if (const std::optional<ostrevik::KeptReadout> kept =
                m_store.earlierReadout(crane, m_current.key().summary.MotorMinutes))
            m_earlier = ostrevik::EarlierReadoutOf(*kept);
    }
    const std::optional<std::string> stored = m_store.load(crane);
    // A stored text that cannot be parsed counts as no design: the controls show the defaults and
    // the origin says that none was kept.
    const std::optional<ostrevik::DesignClassification> design =
        stored ? ostrevik::ParseDesignClassification(*stored) : std::nullopt;
    // Another crane starts from nothing: a design never passes from one crane to the next.
    m_design = design.value_or(ostrevik::DesignClassification{});
    m_designOrigin = ostrevik::DesignOriginText(
        design ? ostrevik::DesignOrigin::Kept : ostrevik::DesignOrigin::None, m_store.placeName());
    showDesign();
    refresh();
}

// Copies m_design into the controls. The design editors block their own signals in setChoice(),
// the plain boxes are blocked here. Without that, the first changed box would run designEdited(),
// which reads all the controls, and the values of the previous crane still standing in the others
// would be saved for this one.
void ServiceLifeWindow::showDesign()
{
    m_craneDesign->setChoice(m_design.crane);
    {
        const QSignalBlocker blocker(m_craneCapacity);
        m_craneCapacity->setValue(static_cast<int>(m_design.craneCapacity));
    }
    for (int w = 0; w < 2; ++w)
        m_winchDesigns[w]->setChoice(m_design.mechanism[w]);
    const QSignalBlocker cycles(m_priorCycles);
    const QSignalBlocker hours1(m_priorHours[0]);
    const QSignalBlocker hours2(m_priorHours[1]);
    const QSignalBlocker factor(m_priorFactor);
    const QSignalBlocker kind(m_craneKind);
    const QSignalBlocker made(m_madeDate);
    m_priorCycles->setValue(static_cast<int>(m_design.prior.craneCycles));
    for (int w = 0; w < 2; ++w)
        m_priorHours[w]->setValue(static_cast<int>(m_design.prior.mechanismHours[w]));
    m_priorFactor->setValue(m_design.prior.factorHundredths / 100.0);
    // findData goes by the number of the kind and not by its place in the list.
    m_craneKind->setCurrentIndex(m_craneKind->findData(static_cast<int>(m_design.kind)));
    const auto &day = m_design.manufactured;
    m_madeDate->setDate(day ? QDate(static_cast<int>(day->year()),
                                    static_cast<int>(unsigned{day->month()}),
                                    static_cast<int>(unsigned{day->day()}))
                            : m_madeDate->minimumDate());
}

// Reads back all the design controls and not just the changed one, so it fits every signal
// connected to it. Each change is saved at once; there is no separate step to confirm it.
void ServiceLifeWindow::designEdited()
{
    m_design.crane = m_craneDesign->choice();
    m_design.craneCapacity = static_cast<std::uint32_t>(m_craneCapacity->value());
    for (int w = 0; w < 2; ++w) {
        m_design.mechanism[w] = m_winchDesigns[w]->choice();
        m_design.prior.mechanismHours[w] = static_cast<std::uint32_t>(m_priorHours[w]->value());
    }
    m_design.prior.craneCycles = static_cast<std::uint32_t>(m_priorCycles->value());
    // Rounded and not cut off, because 1.15 * 100 comes out just below 115 in binary and would
    // become 114.
    m_design.prior.factorHundredths = static_cast<int>(std::lround(m_priorFactor->value() * 100));
    m_design.kind = static_cast<ostrevik::CraneKind>(m_craneKind->currentData().toInt());
    m_design.manufactured = m_madeDate->date() == m_madeDate->minimumDate()
                                ? std::nullopt
                                : std::optional(DayOf(m_madeDate->date()));
    // Without a crane there is nothing to save under; the edit still enters the figures, and the
    // origin text stays as it was.
    if (m_crane) {
        m_store.save(*m_crane, ostrevik::FormatDesignClassification(m_design));
        m_designOrigin =
            ostrevik::DesignOriginText(ostrevik::DesignOrigin::Typed, m_store.placeName());
    }
    refresh();
}

// Recalculates everything from the image, m_design, the date shown and the earlier readout, and
// keeps the result in m_assessment for the report. It writes only labels, bars, styles and
// tooltips, so it sets off no edit signal and can be called after any change.
void ServiceLifeWindow::refresh()
{
    const ostrevik::KeyImage &image = m_current.image();
    ostrevik::CraneLifeInputs inputs = ostrevik::KeyLifeInputs(image);
    // KeyLifeInputs fills in what the key itself tells; the fields set here come from the window
    // and must be added before the assessment.
    inputs.design = m_design;
    inputs.readout = DayOf(m_readoutDate->date());
    inputs.readoutOrigin = m_readoutOrigin;
    inputs.earlier = m_earlier;
    m_assessment = ostrevik::AssessCrane(inputs);
    const ostrevik::ServiceLifeAssessment &a = m_assessment.assessment;
    const QString separator = m_numberLocale.decimalPoint();
    const std::vector<ostrevik::SummaryRow> rows =
        ostrevik::ServiceLifeRows(a, separator.toStdString());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        m_cells[r][0]->setText(Text(rows[r].winch1));
        m_cells[r][1]->setText(Text(rows[r].winch2));
    }
    const std::vector<ostrevik::SummaryRow> inputRows =
        ostrevik::CraneInputRows(m_assessment, separator.toStdString());
    // The texts are taken by position: row 0 has to be the limiter's number and row 1 its
    // installation date.
    m_keyLabel->setText(QStringLiteral("Ограничитель № ") + Text(inputRows[0].winch1) +
                        QStringLiteral(", установлен ") + Text(inputRows[1].winch1));
    m_rateFromLabel->setText(Text(ostrevik::RateFromText(m_assessment)));

    m_calendarLabel->setText(Text(ostrevik::CalendarText(a.calendar)));
    ShowShare(*m_craneBar, a.crane.figure, separator);
    for (int w = 0; w < 2; ++w)
        ShowShare(*m_winchBars[w], a.mechanism[w], separator);
    ShowNote(*m_missingLabel, Text(ostrevik::MissingText(a)));
    // A refused value is marked where it was typed, its reason beside the pointer.
    const auto mark = [](QWidget &field, bool refused, const std::string &reason) {
        field.setStyleSheet(refused ? QStringLiteral("background: #f4c0c0;") : QString());
        field.setToolTip(refused ? Text(reason) : QString());
    };
    // Several reasons can prevent an assessment; only this one is about the manufacturing date, so
    // the text is compared before the field is marked.
    mark(*m_madeDate, a.noAssessment == ostrevik::kMadeAfterInstallation, a.noAssessment);
    mark(*m_craneCapacity, a.crane.capacityBelowWinch, a.crane.figure.noForecast);
    std::string alert;
    // Each sentence brings its own space as a separator; trimmed() below removes the last one when
    // no further text follows. With nothing to report the text is empty and the label is hidden.
    for (const std::string &sentence : ostrevik::ReadoutChangeSentences(m_assessment))
        alert += sentence + " ";
    ShowNote(*m_exhaustedLabel, Text(alert + ostrevik::ExhaustedText(m_assessment)).trimmed());
}

void ServiceLifeWindow::showEvent(QShowEvent *event)
{
    // Covers a show that does not come through showCurrentKey(). After that function the flag is
    // already cleared, so the crane is not taken twice.
    if (m_stale)
        takeCrane();
    QDialog::showEvent(event);
}

void ServiceLifeWindow::showCurrentKey()
{
    // Has to come before the size is measured, because the texts and notes of the new key decide
    // how large the window must be.
    if (m_stale)
        takeCrane();
    // Where the user moved it stays its place while it is open.
    if (!isVisible()) {
        resize(sizeHint());
        PlaceWindow(*this, m_mainWindow, WindowPlace::Centred);
    }
    show();
    raise();
    activateWindow();
}

// Writes the report from the assessment last shown, without recalculating, so its figures are
// those in the window.
void ServiceLifeWindow::saveReport3()
{
    const ostrevik::KeyImage &image = m_current.image();
    const ostrevik::ServiceLifeReportInput input{
        image, m_assessment, m_designOrigin, m_numberLocale.decimalPoint().toStdString(),
        m_archived.sha256 == ostrevik::Sha256Hex(image.bytes()) ? m_archived.addEntry : 0};
    ostrevik::WriteServiceLifeReport(m_report3, m_reportTexts(), ostrevik::LocalDate(), input);
    SaveReportAs(m_dialogs, m_report3, m_lastPath, QStringLiteral("Оценка ресурса"));
}

// Rows count from 0 over the crane rows and then the mechanism rows, without the heading lines.
// The index is not checked.
QString ServiceLifeWindow::figureLabel(int row) const
{
    return m_labels[static_cast<std::size_t>(row)]->text();
}

// The winch is 1 or 2. For a row that holds for the whole crane, winch 1 gives the visible value
// and winch 2 the text of the hidden cell.
QString ServiceLifeWindow::figureCell(int row, int winch) const
{
    return m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(winch - 1)]->text();
}
