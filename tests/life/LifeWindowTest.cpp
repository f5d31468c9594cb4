#include "ArchiveJob.h"
#include "ArchivedDay.h"
#include "MainWindowFixture.h"
#include "NamedChild.h"
#include "SampleDump.h"

#include "DesignEditor.h"
#include "KeyArchive.h"
#include "LifeMarkColors.h"
#include "ServiceLifeTable.h"
#include "ServiceLifeWindow.h"
#include "Sha256.h"

#include "ImageBuilder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>

using ostrevik::testing::ImageBuilder;

// Lets a DesignChoice travel through addColumn and QFETCH, which store values by metatype. The
// macro has to stand outside any namespace, hence its place before the unnamed one.
Q_DECLARE_METATYPE(ostrevik::DesignChoice)

namespace
{

constexpr std::size_t kInputRows = 12;

// A key of one crane: its limiter and installation date, and winch 1's band-4 cycles
// (Kp 1, so E is the count) and band-4 hours (Km 1); winch 1 of capacity 1000 carries the
// crane alone, and the motor ran 60,000 h.
ImageBuilder CraneKey(std::uint16_t limiter, std::uint16_t installed, std::uint16_t cycles = 100,
                      std::uint16_t hours = 10)
{
    ImageBuilder b;
    // The date is the year since 2000 times 100 plus the month: 312 is 2003-12. Each builder call
    // returns the builder, so a test can chain another u16(51, ...) to replace the motor hours set
    // here.
    b.u16(7, limiter).u16(9, installed).u16(21, 1000).u16(51, 60000);
    b.cycles(1, {0, 0, 0, cycles, 0}).loadTime(1, 4, hours, 0);
    return b;
}

// The main window with the window "Ресурс" as start-up wires them.
struct LifeFixture : MainWindowFixture {
    const ostrevik::ReportTexts typed{"КБ-403 № 17", "Иванов И. И."};
    ServiceLifeWindow &life = program.lifeWindow;
    QAction *const action = program.lifeAction;

    LifeFixture()
    {
        // Without a fixed locale the decimal separator could follow the machine's settings, and
        // texts such as 2048,0 would not match.
        life.setNumberLocale(QLocale(QLocale::Russian, QLocale::Russia));
        // What the user left in the report window, which report 3 carries too.
        program.Form_Report.Edit_name->setText(QString::fromStdString(typed.name));
        program.Form_Report.Edit_fio->setText(QString::fromStdString(typed.signature));
    }

    // Loaded, then the window opened from the main window: a hidden window waits.
    void loadShown(const ostrevik::KeyImage &image)
    {
        load(image);
        life.showCurrentKey();
    }
    // Moves the day the archive took these bytes in, as if they came in then (noon UTC).
    void archivedOn(const ostrevik::KeyImage &image, const QDate &day)
    {
        // The readout goes in on the archive's thread.
        QTRY_COMPARE(program.recorder.pending(), 0);
        SetArchivedDay(archive.path, image, day);
    }
    // Crane 7 installed 2003-12 (CraneKey(7, 312, …)): the earlier key came in 2013-12-01 and
    // this one 2014-12-01; shown with the crane's design group A1 chosen.
    void shownWithAnEarlierReadout(const ostrevik::KeyImage &earlier, const ostrevik::KeyImage &now)
    {
        load(earlier);
        archivedOn(earlier, QDate(2013, 12, 1));
        load(now);
        archivedOn(now, QDate(2014, 12, 1));
        action->trigger();
        QTRY_COMPARE(program.recorder.pending(), 0);
        choose(*Child<DesignEditor>(life, "craneDesign"), 1);
    }
    void choose(DesignEditor &editor, int group)
    {
        Child<QComboBox>(editor, "group")->setCurrentIndex(group);
    }
    QString figure(const QString &label, int winch) const
    {
        for (int r = 0; r < life.figureRows(); ++r) {
            if (life.figureLabel(r) == label)
                return life.figureCell(r, winch);
        }
        return QStringLiteral("no row ") + label;
    }
};

// The report's text with its wrapped lines joined again, for phrases a line may break.
QString JoinedText(const ostrevik::ReportDocument &report)
{
    QString text;
    for (const ostrevik::ReportLine &line : report.lines())
        text += QString::fromStdString(line.text) + u' ';
    return text;
}

} // namespace

class LifeWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void figuresEqualTheDumpsForEverySampleKey_data();
    void figuresEqualTheDumpsForEverySampleKey();
    void designIsRememberedForItsCraneOnly();
    void barsFillToTheShareInTheColourOfItsMark_data();
    void barsFillToTheShareInTheColourOfItsMark();
    void withoutDesignTheWindowSaysWhatIsMissing();
    void countersTheKeyCannotProveAreSaidBesideTheFiguresAndInReport3_data();
    void countersTheKeyCannotProveAreSaidBesideTheFiguresAndInReport3();
    void readoutDateStartsAtTheLoadDayAndDrivesTheForecast();
    void opensFromTheMenuOnlyAfterALoad();
    void openWindowFollowsTheKey();
    void designsAreChosenWithTheKeyboard();
    void report3IsSavedThroughTheSaveDialog();
    void report3ThatCannotBeWrittenShowsTheError();
    void report3IsWrittenAsPdfWhenTheNameAsks();
    void reportsOfAnArchivedKeyNameItsAddAndMatchTheArchive();
    void designEditorShowsEveryChoiceItIsGiven_data();
    void designEditorShowsEveryChoiceItIsGiven();
    void hiddenWindowComputesOnlyWhenShown();
    void readoutDateComesFromTheReadoutAndSaysWhence();
    void earlierArchivedReadoutGivesTheSecondRate();
    void priorDutyAndCalendarAreKeptWithTheCrane();
    void refusedDatesAndCapacityAreMarkedWhereTyped();
};

void LifeWindowTest::figuresEqualTheDumpsForEverySampleKey_data()
{
    // Makes the table from the samples folder, so a sample key added there is covered without a
    // change here.
    AddSampleKeyRows(QStringLiteral(OSTREVIK_SAMPLES));
}

void LifeWindowTest::figuresEqualTheDumpsForEverySampleKey()
{
    QFETCH(QString, sample);
    LifeFixture f;
    f.openPath(sample);
    f.life.showCurrentKey();
    QVERIFY(f.messages.messages.empty());
    Child<QDateEdit>(f.life, "readoutDate")->setDate(QDate(2026, 12, 22));
    f.choose(*Child<DesignEditor>(f.life, "craneDesign"), 5);
    f.choose(*Child<DesignEditor>(f.life, "winch1Design"), 5);
    f.choose(*Child<DesignEditor>(f.life, "winch2Design"), 9); // by classes
    Child<QComboBox>(f.life, "winch2Design", "useClass")->setCurrentIndex(5);
    Child<QComboBox>(f.life, "winch2Design", "spectrumClass")->setCurrentIndex(0);

    const QStringList lines =
        DumpLines(QStringLiteral(OSTREVIK_DUMP),
                  {u"life"_qs, sample, u"--crane-group"_qs, u"A5"_qs, u"--winch1-group"_qs,
                   u"M5"_qs, u"--winch2-classes"_qs, u"T5/L1"_qs, u"--as-of"_qs, u"2026-12-22"_qs,
                   u"--decimal-separator"_qs, u","_qs});
    QCOMPARE(lines.size(), static_cast<qsizetype>(kInputRows) + f.life.figureRows());
    QCOMPARE(lines[6], u"Проектная группа механизма:\tM5 (группа)\tT5 и L1 (классы)"_qs);
    for (int r = 0; r < f.life.figureRows(); ++r) {
        const QStringList cells = lines[static_cast<qsizetype>(kInputRows) + r].split(u'\t');
        QCOMPARE(cells.size(), 3);
        QCOMPARE(f.life.figureLabel(r), cells[0]);
        QCOMPARE(f.life.figureCell(r, 1), cells[1]);
        QCOMPARE(f.life.figureCell(r, 2), cells[2]);
    }
}

void LifeWindowTest::designIsRememberedForItsCraneOnly()
{
    LifeFixture f;
    f.loadShown(CraneKey(101, 312));
    f.choose(*Child<DesignEditor>(f.life, "craneDesign"), 4);
    f.choose(*Child<DesignEditor>(f.life, "winch1Design"), 9); // by classes
    Child<QComboBox>(f.life, "winch1Design", "useClass")->setCurrentIndex(6);
    Child<QComboBox>(f.life, "winch1Design", "spectrumClass")->setCurrentIndex(2);
    f.choose(*Child<DesignEditor>(f.life, "winch2Design"), 10); // a value
    Child<QSpinBox>(f.life, "winch2Design", "value")->setValue(900);
    Child<QSpinBox>(f.life, "craneCapacity")->setValue(1250);
    const ostrevik::DesignClassification entered = f.life.design();
    QCOMPARE(QString::fromStdString(ostrevik::FormatDesignClassification(entered)),
             u"crane=A4;winch1=T6/L3;winch2=900;capacity=1250"_qs);

    // Another crane: another limiter, or the same limiter installed anew. Its disabled
    // parts show their first entries, not the classes and value of the crane before.
    for (const ImageBuilder &other : {CraneKey(102, 312), CraneKey(101, 2105)}) {
        f.loadShown(other);
        QCOMPARE(f.life.design(), ostrevik::DesignClassification{});
        QCOMPARE(Child<QComboBox>(f.life, "craneDesign", "group")->currentIndex(), 0);
        QCOMPARE(Child<QComboBox>(f.life, "winch2Design", "group")->currentIndex(), 0);
        QCOMPARE(Child<QComboBox>(f.life, "winch1Design", "useClass")->currentText(), u"T0"_qs);
        QCOMPARE(Child<QComboBox>(f.life, "winch1Design", "spectrumClass")->currentText(),
                 u"L1"_qs);
        QCOMPARE(Child<QSpinBox>(f.life, "winch2Design", "value")->value(), 1600);
        QCOMPARE(Child<QSpinBox>(f.life, "craneCapacity")->value(), 0);
        QCOMPARE(Child<QSpinBox>(f.life, "craneCapacity")->text(), u"наибольшая из лебёдок"_qs);
    }
    // The next readout of the first crane, with more work on it.
    f.loadShown(CraneKey(101, 312, 4000, 40));
    // Where it was kept is known once the archive has answered.
    QTRY_COMPARE(f.program.recorder.pending(), 0);
    QCOMPARE(f.life.design(), entered);
    QCOMPARE(Child<QComboBox>(f.life, "craneDesign", "group")->currentText(), u"A4"_qs);
    QCOMPARE(Child<QSpinBox>(f.life, "winch2Design", "value")->value(), 900);
    QVERIFY(Child<QSpinBox>(f.life, "winch2Design", "value")->isEnabled());
    QVERIFY(!Child<QComboBox>(f.life, "winch2Design", "useClass")->isEnabled());
    QCOMPARE(Child<QComboBox>(f.life, "winch1Design", "useClass")->currentText(), u"T6"_qs);
    QCOMPARE(Child<QSpinBox>(f.life, "craneCapacity")->value(), 1250);
    // 4000 x (1000 / 1250)^3 = 2048 of A4's 63,000 cycles: 3.25 %.
    QCOMPARE(f.figure(u"Грузоподъёмность крана G_кр:"_qs, 1), u"1250 (задана)"_qs);
    QCOMPARE(f.figure(u"Использовано эквивалентных циклов E:"_qs, 1), u"2048,0"_qs);
    QCOMPARE(f.figure(u"Использовано ресурса крана, %:"_qs, 1), u"3,3"_qs);
    // Report 3 says where the design came from (the save is cancelled).
    Child<QPushButton>(f.life, "report3Button")->click();
    QVERIFY(JoinedText(f.life.report3())
                .contains(u"сохранены ранее для этого крана в архиве ключей вместе с краном"_qs));
    // Without the typed capacity winch 1 carries the crane alone: 4000 of 63,000, 6.35 %.
    Child<QSpinBox>(f.life, "craneCapacity")->setValue(0);
    QCOMPARE(f.figure(u"Использовано ресурса крана, %:"_qs, 1), u"6,3"_qs);
    QCOMPARE(f.life.design().craneCapacity, 0u);
}

void LifeWindowTest::barsFillToTheShareInTheColourOfItsMark_data()
{
    QTest::addColumn<int>("cycles");
    // The bar counts tenths of a percent up to 1000. At 8464 of 8000 cycles it stands full, while
    // its text still gives the whole 105.8 %.
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    // The mark travels as an int and is cast back to LifeMark where the colour is looked up.
    QTest::addColumn<int>("mark");
    QTest::addColumn<QString>("state");
    // Group A1: 8000 cycles.
    QTest::newRow("half") << 4000 << 500 << u"50,0 %"_qs << int(ostrevik::LifeMark::Normal)
                          << u"в пределах ресурса"_qs;
    // The mark follows the share as shown, rounded to a tenth: 7196 / 8000 = 89.95 % already
    // counts as 90.0, but 7195 / 8000 = 89.9375 % shows 89.9 and stays normal. The two rows differ
    // by one cycle to hold that border.
    QTest::newRow("89.95 % shows as 90.0 %")
        << 7196 << 900 << u"90,0 %"_qs << int(ostrevik::LifeMark::Warning)
        << u"использовано 90 % ресурса и более"_qs;
    QTest::newRow("89.94 %") << 7195 << 899 << u"89,9 %"_qs << int(ostrevik::LifeMark::Normal)
                             << u"в пределах ресурса"_qs;
    QTest::newRow("beyond") << 8464 << 1000 << u"105,8 %"_qs << int(ostrevik::LifeMark::Exhausted)
                            << u"ресурс исчерпан"_qs;
}

void LifeWindowTest::barsFillToTheShareInTheColourOfItsMark()
{
    QFETCH(int, cycles);
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(int, mark);
    QFETCH(QString, state);
    LifeFixture f;
    f.loadShown(CraneKey(7, 312, static_cast<std::uint16_t>(cycles)));
    f.choose(*Child<DesignEditor>(f.life, "craneDesign"), 1);
    const QProgressBar &bar = *Child<QProgressBar>(f.life, "craneBar");
    QCOMPARE(bar.value(), value);
    QCOMPARE(bar.text(), text);
    // The share stands in the middle of the bar, inside it.
    QCOMPARE(bar.alignment(), Qt::AlignCenter);
    QVERIFY2(bar.styleSheet().contains(u"text-align: center"_qs), qPrintable(bar.styleSheet()));
    QVERIFY2(bar.styleSheet().contains(LifeMarkColor(static_cast<ostrevik::LifeMark>(mark)).name()),
             qPrintable(bar.styleSheet()));
    QCOMPARE(f.figure(u"Состояние крана:"_qs, 1), state);
    QCOMPARE(Child<QLabel>(f.life, "exhaustedLabel")->text().isEmpty(),
             mark != int(ostrevik::LifeMark::Exhausted));
    QVERIFY(LifeMarkColor(ostrevik::LifeMark::Normal) !=
            LifeMarkColor(ostrevik::LifeMark::Warning));
    QVERIFY(LifeMarkColor(ostrevik::LifeMark::Warning) !=
            LifeMarkColor(ostrevik::LifeMark::Exhausted));
}

void LifeWindowTest::withoutDesignTheWindowSaysWhatIsMissing()
{
    LifeFixture f;
    f.loadShown(CraneKey(7, 312));
    for (QProgressBar *bar :
         {Child<QProgressBar>(f.life, "craneBar"), Child<QProgressBar>(f.life, "winch2Bar")}) {
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->text(), u"нет проектного значения"_qs);
    }
    QCOMPARE(f.figure(u"Использовано эквивалентных циклов E:"_qs, 1), u"100,0"_qs);
    QCOMPARE(f.figure(u"Использовано ресурса крана, %:"_qs, 1), QString());
    QCOMPARE(Child<QLabel>(f.life, "missingLabel")->text(),
             u"Не хватает данных: не задана проектная группа крана; не задана проектная группа "
             "механизма лебёдки 1; не задана проектная группа механизма лебёдки 2."_qs);
    f.choose(*Child<DesignEditor>(f.life, "craneDesign"),
             9); // classes, C0 with Q1: 2000 cycles
    QCOMPARE(f.figure(u"Использовано ресурса крана, %:"_qs, 1), u"5,0"_qs);
    QVERIFY(!Child<QLabel>(f.life, "missingLabel")->text().contains(u"крана;"_qs));
}

void LifeWindowTest::countersTheKeyCannotProveAreSaidBesideTheFiguresAndInReport3_data()
{
    QTest::addColumn<int>("cycles");
    QTest::addColumn<int>("motorHours");
    QTest::addColumn<QString>("crane");
    QTest::addColumn<QString>("mechanism");
    const QString full = u"счётчик переполнен: использовано не меньше показанного"_qs;
    const QString motor =
        u"время под нагрузкой лебёдки 1 больше моточасов: показания неправдоподобны"_qs;
    // 65,535 is the most a 16-bit counter can hold, so the true count may be higher and the figure
    // is only a lower bound. One less is still taken as an exact count and gets no note.
    QTest::newRow("band counter at 65,535") << 65535 << 60000 << full << QString();
    QTest::newRow("band counter at 65,534") << 65534 << 60000 << QString() << QString();
    // 10 h under load against 9 motor hours.
    QTest::newRow("load beyond the motor") << 100 << 9 << motor << motor;
}

void LifeWindowTest::countersTheKeyCannotProveAreSaidBesideTheFiguresAndInReport3()
{
    QFETCH(int, cycles);
    QFETCH(int, motorHours);
    QFETCH(QString, crane);
    QFETCH(QString, mechanism);
    LifeFixture f;
    f.loadShown(CraneKey(7, 312, static_cast<std::uint16_t>(cycles))
                    .u16(51, static_cast<std::uint16_t>(motorHours)));
    f.choose(*Child<DesignEditor>(f.life, "craneDesign"), 7);
    Child<QDateEdit>(f.life, "readoutDate")->setDate(QDate(2013, 12, 1));
    // The crane's notes come first, the mechanism's last.
    QCOMPARE(f.life.figureLabel(ostrevik::kLifeCraneRows - 1), u"Примечания:"_qs);
    QCOMPARE(f.life.figureCell(ostrevik::kLifeCraneRows - 1, 1), crane);
    QCOMPARE(f.life.figureCell(f.life.figureRows() - 1, 1), mechanism);
    Child<QPushButton>(f.life, "report3Button")->click(); // the save is cancelled
    // A note longer than the line goes on in the next.
    QString report;
    for (const ostrevik::ReportLine &line : f.life.report3().lines())
        report += QString::fromStdString(line.text) + u' ';
    QCOMPARE(report.contains(u"Оговорка: "_qs + crane + u'.'), !crane.isEmpty());
}

void LifeWindowTest::readoutDateStartsAtTheLoadDayAndDrivesTheForecast()
{
    LifeFixture f;
    Child<QDateEdit>(f.life, "readoutDate")->setDate(QDate(2001, 1, 1));
    f.loadShown(CraneKey(7, 312, 1000)); // installed 2003-12
    QCOMPARE(Child<QDateEdit>(f.life, "readoutDate")->date(), QDate::currentDate());
    f.choose(*Child<DesignEditor>(f.life, "craneDesign"), 1);
    // Counted from 2003-12-31: 1000 of 8000 cycles in 3623 days, 8 x 3623 = 28984 days on
    // is 2083-05-09.
    Child<QDateEdit>(f.life, "readoutDate")->setDate(QDate(2013, 12, 1));
    QCOMPARE(f.figure(u"Прогноз исчерпания ресурса крана:"_qs, 1), u"2083-05"_qs);
    QCOMPARE(Child<QLabel>(f.life, "rateFromLabel")->text(),
             u"Месяц установки взят по последнему дню: расход ресурса считается с 2003-12-31."_qs);
    // 31 days: 12.5 % x 365.25 / 31 = 147.3 % a year, 248 days on is 2004-09-04.
    Child<QDateEdit>(f.life, "readoutDate")->setDate(QDate(2004, 1, 31));
    QCOMPARE(f.figure(u"Расход ресурса крана, % в год:"_qs, 1), u"147,3 (мало данных)"_qs);
    QCOMPARE(f.figure(u"Прогноз исчерпания ресурса крана:"_qs, 1), u"2004-09 (мало данных)"_qs);
    Child<QDateEdit>(f.life, "readoutDate")->setDate(QDate(2003, 11, 30));
    QCOMPARE(f.figure(u"Прогноз исчерпания ресурса крана:"_qs, 1),
             u"дата считывания раньше даты установки"_qs);
}

void LifeWindowTest::opensFromTheMenuOnlyAfterALoad()
{
    LifeFixture f;
    QVERIFY(!f.action->isEnabled());
    f.load(CraneKey(4321, 312));
    QVERIFY(f.action->isEnabled());
    f.action->trigger();
    // Beside the main window, which goes on taking the user's input.
    QVERIFY(f.life.isVisible());
    QVERIFY(!f.life.isModal());
    QVERIFY(QTest::qWaitForWindowExposed(&f.life));
    QCOMPARE(f.life.windowTitle(), u" Ресурс"_qs);
    QCOMPARE(Child<QLabel>(f.life, "keyLabel")->text(),
             u"Ограничитель № 4321, установлен 2003-12"_qs);
    Child<QPushButton>(f.life, "closeButton")->click();
    QVERIFY(!f.life.isVisible());
    QVERIFY(f.messages.messages.empty());
}

void LifeWindowTest::openWindowFollowsTheKey()
{
    LifeFixture f;
    f.load(CraneKey(4321, 312, 100));
    f.action->trigger();
    QCOMPARE(f.figure(u"Использовано эквивалентных циклов E:"_qs, 1), u"100,0"_qs);
    // Another crane loaded while the window is open.
    f.load(CraneKey(55, 1005, 700));
    QVERIFY(f.life.isVisible());
    QCOMPARE(Child<QLabel>(f.life, "keyLabel")->text(),
             u"Ограничитель № 55, установлен 2010-05"_qs);
    QCOMPARE(f.figure(u"Использовано эквивалентных циклов E:"_qs, 1), u"700,0"_qs);
    // A key read: the figures are those of the bytes read, none of the key before.
    f.current.clear(CraneKey(77, 2106, 30), ostrevik::KeySource::device("COM1"));
    QCOMPARE(Child<QLabel>(f.life, "keyLabel")->text(),
             u"Ограничитель № 77, установлен 2021-06"_qs);
    QCOMPARE(f.figure(u"Использовано эквивалентных циклов E:"_qs, 1), u"30,0"_qs);
    QVERIFY(f.messages.messages.empty());
}

void LifeWindowTest::designsAreChosenWithTheKeyboard()
{
    LifeFixture f;
    f.loadShown(CraneKey(7, 312));
    f.life.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.life));
    QCOMPARE(QApplication::focusWidget(), Child<QDateEdit>(f.life, "readoutDate"));
    // Tab steps through year, month and day before it leaves the date.
    for (int section = 0; section < 3; ++section)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Child<QComboBox>(f.life, "craneDesign", "group"));
    QTest::keyClick(Child<QComboBox>(f.life, "craneDesign", "group"), Qt::Key_Down);
    QTest::keyClick(Child<QComboBox>(f.life, "craneDesign", "group"), Qt::Key_Down);
    QCOMPARE(f.life.design().crane, ostrevik::DesignChoice::ofGroup(2));
    // Alt and the underlined letter reach the mechanism of winch 1.
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), static_cast<Qt::Key>(u'М'),
                        u"м"_qs, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), Child<QComboBox>(f.life, "winch1Design", "group"));
    // Enter in a field neither makes a report nor closes the window.
    QTest::keyClick(Child<QComboBox>(f.life, "winch1Design", "group"), Qt::Key_Return);
    QVERIFY(f.life.isVisible());
    QVERIFY(f.dialogs.saveRequests.empty());
    f.life.reject();
}

void LifeWindowTest::report3IsSavedThroughTheSaveDialog()
{
    LifeFixture f;
    f.loadShown(CraneKey(7, 312));
    QTRY_COMPARE(f.program.recorder.pending(), 0);
    f.choose(*Child<DesignEditor>(f.life, "craneDesign"), 5);
    const QString path = QDir(f.folder.path()).filePath(u"оценка.rtf"_qs);
    f.dialogs.saveAnswers = {std::nullopt, path, path};
    Child<QPushButton>(f.life, "report3Button")->click();
    QVERIFY(!QFile::exists(path));
    Child<QPushButton>(f.life, "report3Button")->click();
    f.program.Form_Report.Edit_name->setText(u"Кран 2"_qs);
    Child<QPushButton>(f.life, "report3Button")->click();
    QVERIFY(f.messages.messages.empty());
    QCOMPARE(f.dialogs.saveRequests.size(), 3u);
    QCOMPARE(f.dialogs.saveRequests[0].presetPath, u"Оценка ресурса"_qs);
    QCOMPARE(f.dialogs.saveRequests[0].defaultSuffix, u"rtf"_qs);
    QCOMPARE(f.dialogs.saveRequests[0].filter, u"Документ (*.rtf)"_qs);
    QCOMPARE(f.dialogs.saveRequests[2].presetPath, path);

    const auto &lines = f.life.report3().lines();
    QCOMPARE(QString::fromStdString(lines.at(2).text), u"\t\tКран 2"_qs);
    QCOMPARE(QString::fromStdString(lines.at(lines.size() - 4).text), u"\t\tИванов И. И."_qs);
    // It ends naming its key in print, and names it in the file's metadata too, with where the
    // archive's journal holds its "add".
    const std::string sha256 = ostrevik::Sha256Hex(CraneKey(7, 312).image().bytes());
    const qint64 added = InArchive(f.program.recorder, [&](KeyArchive &archive) {
        return archive.addPosition(QString::fromStdString(sha256));
    });
    QVERIFY(added > 0);
    QCOMPARE(lines.at(lines.size() - 2).text, "Ключ SHA-256: " + sha256);
    QCOMPARE(lines.back().text,
             "Запись журнала архива о его добавлении: № " + std::to_string(added));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray rtf = file.readAll();
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QVERIFY(
        rtf.contains(QByteArray::fromStdString("{\\info{\\doccomm ostrevik-key sha256=" + sha256 +
                                               " add=" + std::to_string(added) + " report=3 ")));
    // The design and its origin are in the report.
    bool design = false;
    for (const ostrevik::ReportLine &line : lines)
        design = design || line.text.ends_with("A5 (группа)");
    QVERIFY(design);
    QVERIFY(
        JoinedText(f.life.report3())
            .contains(u"введены при этой оценке, сохранены в архиве ключей вместе с краном"_qs));
}

void LifeWindowTest::report3IsWrittenAsPdfWhenTheNameAsks()
{
    LifeFixture f;
    f.loadShown(CraneKey(7, 312));
    f.choose(*Child<DesignEditor>(f.life, "craneDesign"), 5);
    const QString path = QDir(f.folder.path()).filePath(u"оценка.PDF"_qs);
    f.dialogs.saveAnswers = {path};
    Child<QPushButton>(f.life, "report3Button")->click();
    QVERIFY(f.messages.messages.empty());
    QCOMPARE(f.dialogs.saveRequests.size(), 1u);
    QCOMPARE(f.dialogs.saveRequests[0].moreFilters.size(), 1u);
    QCOMPARE(f.dialogs.saveRequests[0].moreFilters[0].defaultSuffix, u"pdf"_qs);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF-"));
}

// Report 3 of a readout with an earlier one, both archived: the check makes it again from
// the archive, its design, readout date and earlier readout taken from the report's metadata;
// it and report 1 of the report window name the journal's "add" of their key.
namespace
{

// What `report check` answers for an untouched report: the Windows tool reads no PDF text.
QString CheckedAnswer(const QString &path)
{
#ifdef Q_OS_WIN
    if (path.endsWith(u".pdf"_qs))
        return u"key matches; this ostrevik-dump reads no PDF text: only the key is checked"_qs;
#endif
    Q_UNUSED(path);
    return u"matches"_qs;
}

} // namespace

void LifeWindowTest::reportsOfAnArchivedKeyNameItsAddAndMatchTheArchive()
{
    LifeFixture f;
    const ImageBuilder earlier = CraneKey(7, 312, 1000).u16(51, 50000);
    const ImageBuilder now = CraneKey(7, 312, 2000);
    f.shownWithAnEarlierReadout(earlier, now);
    QCOMPARE(f.figure(u"Расход с прошлого считывания, % в год:"_qs, 1), u"12,5"_qs);
    for (const QString &name : {u"оценка.rtf"_qs, u"оценка.pdf"_qs}) {
        const QString path = QDir(f.folder.path()).filePath(name);
        f.dialogs.saveAnswers = {path};
        Child<QPushButton>(f.life, "report3Button")->click();
        QVERIFY(f.messages.messages.empty());
        QCOMPARE(DumpLines(QStringLiteral(OSTREVIK_DUMP),
                           {u"report"_qs, u"check"_qs, path, u"--archive"_qs,
                            u"sqlite:"_qs + f.archive.path}),
                 QStringList{CheckedAnswer(path)});
    }
    QVERIFY(f.life.report3().key().earlier.starts_with(
        ostrevik::Sha256Hex(earlier.image().bytes()) + "@2013-12-01"));
    // Report 3 and the report window's reports name where the journal holds the key's "add".
    const qint64 added = InArchive(f.program.recorder, [&](KeyArchive &archive) {
        return archive.addPosition(KeyArchive::hashOf(now));
    });
    QVERIFY(added > 0);
    QCOMPARE(f.life.report3().key().addEntry, added);
    // Report 1 copies the summary's factors with the main window's separator, which its
    // metadata names: the check, in the C locale, makes them the same.
    f.program.Form_Main.setNumberLocale(QLocale(QLocale::Russian, QLocale::Russia));
    const ImageBuilder mixed = CraneKey(9, 312).cycles(1, {64, 0, 0, 8, 0});
    f.load(mixed);
    QTRY_COMPARE(f.program.recorder.pending(), 0);
    const QString report1 = QDir(f.folder.path()).filePath(u"отчет1.pdf"_qs);
    f.dialogs.saveAnswers = {report1};
    f.program.Form_Report.Button_Go1->click();
    QVERIFY(f.messages.messages.empty());
    const ostrevik::ReportKey &named = f.program.Form_Report.RichEdit_Rprt.key();
    QCOMPARE(named.addEntry, InArchive(f.program.recorder, [&](KeyArchive &archive) {
                 return archive.addPosition(KeyArchive::hashOf(mixed));
             }));
    QVERIFY(named.addEntry > added);
    QCOMPARE(named.decimal, std::string(","));
    QVERIFY(JoinedText(f.program.Form_Report.RichEdit_Rprt).contains(u"0,"_qs));
    QCOMPARE(
        DumpLines(QStringLiteral(OSTREVIK_DUMP), {u"report"_qs, u"check"_qs, report1,
                                                  u"--archive"_qs, u"sqlite:"_qs + f.archive.path}),
        QStringList{CheckedAnswer(report1)});
}

void LifeWindowTest::report3ThatCannotBeWrittenShowsTheError()
{
    LifeFixture f;
    f.loadShown(CraneKey(7, 312));
    const QString target = QDir(f.folder.path()).filePath(u"нет такой папки/оценка.rtf"_qs);
    f.dialogs.saveAnswers = {target};
    Child<QPushButton>(f.life, "report3Button")->click();
    QCOMPARE(f.messages.messages.size(), 1u);
    QCOMPARE(f.messages.messages[0].text, u"Cannot create file "_qs + target + u'.');
    QCOMPARE(f.messages.messages[0].icon, MessageService::Icon::Stop);
    QVERIFY(!QFile::exists(target));
}

void LifeWindowTest::designEditorShowsEveryChoiceItIsGiven_data()
{
    using ostrevik::DesignChoice;
    // The subject decides which lists the editor offers: groups A with classes C and Q for a
    // crane, groups M with classes T and L for a mechanism. It is stored as an int and cast back
    // in the test.
    QTest::addColumn<int>("subject");
    QTest::addColumn<DesignChoice>("choice");
    QTest::addColumn<QString>("shown");
    const int crane = int(ostrevik::DesignSubject::Crane);
    const int mechanism = int(ostrevik::DesignSubject::Mechanism);
    QTest::newRow("none") << crane << DesignChoice{} << u"не задана"_qs;
    QTest::newRow("A1") << crane << DesignChoice::ofGroup(1) << u"A1"_qs;
    QTest::newRow("A8") << crane << DesignChoice::ofGroup(8) << u"A8"_qs;
    QTest::newRow("C0/Q1") << crane << DesignChoice::ofClasses(0, 1) << u"по классам C и Q"_qs;
    QTest::newRow("C9/Q4") << crane << DesignChoice::ofClasses(9, 4) << u"по классам C и Q"_qs;
    // The direct values are taken at the edges, the largest design cycles here and 1 for the
    // mechanism below, so a narrower range in the field would change the value and fail the round
    // trip.
    QTest::newRow("E_d") << crane << DesignChoice::ofValue(ostrevik::kMaxDesignCycles)
                         << u"E_d, эквивалентных циклов при полной нагрузке"_qs;
    QTest::newRow("M8") << mechanism << DesignChoice::ofGroup(8) << u"M8"_qs;
    QTest::newRow("T5/L2") << mechanism << DesignChoice::ofClasses(5, 2) << u"по классам T и L"_qs;
    QTest::newRow("D") << mechanism << DesignChoice::ofValue(1)
                       << u"D, часов при полной нагрузке"_qs;
}

void LifeWindowTest::designEditorShowsEveryChoiceItIsGiven()
{
    QFETCH(int, subject);
    QFETCH(ostrevik::DesignChoice, choice);
    QFETCH(QString, shown);
    DesignEditor editor(static_cast<ostrevik::DesignSubject>(subject));
    QSignalSpy changed(&editor, &DesignEditor::choiceChanged);
    editor.setChoice(choice);
    QCOMPARE(editor.choice(), choice);
    QCOMPARE(Child<QComboBox>(editor, "group")->currentText(), shown);
    QCOMPARE(changed.count(), 0);
    const bool classes = choice.kind == ostrevik::DesignKind::Classes;
    QCOMPARE(Child<QComboBox>(editor, "useClass")->isEnabled(), classes);
    QCOMPARE(Child<QComboBox>(editor, "spectrumClass")->isEnabled(), classes);
    QCOMPARE(Child<QSpinBox>(editor, "value")->isEnabled(),
             choice.kind == ostrevik::DesignKind::Direct);
    if (classes) {
        QCOMPARE(Child<QComboBox>(editor, "useClass")->currentText().back(),
                 QChar(u'0' + choice.useClass));
        QCOMPARE(Child<QComboBox>(editor, "spectrumClass")->currentText().back(),
                 QChar(u'0' + choice.spectrumClass));
    }
}

void LifeWindowTest::hiddenWindowComputesOnlyWhenShown()
{
    LifeFixture f;
    const QString used = u"Использовано эквивалентных циклов E:"_qs;
    f.load(CraneKey(7, 312, 100));
    QCOMPARE(f.figure(used, 1), QString());
    f.action->trigger();
    QCOMPARE(f.figure(used, 1), u"100,0"_qs);
    Child<QPushButton>(f.life, "closeButton")->click();
    // Loads behind the closed window leave its figures as they were ...
    f.load(CraneKey(7, 312, 300));
    f.load(CraneKey(8, 312, 500));
    QCOMPARE(f.figure(used, 1), u"100,0"_qs);
    QCOMPARE(Child<QLabel>(f.life, "keyLabel")->text(), u"Ограничитель № 7, установлен 2003-12"_qs);
    // ... until it is shown: then they are the last key's.
    f.action->trigger();
    QCOMPARE(f.figure(used, 1), u"500,0"_qs);
    QCOMPARE(Child<QLabel>(f.life, "keyLabel")->text(), u"Ограничитель № 8, установлен 2003-12"_qs);
    // Shown by any way, it shows the key as it stands.
    Child<QPushButton>(f.life, "closeButton")->click();
    f.load(CraneKey(9, 312, 700));
    f.life.show();
    QCOMPARE(f.figure(used, 1), u"700,0"_qs);
    // Opening it again without a load keeps the date the user typed.
    Child<QDateEdit>(f.life, "readoutDate")->setDate(QDate(2013, 12, 1));
    f.action->trigger();
    QCOMPARE(Child<QDateEdit>(f.life, "readoutDate")->date(), QDate(2013, 12, 1));
}

void LifeWindowTest::readoutDateComesFromTheReadoutAndSaysWhence()
{
    LifeFixture f;
    const ImageBuilder key = CraneKey(7, 312, 100);
    // A file whose bytes the archive took in a year ago was read no later than that.
    f.load(key);
    f.archivedOn(key, QDate(2025, 12, 20));
    f.load(key);
    f.action->trigger();
    QTRY_COMPARE(Child<QDateEdit>(f.life, "readoutDate")->date(), QDate(2025, 12, 20));
    QCOMPARE(Child<QLabel>(f.life, "readoutOriginLabel")->text(), u"по дате в архиве"_qs);
    // A readout opened from the archive: the day it came in.
    QVERIFY(f.main->openImage(
        key, ostrevik::KeySource::archive("COM3", KeyArchive::hashOf(key).toStdString(),
                                          "2024-03-05T12:00:00.000Z")));
    QCOMPARE(Child<QDateEdit>(f.life, "readoutDate")->date(), QDate(2024, 3, 5));
    QCOMPARE(Child<QLabel>(f.life, "readoutOriginLabel")->text(), u"по дате в архиве"_qs);
    // A key just read from the device: the day of the read.
    f.current.clear(CraneKey(9, 312, 30), ostrevik::KeySource::device("COM1"));
    QCOMPARE(Child<QDateEdit>(f.life, "readoutDate")->date(), QDate::currentDate());
    QCOMPARE(Child<QLabel>(f.life, "readoutOriginLabel")->text(), u"по дню считывания ключа"_qs);
    // The user may still change it, and report 3 says so.
    Child<QDateEdit>(f.life, "readoutDate")->setDate(QDate(2013, 12, 1));
    QCOMPARE(Child<QLabel>(f.life, "readoutOriginLabel")->text(), u"задана вручную"_qs);
    Child<QPushButton>(f.life, "report3Button")->click(); // the save is cancelled
    QVERIFY(JoinedText(f.life.report3()).contains(u"2013-12-01, задана вручную"_qs));
    QVERIFY(f.messages.messages.empty());
}

// Installed 2003-12, counted from 2003-12-31; crane A1, 8000 cycles. The earlier readout,
// 1000 cycles, came in 2013-12-01; this one, 2000 cycles, 2014-12-01: 3988 days on.
void LifeWindowTest::earlierArchivedReadoutGivesTheSecondRate()
{
    LifeFixture f;
    f.shownWithAnEarlierReadout(CraneKey(7, 312, 1000).u16(51, 50000), CraneKey(7, 312, 2000));
    QCOMPARE(Child<QDateEdit>(f.life, "readoutDate")->date(), QDate(2014, 12, 1));
    // 25 % x 365.25 / 3988 = 2.29 % a year; 12.5 % in 365 days is 12.51 %.
    QCOMPARE(f.figure(u"Расход ресурса крана, % в год:"_qs, 1), u"2,3"_qs);
    QCOMPARE(f.figure(u"Расход с прошлого считывания, % в год:"_qs, 1), u"12,5"_qs);
    // The rest, 6000 cycles at 1000 a year of 365 days: 2190 days on, 2020-11-29.
    QCOMPARE(f.figure(u"Прогноз исчерпания ресурса крана:"_qs, 1),
             u"2020-11, по расходу с прошлого считывания"_qs);
    // Without an earlier readout there is one rate.
    f.load(CraneKey(8, 312, 2000));
    QTRY_COMPARE(f.program.recorder.pending(), 0);
    QCOMPARE(f.figure(u"Расход с прошлого считывания, % в год:"_qs, 1), QString());
    QVERIFY(!f.figure(u"Прогноз исчерпания ресурса крана:"_qs, 1).contains(u"по расходу"_qs));
}

void LifeWindowTest::priorDutyAndCalendarAreKeptWithTheCrane()
{
    LifeFixture f;
    f.loadShown(CraneKey(7, 312, 1000));
    Child<QDateEdit>(f.life, "readoutDate")->setDate(QDate(2013, 12, 1));
    f.choose(*Child<DesignEditor>(f.life, "craneDesign"), 1);
    Child<QSpinBox>(f.life, "priorCycles")->setValue(2000);
    Child<QDoubleSpinBox>(f.life, "priorFactor")->setValue(1.5);
    Child<QComboBox>(f.life, "craneKind")
        ->setCurrentIndex(
            Child<QComboBox>(f.life, "craneKind")->findData(int(ostrevik::CraneKind::Tower)));
    Child<QDateEdit>(f.life, "madeDate")->setDate(QDate(2003, 12, 10));
    // 1000 + 2000 x 1.5 = 4000 of 8000 cycles; a tower crane made 2003-12-10 is due ten
    // years on, less than a year after this readout.
    QCOMPARE(f.figure(u"Использовано эквивалентных циклов E:"_qs, 1), u"4000,0"_qs);
    QCOMPARE(f.figure(u"Использовано ресурса крана, %:"_qs, 1), u"50,0"_qs);
    QCOMPARE(Child<QLabel>(f.life, "calendarLabel")->text(), u"до 2013-12-10, меньше года"_qs);
    QTRY_COMPARE(f.program.recorder.pending(), 0);
    QCOMPARE(InArchive(f.program.recorder,
                       [](KeyArchive &archive) { return archive.craneDesign(7, 312); }),
             std::optional(u"crane=A1;winch1=;winch2=;prior=2000/0/0;f1=1.50;made=2003-12-10;"
                           "kind=tower"_qs));
    // The next readout of the crane finds them again.
    f.loadShown(CraneKey(7, 312, 1200).u16(51, 61000));
    QCOMPARE(Child<QSpinBox>(f.life, "priorCycles")->value(), 2000);
    QCOMPARE(Child<QDoubleSpinBox>(f.life, "priorFactor")->value(), 1.5);
    QCOMPARE(Child<QComboBox>(f.life, "craneKind")->currentData().toInt(),
             int(ostrevik::CraneKind::Tower));
    QCOMPARE(Child<QDateEdit>(f.life, "madeDate")->date(), QDate(2003, 12, 10));
    Child<QPushButton>(f.life, "report3Button")->click(); // the save is cancelled
    const QString report = JoinedText(f.life.report3());
    QVERIFY(report.contains(u"2000 циклов, f1 = 1,50"_qs));
    // Read today, long after the due day: a special assessment is due, no life has ended.
    QVERIFY(report.contains(u"Состояние: нужна специальная оценка."_qs));
    QVERIFY(report.contains(u"По сроку службы специальная оценка была нужна до 2013-12-10. "
                            "Перед дальнейшей работой нужна специальная оценка"_qs));
}

// A crane made after its limiter was installed, and a crane capacity below its winch's, give
// no share: the field is marked with the reason, and the state says "нет оценки" or nothing.
void LifeWindowTest::refusedDatesAndCapacityAreMarkedWhereTyped()
{
    LifeFixture f;
    f.loadShown(CraneKey(9, 312, 1000));
    Child<QDateEdit>(f.life, "readoutDate")->setDate(QDate(2013, 12, 1));
    f.choose(*Child<DesignEditor>(f.life, "craneDesign"), 1);
    QDateEdit *const made = Child<QDateEdit>(f.life, "madeDate");
    QSpinBox *const capacity = Child<QSpinBox>(f.life, "craneCapacity");
    QCOMPARE(f.figure(u"Использовано ресурса крана, %:"_qs, 1), u"12,5"_qs);
    made->setDate(QDate(2004, 1, 1));
    QCOMPARE(f.figure(u"Использовано ресурса крана, %:"_qs, 1), QString());
    QVERIFY(!made->styleSheet().isEmpty());
    QCOMPARE(made->toolTip(), u"дата изготовления крана позже даты установки"_qs);
    QCOMPARE(Child<QLabel>(f.life, "exhaustedLabel")->text(),
             u"Нет оценки: дата изготовления крана позже даты установки."_qs);
    made->setDate(QDate(2003, 12, 31));
    QCOMPARE(f.figure(u"Использовано ресурса крана, %:"_qs, 1), u"12,5"_qs);
    QVERIFY(made->styleSheet().isEmpty());

    capacity->setValue(999);
    QCOMPARE(f.figure(u"Использовано ресурса крана, %:"_qs, 1), QString());
    QVERIFY(!capacity->styleSheet().isEmpty());
    QCOMPARE(capacity->toolTip(), u"грузоподъёмность крана меньше грузоподъёмности лебёдки 1"_qs);
    capacity->setValue(1000);
    QCOMPARE(f.figure(u"Использовано ресурса крана, %:"_qs, 1), u"12,5"_qs);
    QVERIFY(capacity->styleSheet().isEmpty());
}

// Makes the application object that widgets need and runs every slot. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(LifeWindowTest)
#include "LifeWindowTest.moc"
