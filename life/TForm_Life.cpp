/*
 * Shows the share of service life used by the crane and its two hoists, and makes a report of it.
 * The key image, the readout date and the design go into one assessment, which refresh computes,
 * spreads over the labels and bars, and keeps for the report. A loaded or cleared key comes in
 * through keyLoaded, which has takeCrane fetch the design of that crane from the store; an edit
 * comes in through designEdited, which saves the design. Both paths end in refresh. The window
 * remembers whose design it holds, and takeCrane reads the store again only when that crane
 * changes or has been reset.
 */
#include "TForm_Life.h"

#include "DesignEditor.h"
#include "DialogButton.h"
#include "GuardedConnect.h"
#include "InterfaceFont.h"
#include "ReportSaving.h"
#include "ServiceLifeReport.h"

#include "ServiceLifeTable.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

QString Text(const std::string &text)
{
    return QString::fromStdString(text);
}

// Carries the date over field by field, since the assessment works with chrono dates and the date
// edit with QDate.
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
    // The share counts tenths of a percent, so 1000 is the full bar. A share of 1234 fills the bar
    // to 1000 but still reads 123,4 % with a comma as separator. Without a share the bar stays
    // empty and the text says there is no design value.
    const std::int64_t share = figure.shareTenths.value_or(0);
    bar.setValue(static_cast<int>(std::min<std::int64_t>(share, 1000)));
    bar.setFormat(figure.shareTenths ? QString::number(share / 10) + separator +
                                           QString::number(share % 10) + QStringLiteral(" %")
                                     : QStringLiteral("нет проектного значения"));
    // The colour is set anew at each refresh, because the mark can change with the date or the
    // design.
    bar.setStyleSheet(QStringLiteral("QProgressBar { text-align: center; } "
                                     "QProgressBar::chunk { background-color: %1; }")
                          .arg(TForm_Life::barColor(figure.mark).name()));
}

// A note takes room only while it has something to say.
void ShowNote(QLabel &label, const QString &text)
{
    label.setText(text);
    label.setVisible(!text.isEmpty());
}

} // namespace

TForm_Life::TForm_Life(const CurrentKey &current, const QWidget &mainWindow, DesignStore &store,
                       FileDialogService &dialogs, const ErrorDisplay &errors,
                       std::function<ReportTexts()> reportTexts, QWidget *parent)
    : QDialog(parent), m_current(current), m_mainWindow(mainWindow), m_store(store),
      m_dialogs(dialogs), m_errors(errors), m_reportTexts(std::move(reportTexts))
{
    setObjectName(QStringLiteral("Form_Life"));
    setWindowTitle(QStringLiteral(" Ресурс"));
    setFont(InterfaceFont());
    // Closing the main window ends the program, also while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The controls must exist before the connections below, since their handlers write to them.
    createControls();
    // A key read shows its figures as the bytes stand, as the window does when it opens then.
    GuardedConnect(&m_current, &CurrentKey::loaded, this, m_errors, [this] { keyLoaded(); });
    GuardedConnect(&m_current, &CurrentKey::cleared, this, m_errors, [this] { keyLoaded(); });
    // The design that comes after the window showed the crane without it is shown then.
    m_store.onArrived([window = QPointer(this)](const CraneIdentity &crane) {
        // The store keeps this callback and may call it after the window is gone, hence the
        // QPointer. A design for a crane other than the one shown is left alone; takeCrane will
        // load it when that crane comes up.
        if (!window || window->m_crane != crane)
            return;
        window->m_errors.run([&] {
            // Without the reset takeCrane would find the same crane, only refresh the figures and
            // never read the design that has arrived.
            window->m_crane.reset();
            window->takeCrane();
        });
    });
}

QColor TForm_Life::barColor(ostrevik::LifeMark mark)
{
    switch (mark) {
    case ostrevik::LifeMark::Normal:
        return QColor(0x2e, 0x9d, 0x3a);
    case ostrevik::LifeMark::Warning:
        return QColor(0xf0, 0xa0, 0x00);
    case ostrevik::LifeMark::Exhausted:
        return QColor(0xd0, 0x20, 0x20);
    }
    // Reached only by a value outside the three marks; the colour is then an invalid QColor.
    return {};
}

void TForm_Life::createControls()
{
    auto *grid = new QGridLayout;
    // The next free grid row. It moves on with the last widget placed in a row, so the widgets
    // before that one share the same number.
    int row = 0;
    StaticText_Key = new QLabel(this);
    grid->addWidget(StaticText_Key, row++, 0, 1, 3);
    StaticText_RateFrom = new QLabel(this);
    grid->addWidget(StaticText_RateFrom, row++, 0, 1, 3);

    DateEdit_Readout = new QDateEdit(QDate::currentDate(), this);
    DateEdit_Readout->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit_Readout->setCalendarPopup(true);
    auto *dateLabel = new QLabel(QStringLiteral("&Дата считывания:"), this);
    dateLabel->setBuddy(DateEdit_Readout);
    grid->addWidget(dateLabel, row, 0);
    grid->addWidget(DateEdit_Readout, row++, 1, Qt::AlignLeft);

    Design_Crane = new DesignEditor(ostrevik::DesignSubject::Crane, this);
    auto *craneLabel = new QLabel(QStringLiteral("Проектная группа &крана:"), this);
    craneLabel->setBuddy(Design_Crane->ComboBox_Group);
    grid->addWidget(craneLabel, row, 0);
    grid->addWidget(Design_Crane, row++, 1, 1, 2, Qt::AlignLeft);

    SpinEdit_CraneCapacity = new QSpinBox(this);
    SpinEdit_CraneCapacity->setRange(0, static_cast<int>(ostrevik::kMaxCraneCapacity));
    // Qt shows this text in place of the lowest value, here 0, which means that no capacity of the
    // crane's own was entered.
    SpinEdit_CraneCapacity->setSpecialValueText(QStringLiteral("наибольшая из лебёдок"));
    SpinEdit_CraneCapacity->setAccelerated(true);
    auto *capacityLabel = new QLabel(QStringLiteral("&Грузоподъёмность крана:"), this);
    capacityLabel->setBuddy(SpinEdit_CraneCapacity);
    grid->addWidget(capacityLabel, row, 0);
    grid->addWidget(SpinEdit_CraneCapacity, row++, 1, 1, 2, Qt::AlignLeft);

    grid->addWidget(Heading(QStringLiteral("Лебёдка 1"), this), row, 1);
    grid->addWidget(Heading(QStringLiteral("Лебёдка 2"), this), row++, 2);
    auto *mechLabel = new QLabel(QStringLiteral("Проектная группа &механизма:"), this);
    for (int w = 0; w < 2; ++w) {
        Design_Mech[w] = new DesignEditor(ostrevik::DesignSubject::Mechanism, this);
        grid->addWidget(Design_Mech[w], row, 1 + w);
    }
    // The buddy can be set only now that the editors exist; the shortcut of the label leads to
    // winch 1.
    mechLabel->setBuddy(Design_Mech[0]->ComboBox_Group);
    grid->addWidget(mechLabel, row++, 0);

    // The row labels are the same whatever the figures.
    const std::vector<ostrevik::SummaryRow> rows =
        ostrevik::ServiceLifeRows(ostrevik::ServiceLifeAssessment{}, ",");
    // The range matches ShowShare, which sets tenths of a percent up to 1000.
    const auto newBar = [this] {
        auto *bar = new QProgressBar(this);
        bar->setRange(0, 1000);
        bar->setTextVisible(true);
        bar->setAlignment(Qt::AlignCenter);
        return bar;
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The first kLifeCraneRows rows belong to the crane, the rest to the hoists. Each block
        // opens with a heading and its bars: one bar across both columns for the crane, one per
        // winch for the hoists.
        const bool craneRow = r < ostrevik::kLifeCraneRows;
        if (r == 0) {
            grid->addWidget(Heading(QStringLiteral("Кран, обе лебёдки вместе"), this), row, 0);
            ProgressBar_Crane = newBar();
            grid->addWidget(ProgressBar_Crane, row++, 1, 1, 2);
        } else if (r == ostrevik::kLifeCraneRows) {
            grid->addWidget(Heading(QStringLiteral("Механизм подъёма, по времени"), this), row, 0);
            for (int w = 0; w < 2; ++w) {
                ProgressBar_Mech[w] = newBar();
                grid->addWidget(ProgressBar_Mech[w], row, 1 + w);
            }
            ++row;
        }
        auto *label = new QLabel(Text(rows[r].label), this);
        m_labels.push_back(label);
        grid->addWidget(label, row, 0);
        // A crane row holds one figure for the whole crane, unless IsWinchCraneRow says that it is
        // split by winch.
        const bool whole = craneRow && !ostrevik::IsWinchCraneRow(r);
        std::array<QLabel *, 2> cells{};
        for (int w = 0; w < 2; ++w) {
            cells[w] = new QLabel(this);
            cells[w]->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // Only the last row of each block wraps its text.
            cells[w]->setWordWrap(r + 1 == ostrevik::kLifeCraneRows || r + 1 == rows.size());
        }
        if (whole) {
            grid->addWidget(cells[0], row, 1, 1, 2);
            // The second cell exists even here, so that refresh can write both cells of a row
            // without asking. It is in no layout and would otherwise show at the corner of the
            // window.
            cells[1]->hide();
        } else {
            for (int w = 0; w < 2; ++w)
                grid->addWidget(cells[w], row, 1 + w);
        }
        // Cells are stored in the order of ServiceLifeRows, and refresh finds them by the same
        // index. It makes no new labels, so the number of rows must not depend on the assessment.
        m_cells.push_back(cells);
        ++row;
    }

    StaticText_Missing = new QLabel(this);
    StaticText_Missing->setWordWrap(true);
    StaticText_Exhausted = new QLabel(this);
    StaticText_Exhausted->setWordWrap(true);
    StaticText_Exhausted->setStyleSheet(QStringLiteral("color: #d02020;"));
    Button_Go3 = DialogButton(QStringLiteral("Сформировать &отчет 3"), this);
    Button_Close = DialogButton(QStringLiteral("&Закрыть"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_Go3);
    buttons->addWidget(Button_Close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(StaticText_Missing);
    layout->addWidget(StaticText_Exhausted);
    layout->addLayout(buttons);
    // The window keeps to the size its layout asks for, so it grows and shrinks as the notes below
    // the figures appear and vanish.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The controls are connected last, so that filling them in above starts no refresh while the
    // window is half built.
    GuardedConnect(DateEdit_Readout, &QDateEdit::dateChanged, this, m_errors,
                   [this] { refresh(); });
    for (DesignEditor *editor : {Design_Crane, Design_Mech[0], Design_Mech[1]})
        GuardedConnect(editor, &DesignEditor::choiceChanged, this, m_errors,
                       [this] { designEdited(); });
    GuardedConnect(SpinEdit_CraneCapacity, &QSpinBox::valueChanged, this, m_errors,
                   [this] { designEdited(); });
    GuardedConnect(Button_Go3, &QPushButton::clicked, this, m_errors,
                   [this] { Button_Go3Click(); });
    // Reject only hides the dialog; the design and the readout date stay for the next opening.
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::reject);
    DateEdit_Readout->setFocus();
}

void TForm_Life::keyLoaded()
{
    // The readout is taken to be the day the key was loaded, until the user says otherwise.
    const QSignalBlocker blocker(DateEdit_Readout);
    // With signals on, this change would run refresh at once, on the new key but with the design
    // of the crane before it. The blocker holds that back, and takeCrane refreshes once the design
    // is in place.
    DateEdit_Readout->setDate(QDate::currentDate());
    // A new readout of the same crane takes its design from the store again, as kept.
    m_crane.reset();
    takeCrane();
}

// Makes the crane of the current key the one shown. For the same crane it only recomputes the
// figures, so the design and the date in the window stay; for another it replaces the design
// first.
void TForm_Life::takeCrane()
{
    const ostrevik::KeyImage &image = m_current.image();
    const CraneIdentity crane{image.LimiterId(), image.InstallDate()};
    if (m_crane == crane)
        return refresh();
    // Set before the load, because the arrival callback compares against it: a design that comes
    // later for this crane is then recognised.
    m_crane = crane;
    // A crane with nothing stored and a stored text that does not parse end alike: no design, and
    // an origin that says none was given.
    const std::optional<std::string> stored = m_store.load(crane);
    const std::optional<ostrevik::DesignClassification> design =
        stored ? ostrevik::ParseDesignClassification(*stored) : std::nullopt;
    // Another crane starts from nothing: a design never passes from one crane to the next.
    m_design = design.value_or(ostrevik::DesignClassification{});
    m_designOrigin =
        design ? "сохранены ранее для этого крана " + m_store.placeName() : "не заданы";
    showDesign();
    refresh();
}

void TForm_Life::showDesign()
{
    Design_Crane->setChoice(m_design.crane);
    {
        // A signal from here would run designEdited while the winch editors still hold the
        // previous design. It would read them back into m_design and save that mixture under the
        // new crane.
        const QSignalBlocker blocker(SpinEdit_CraneCapacity);
        SpinEdit_CraneCapacity->setValue(static_cast<int>(m_design.craneCapacity));
    }
    for (int w = 0; w < 2; ++w)
        Design_Mech[w]->setChoice(m_design.mechanism[w]);
}

// Reads all the design controls back, whichever of them changed, so m_design matches the window as
// a whole.
void TForm_Life::designEdited()
{
    m_design.crane = Design_Crane->choice();
    m_design.craneCapacity = static_cast<std::uint32_t>(SpinEdit_CraneCapacity->value());
    for (int w = 0; w < 2; ++w)
        m_design.mechanism[w] = Design_Mech[w]->choice();
    // Before a crane has been taken there is no key to save under; the edit then counts for the
    // figures only.
    if (m_crane) {
        m_store.save(*m_crane, ostrevik::FormatDesignClassification(m_design));
        m_designOrigin = "введены при этой оценке, сохранены " + m_store.placeName();
    }
    refresh();
}

// Recomputes everything from the key image, the date and m_design, not from the design controls,
// so m_design must be up to date before the call.
void TForm_Life::refresh()
{
    const ostrevik::KeyImage &image = m_current.image();
    m_assessment = ostrevik::AssessServiceLife(image, DayOf(DateEdit_Readout->date()), m_design);
    const QString separator = m_numberLocale.decimalPoint();
    const std::vector<ostrevik::SummaryRow> rows =
        ostrevik::ServiceLifeRows(m_assessment, separator.toStdString());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        m_cells[r][0]->setText(Text(rows[r].winch1));
        m_cells[r][1]->setText(Text(rows[r].winch2));
    }
    // Used by position below: row 0 is the limiter number, row 1 the installation date, row 2 the
    // day the rates count from, which may be empty.
    const std::vector<ostrevik::SummaryRow> inputs = ostrevik::ServiceLifeInputRows(
        image.LimiterId(), image.InstallDate(), m_assessment.readout, m_design);
    StaticText_Key->setText(QStringLiteral("Ограничитель № ") + Text(inputs[0].winch1) +
                            QStringLiteral(", установлен ") + Text(inputs[1].winch1));
    // Only the part of the cell before its first comma goes into the sentence; an empty cell
    // clears the line.
    StaticText_RateFrom->setText(
        inputs[2].winch1.empty()
            ? QString()
            : QStringLiteral(
                  "Месяц установки взят по последнему дню: расход ресурса считается с ") +
                  Text(inputs[2].winch1).section(u',', 0, 0) + u'.');

    ShowShare(*ProgressBar_Crane, m_assessment.crane.figure, separator);
    // One exhausted share of the three, the crane or either hoist, is enough for the note.
    bool exhausted = m_assessment.crane.figure.mark == ostrevik::LifeMark::Exhausted;
    for (int w = 0; w < 2; ++w) {
        ShowShare(*ProgressBar_Mech[w], m_assessment.mechanism[w], separator);
        exhausted = exhausted || m_assessment.mechanism[w].mark == ostrevik::LifeMark::Exhausted;
    }
    QStringList missing;
    for (const std::string &m : m_assessment.missing)
        missing << Text(m);
    ShowNote(*StaticText_Missing, missing.isEmpty()
                                      ? QString()
                                      : QStringLiteral("Не хватает данных: ") +
                                            missing.join(QStringLiteral("; ")) + u'.');
    ShowNote(*StaticText_Exhausted,
             exhausted ? QStringLiteral("Ресурс исчерпан: перед дальнейшей работой нужна "
                                        "специальная оценка по ISO 12482.")
                       : QString());
}

void TForm_Life::N_LifeClick()
{
    // Comes before the placing, since the new texts can change the size that the centring relies
    // on.
    takeCrane();
    // Where the user moved it stays its place while it is open.
    if (!isVisible()) {
        const QRect main = m_mainWindow.frameGeometry();
        adjustSize();
        // Half the window's size is taken off the centre: with the main window centred at (960,
        // 540) and a window of 600 by 400, the corner goes to (660, 340).
        move(main.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}

void TForm_Life::Button_Go3Click()
{
    // The report takes the assessment of the last refresh rather than computing its own, so its
    // figures are the ones on screen.
    const ServiceLifeReportInput input{m_current.image(), m_design, m_designOrigin, m_assessment,
                                       m_numberLocale.decimalPoint().toStdString()};
    WriteServiceLifeReport(RichEdit_Rprt, m_reportTexts(), LocalDate(), input);
    SaveReportAs(m_dialogs, RichEdit_Rprt, m_lastPath, QStringLiteral("Оценка ресурса"));
}

// The row must lie between 0 and figureRows() - 1; it is not checked.
QString TForm_Life::figureLabel(int row) const
{
    return m_labels[static_cast<std::size_t>(row)]->text();
}

// Winches count from 1 and the cells from 0, so winch 2 reads index 1. On a row for the whole
// crane that is the hidden label.
QString TForm_Life::figureCell(int row, int winch) const
{
    return m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(winch - 1)]->text();
}
