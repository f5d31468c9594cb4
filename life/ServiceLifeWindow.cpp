#include "ServiceLifeWindow.h"

#include "DesignEditor.h"
#include "DialogButton.h"
#include "GuardedConnect.h"
#include "InterfaceFont.h"
#include "LifeMarkColors.h"
#include "ReportSaving.h"
#include "ServiceLifeReport.h"

#include "CraneAssessment.h"
#include "ServiceLifeTable.h"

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
    const std::int64_t share = figure.shareTenths.value_or(0);
    bar.setValue(static_cast<int>(std::min<std::int64_t>(share, 1000)));
    bar.setFormat(figure.shareTenths ? QString::number(share / 10) + separator +
                                           QString::number(share % 10) + QStringLiteral(" %")
                                     : QStringLiteral("нет проектного значения"));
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

ServiceLifeWindow::ServiceLifeWindow(const CurrentKey &current, const QWidget &mainWindow,
                                     ostrevik::DesignStore &store, FileDialogService &dialogs,
                                     const ErrorDisplay &errors,
                                     std::function<ReportTexts()> reportTexts, QWidget *parent)
    : QDialog(parent), m_current(current), m_mainWindow(mainWindow), m_store(store),
      m_dialogs(dialogs), m_errors(errors), m_reportTexts(std::move(reportTexts))
{
    setObjectName(QStringLiteral("Form_Life"));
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
        if (!window || window->m_crane != crane)
            return;
        window->m_errors.run([&] {
            window->m_crane.reset();
            window->takeCrane();
        });
    });
}

void ServiceLifeWindow::createControls()
{
    auto *grid = new QGridLayout;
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
    StaticText_ReadoutOrigin = new QLabel(this);
    grid->addLayout(Beside(DateEdit_Readout, StaticText_ReadoutOrigin), row++, 1, 1, 2);

    Design_Crane = new DesignEditor(ostrevik::DesignSubject::Crane, this);
    auto *craneLabel = new QLabel(QStringLiteral("Проектная группа &крана:"), this);
    craneLabel->setBuddy(Design_Crane->ComboBox_Group);
    grid->addWidget(craneLabel, row, 0);
    grid->addWidget(Design_Crane, row++, 1, 1, 2, Qt::AlignLeft);

    SpinEdit_CraneCapacity = new QSpinBox(this);
    SpinEdit_CraneCapacity->setRange(0, static_cast<int>(ostrevik::kMaxCraneCapacity));
    SpinEdit_CraneCapacity->setSpecialValueText(QStringLiteral("наибольшая из лебёдок"));
    SpinEdit_CraneCapacity->setAccelerated(true);
    auto *capacityLabel = new QLabel(QStringLiteral("&Грузоподъёмность крана:"), this);
    capacityLabel->setBuddy(SpinEdit_CraneCapacity);
    grid->addWidget(capacityLabel, row, 0);
    grid->addWidget(SpinEdit_CraneCapacity, row++, 1, 1, 2, Qt::AlignLeft);

    auto *kindLabel = new QLabel(QStringLiteral("&Вид крана:"), this);
    ComboBox_Kind = new QComboBox(this);
    for (const auto kind :
         {ostrevik::CraneKind::Unknown, ostrevik::CraneKind::Tower, ostrevik::CraneKind::Loader,
          ostrevik::CraneKind::Mobile, ostrevik::CraneKind::Other})
        ComboBox_Kind->addItem(Text(ostrevik::CraneKindText(kind)), static_cast<int>(kind));
    kindLabel->setBuddy(ComboBox_Kind);
    grid->addWidget(kindLabel, row, 0);
    grid->addWidget(ComboBox_Kind, row++, 1, 1, 2, Qt::AlignLeft);
    auto *madeLabel = new QLabel(QStringLiteral("Дата &изготовления:"), this);
    DateEdit_Made = new QDateEdit(this);
    DateEdit_Made->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit_Made->setMinimumDate(QDate(1900, 1, 1));
    DateEdit_Made->setSpecialValueText(QStringLiteral("не задана"));
    DateEdit_Made->setDate(DateEdit_Made->minimumDate());
    madeLabel->setBuddy(DateEdit_Made);
    grid->addWidget(madeLabel, row, 0);
    StaticText_Calendar = new QLabel(this);
    grid->addLayout(Beside(DateEdit_Made, StaticText_Calendar), row++, 1, 1, 2);

    grid->addWidget(Heading(QStringLiteral("Лебёдка 1"), this), row, 1);
    grid->addWidget(Heading(QStringLiteral("Лебёдка 2"), this), row++, 2);
    auto *mechLabel = new QLabel(QStringLiteral("Проектная группа &механизма:"), this);
    for (int w = 0; w < 2; ++w) {
        Design_Mech[w] = new DesignEditor(ostrevik::DesignSubject::Mechanism, this);
        grid->addWidget(Design_Mech[w], row, 1 + w);
    }
    mechLabel->setBuddy(Design_Mech[0]->ComboBox_Group);
    grid->addWidget(mechLabel, row++, 0);

    const auto newCount = [this](int top) {
        auto *spin = new QSpinBox(this);
        spin->setRange(0, top);
        spin->setAccelerated(true);
        return spin;
    };
    SpinEdit_PriorCycles = newCount(static_cast<int>(ostrevik::kMaxDesignCycles));
    auto *priorLabel = new QLabel(QStringLiteral("До ограничителя: E, &циклов:"), this);
    priorLabel->setBuddy(SpinEdit_PriorCycles);
    grid->addWidget(priorLabel, row, 0);
    grid->addWidget(SpinEdit_PriorCycles, row++, 1, Qt::AlignLeft);
    auto *hoursLabel = new QLabel(QStringLiteral("До ограничителя: S, ч&асов:"), this);
    for (int w = 0; w < 2; ++w) {
        SpinEdit_PriorHours[w] = newCount(static_cast<int>(ostrevik::kMaxDesignHours));
        grid->addWidget(SpinEdit_PriorHours[w], row, 1 + w, Qt::AlignLeft);
    }
    hoursLabel->setBuddy(SpinEdit_PriorHours[0]);
    grid->addWidget(hoursLabel, row++, 0);
    SpinEdit_PriorFactor = new QDoubleSpinBox(this);
    SpinEdit_PriorFactor->setDecimals(2);
    SpinEdit_PriorFactor->setRange(ostrevik::kMinPriorFactor / 100.0,
                                   ostrevik::kMaxPriorFactor / 100.0);
    SpinEdit_PriorFactor->setSingleStep(0.05);
    auto *factorLabel = new QLabel(QStringLiteral("Коэффициент &f1 (1,0 - 1,5):"), this);
    factorLabel->setBuddy(SpinEdit_PriorFactor);
    grid->addWidget(factorLabel, row, 0);
    grid->addWidget(SpinEdit_PriorFactor, row++, 1, Qt::AlignLeft);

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
        const bool whole = craneRow && !ostrevik::IsWinchCraneRow(r);
        std::array<QLabel *, 2> cells{};
        for (int w = 0; w < 2; ++w) {
            cells[w] = new QLabel(this);
            cells[w]->setTextInteractionFlags(Qt::TextSelectableByMouse);
            cells[w]->setWordWrap(r + 1 == ostrevik::kLifeCraneRows || r + 1 == rows.size());
        }
        if (whole) {
            grid->addWidget(cells[0], row, 1, 1, 2);
            cells[1]->hide();
        } else {
            for (int w = 0; w < 2; ++w)
                grid->addWidget(cells[w], row, 1 + w);
        }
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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    GuardedConnect(DateEdit_Readout, &QDateEdit::dateChanged, this, m_errors,
                   [this] { readoutDateEdited(); });
    for (QSpinBox *spin : {SpinEdit_PriorCycles, SpinEdit_PriorHours[0], SpinEdit_PriorHours[1]})
        GuardedConnect(spin, &QSpinBox::valueChanged, this, m_errors, [this] { designEdited(); });
    GuardedConnect(SpinEdit_PriorFactor, &QDoubleSpinBox::valueChanged, this, m_errors,
                   [this] { designEdited(); });
    GuardedConnect(ComboBox_Kind, &QComboBox::currentIndexChanged, this, m_errors,
                   [this] { designEdited(); });
    GuardedConnect(DateEdit_Made, &QDateEdit::dateChanged, this, m_errors,
                   [this] { designEdited(); });
    for (DesignEditor *editor : {Design_Crane, Design_Mech[0], Design_Mech[1]})
        GuardedConnect(editor, &DesignEditor::choiceChanged, this, m_errors,
                       [this] { designEdited(); });
    GuardedConnect(SpinEdit_CraneCapacity, &QSpinBox::valueChanged, this, m_errors,
                   [this] { designEdited(); });
    GuardedConnect(Button_Go3, &QPushButton::clicked, this, m_errors,
                   [this] { Button_Go3Click(); });
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::reject);
    DateEdit_Readout->setFocus();
}

void ServiceLifeWindow::keyLoaded()
{
    // A key just read from the device was read today; the day is taken now, not when shown.
    m_loadDay = QDate::currentDate();
    // A new readout of the same crane takes its design from the store again, as kept.
    m_crane.reset();
    m_stale = true;
    if (isVisible())
        takeCrane();
}

void ServiceLifeWindow::takeReadoutDate()
{
    const ostrevik::KeySource &source = m_current.key().source;
    std::optional<std::chrono::year_month_day> archived;
    std::optional<std::chrono::year_month_day> firstKept;
    if (source.kind == ostrevik::KeySource::Kind::Archive) {
        const QDateTime at =
            QDateTime::fromString(QString::fromStdString(source.archivedAt), Qt::ISODateWithMs);
        if (at.isValid())
            archived = DayOf(at.toLocalTime().date());
    } else if (source.kind == ostrevik::KeySource::Kind::File && m_current.key().valid) {
        firstKept = m_store.firstKept(m_current.image());
    }
    const ostrevik::ReadoutDay day = ostrevik::DefaultReadoutDay(
        source.kind, archived, firstKept, DayOf(m_loadDay), DayOf(QDate::currentDate()));
    m_readoutOrigin = day.origin;
    const QSignalBlocker blocker(DateEdit_Readout);
    DateEdit_Readout->setDate(QDate(static_cast<int>(day.day.year()),
                                    static_cast<int>(unsigned{day.day.month()}),
                                    static_cast<int>(unsigned{day.day.day()})));
    StaticText_ReadoutOrigin->setText(Text(m_readoutOrigin));
}

void ServiceLifeWindow::readoutDateEdited()
{
    m_readoutOrigin = ostrevik::kTypedReadoutOrigin;
    StaticText_ReadoutOrigin->setText(Text(m_readoutOrigin));
    refresh();
}

void ServiceLifeWindow::takeCrane()
{
    m_stale = false;
    const ostrevik::KeyImage &image = m_current.image();
    const ostrevik::CraneIdentity crane{image.LimiterId(), image.InstallDate()};
    if (m_crane == crane)
        return refresh();
    m_crane = crane;
    takeReadoutDate();
    m_earlier.reset();
    if (m_current.key().valid) {
        if (const std::optional<ostrevik::KeptReadout> kept =
                m_store.earlierReadout(crane, m_current.key().summary.MotorMinutes))
            m_earlier =
                ostrevik::EarlierReadout{ostrevik::BuildSummary(kept->image, "."), kept->day};
    }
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

void ServiceLifeWindow::showDesign()
{
    Design_Crane->setChoice(m_design.crane);
    {
        const QSignalBlocker blocker(SpinEdit_CraneCapacity);
        SpinEdit_CraneCapacity->setValue(static_cast<int>(m_design.craneCapacity));
    }
    for (int w = 0; w < 2; ++w)
        Design_Mech[w]->setChoice(m_design.mechanism[w]);
    const QSignalBlocker cycles(SpinEdit_PriorCycles);
    const QSignalBlocker hours1(SpinEdit_PriorHours[0]);
    const QSignalBlocker hours2(SpinEdit_PriorHours[1]);
    const QSignalBlocker factor(SpinEdit_PriorFactor);
    const QSignalBlocker kind(ComboBox_Kind);
    const QSignalBlocker made(DateEdit_Made);
    SpinEdit_PriorCycles->setValue(static_cast<int>(m_design.prior.craneCycles));
    for (int w = 0; w < 2; ++w)
        SpinEdit_PriorHours[w]->setValue(static_cast<int>(m_design.prior.mechanismHours[w]));
    SpinEdit_PriorFactor->setValue(m_design.prior.factorHundredths / 100.0);
    ComboBox_Kind->setCurrentIndex(ComboBox_Kind->findData(static_cast<int>(m_design.kind)));
    const auto &day = m_design.manufactured;
    DateEdit_Made->setDate(day ? QDate(static_cast<int>(day->year()),
                                       static_cast<int>(unsigned{day->month()}),
                                       static_cast<int>(unsigned{day->day()}))
                               : DateEdit_Made->minimumDate());
}

void ServiceLifeWindow::designEdited()
{
    m_design.crane = Design_Crane->choice();
    m_design.craneCapacity = static_cast<std::uint32_t>(SpinEdit_CraneCapacity->value());
    for (int w = 0; w < 2; ++w) {
        m_design.mechanism[w] = Design_Mech[w]->choice();
        m_design.prior.mechanismHours[w] =
            static_cast<std::uint32_t>(SpinEdit_PriorHours[w]->value());
    }
    m_design.prior.craneCycles = static_cast<std::uint32_t>(SpinEdit_PriorCycles->value());
    m_design.prior.factorHundredths =
        static_cast<int>(std::lround(SpinEdit_PriorFactor->value() * 100));
    m_design.kind = static_cast<ostrevik::CraneKind>(ComboBox_Kind->currentData().toInt());
    m_design.manufactured = DateEdit_Made->date() == DateEdit_Made->minimumDate()
                                ? std::nullopt
                                : std::optional(DayOf(DateEdit_Made->date()));
    if (m_crane) {
        m_store.save(*m_crane, ostrevik::FormatDesignClassification(m_design));
        m_designOrigin = "введены при этой оценке, сохранены " + m_store.placeName();
    }
    refresh();
}

void ServiceLifeWindow::refresh()
{
    const ostrevik::KeyImage &image = m_current.image();
    ostrevik::CraneLifeInputs inputs;
    inputs.limiterId = image.LimiterId();
    inputs.installDate = image.InstallDate();
    // The separator only shapes the summary's texts, which the assessment does not read.
    inputs.summary = ostrevik::BuildSummary(image, ".");
    inputs.design = m_design;
    inputs.readout = DayOf(DateEdit_Readout->date());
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
    StaticText_Key->setText(QStringLiteral("Ограничитель № ") + Text(inputRows[0].winch1) +
                            QStringLiteral(", установлен ") + Text(inputRows[1].winch1));
    StaticText_RateFrom->setText(Text(ostrevik::RateFromText(m_assessment)));

    StaticText_Calendar->setText(Text(ostrevik::CalendarText(a.calendar)));
    ShowShare(*ProgressBar_Crane, a.crane.figure, separator);
    for (int w = 0; w < 2; ++w)
        ShowShare(*ProgressBar_Mech[w], a.mechanism[w], separator);
    ShowNote(*StaticText_Missing, Text(ostrevik::MissingText(a)));
    ShowNote(*StaticText_Exhausted, Text(ostrevik::ExhaustedText(m_assessment)));
}

void ServiceLifeWindow::showEvent(QShowEvent *event)
{
    if (m_stale)
        takeCrane();
    QDialog::showEvent(event);
}

void ServiceLifeWindow::N_LifeClick()
{
    if (m_stale)
        takeCrane();
    // Where the user moved it stays its place while it is open.
    if (!isVisible()) {
        const QRect main = m_mainWindow.frameGeometry();
        adjustSize();
        move(main.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}

void ServiceLifeWindow::Button_Go3Click()
{
    const ServiceLifeReportInput input{m_current.image(),
                                       m_design,
                                       m_designOrigin,
                                       m_assessment.assessment,
                                       m_numberLocale.decimalPoint().toStdString(),
                                       m_readoutOrigin};
    WriteServiceLifeReport(RichEdit_Rprt, m_reportTexts(), LocalDate(), input);
    SaveReportAs(m_dialogs, RichEdit_Rprt, m_lastPath, QStringLiteral("Оценка ресурса"));
}

QString ServiceLifeWindow::figureLabel(int row) const
{
    return m_labels[static_cast<std::size_t>(row)]->text();
}

QString ServiceLifeWindow::figureCell(int row, int winch) const
{
    return m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(winch - 1)]->text();
}
