/*
 * Drives the report window through its own controls and checks the hidden document, the saved RTF
 * file, the messages and the state left in the main window. Apart from the spin box tests, each
 * test builds its own ReportFixture with a loaded key. Dialog answers are queued before a button
 * is clicked, because the click runs the report to its end; the recorded requests and messages are
 * examined afterwards. Report 1 is compared with a document built directly from the summary table,
 * report 2 with blocks decoded apart from the window. Making report 2 moves the main window's
 * track bar from block to block, so its position and grid are checked too.
 */
#include "ReportWindowFixture.h"

#include "BlockRangeReport.h"
#include "ErrorDisplay.h"
#include "LongTermReport.h"
#include "RtfWriter.h"
#include "TForm_Report.h"
#include "WholeNumberSpinBox.h"

#include "DecodedBlock.h"
#include "RingOrder.h"
#include "SummaryTable.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <climits>
#include <csignal>
#include <filesystem>
#include <memory>

using reportsample::ImageBuilder;

namespace
{

// A missing file and an empty one both read as an empty string, so tests that need to know whether
// a file was created ask QFile::exists.
std::string readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// QVERIFY returns from this helper only: when the file cannot be opened the test is marked as
// failed, but its caller still runs on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Gives the line a report should hold for a block, without using the window. The records come from
// the unrolled ring, so the index counts in the browser's order and not by place in memory, while
// the scales are derived from the image as stored.
QString blockLine(const ostrevik::KeyImage &file, int index)
{
    const auto block =
        ostrevik::DecodeBlock(ostrevik::UnrollRing(file), ostrevik::DeriveWinchScales(file), index);
    return QString::fromStdString(ostrevik::JoinBlockLine(block.texts));
}

#ifndef _WIN32
// Lets every write beyond `bytes` fail, as a full disk does, until it goes out of scope.
class FileSizeLimit
{
public:
    // Changes the soft limit only. An unprivileged process may raise that again up to the hard
    // limit, so the destructor can put the old value back.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write return an error instead, so it has to be ignored before the limit is lowered.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back first, so there is no moment in which a write could exceed it with
        // the default signal action in force.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    // The whole limit as found, both the base for the lowered one and the value to restore.
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};
#endif

// Counts the paint and key events that reach the widgets it watches.
class EventCounter : public QObject
{
public:
    int paints = 0;
    int keys = 0;

protected:
    // Sees only the objects it was installed on, so a test has to install it on the window and on
    // every child widget.
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Each comparison adds 1 or 0, so events of other types leave both counts alone.
        paints += event->type() == QEvent::Paint;
        keys += event->type() == QEvent::KeyPress;
        // False passes the event on to its widget, so watching changes nothing in how the window
        // behaves.
        return false;
    }
};

const QString kRefused = QStringLiteral("Неверные параметры !");

} // namespace

// The class has no fields, so the tests share no state through it; windows, doubles and temporary
// folders belong to fixtures local to a test.
class ReportWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void controlsStandWhereDesignedWithTheirPresets();
    void keyboardOrderRunsThroughBothGroups();
    void spinEditTakesWholeNumbersOnly_data();
    void spinEditTakesWholeNumbersOnly();
    void spinEditIsUnbounded();
    void opensBelowTheMainWindowWithTheLastBlockPreset();
    void longTermReportIsSavedThroughTheDialog();
    void cancelledSaveWritesNothing();
    void secondReportProposesThePreviousFile();
    void unwritableTargetKeepsTheExistingFileAndShowsTheError_data();
    void unwritableTargetKeepsTheExistingFileAndShowsTheError();
    void refusedRangeChangesNothing_data();
    void refusedRangeChangesNothing();
    void blockRangeWalkLeavesTheBrowserOnTheLastBlock();
    void rangeStartingAtTheShownBlockListsItToo();
    void walkNeitherRepaintsNorTakesInput();
    void decodeErrorStopsTheReportWithoutASaveDialog();
};

// Pins the window's layout, texts and presets. Equal minimum and maximum sizes mean that the user
// cannot resize the window.
void ReportWindowTest::controlsStandWhereDesignedWithTheirPresets()
{
    ReportFixture f;
    TForm_Report &w = *f.report;
    QCOMPARE(w.windowTitle(), QStringLiteral(" Отчеты"));
    QCOMPARE(w.size(), QSize(398, 122));
    QCOMPARE(w.minimumSize(), w.maximumSize());

    // Positions are relative to the parent, which is why the parent is listed too: Button_Go2 at x
    // 8 in a group at x 200 stands at x 208 of the window.
    const struct {
        QWidget *widget;
        QWidget *parent;
        QRect geometry;
        QString text;
    } controls[] = {
        {w.GroupBox_1, &w, {0, 0, 193, 121}, w.GroupBox_1->title()},
        {w.Edit_name, w.GroupBox_1, {8, 20, 177, 21}, w.Edit_name->text()},
        {w.Edit_fio, w.GroupBox_1, {8, 52, 177, 21}, w.Edit_fio->text()},
        {w.Button_Go1, w.GroupBox_1, {8, 88, 177, 25}, w.Button_Go1->text()},
        {w.GroupBox_2, &w, {200, 0, 193, 121}, w.GroupBox_2->title()},
        {w.CSpinEdit_Begin, w.GroupBox_2, {11, 19, 54, 22}, w.CSpinEdit_Begin->text()},
        {w.CSpinEdit_End, w.GroupBox_2, {11, 51, 54, 22}, w.CSpinEdit_End->text()},
        {w.StaticText_Begin, w.GroupBox_2, {72, 21, 113, 18}, w.StaticText_Begin->text()},
        {w.StaticText_End, w.GroupBox_2, {74, 53, 111, 18}, w.StaticText_End->text()},
        {w.Button_Go2, w.GroupBox_2, {8, 88, 177, 25}, w.Button_Go2->text()},
    };
    // Matched to the table above by index, so a control added there needs its text at the same
    // place here. Leading and trailing spaces are part of the expected text.
    const QString texts[] = {u"Долговременная информация "_qs,
                             u"Наименование крана, его номер"_qs,
                             u"Подпись (ФИО)"_qs,
                             u"Сформировать отчет 1"_qs,
                             u"Оперативная информация "_qs,
                             u"0"_qs,
                             u"0"_qs,
                             u"    Начальный блок"_qs,
                             u"   Конечный блок"_qs,
                             u"Сформировать отчет 2"_qs};
    for (std::size_t i = 0; i < std::size(controls); ++i) {
        QCOMPARE(controls[i].widget->parentWidget(), controls[i].parent);
        QCOMPARE(controls[i].widget->geometry(), controls[i].geometry);
        QCOMPARE(controls[i].text, texts[i]);
    }
    QCOMPARE(w.StaticText_Begin->frameShape(), QFrame::Panel);
    QCOMPARE(w.StaticText_Begin->frameShadow(), QFrame::Sunken);
    QCOMPARE(w.StaticText_End->minimumSize(), w.StaticText_End->maximumSize());
    // The hidden document starts with this one line. Other tests rely on it as the sign that no
    // report has been made.
    QCOMPARE(f.lines(), QStringList{u"Report"_qs});
}

// Follows the Tab key from the crane's name to the second button and back to the start.
void ReportWindowTest::keyboardOrderRunsThroughBothGroups()
{
    ReportFixture f;
    TForm_Report &w = *f.report;
    w.show();
    // Keyboard focus exists only in an active window, so being visible is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QList<QWidget *> order = {w.Edit_name,       w.Edit_fio,      w.Button_Go1,
                                    w.CSpinEdit_Begin, w.CSpinEdit_End, w.Button_Go2};
    QCOMPARE(QApplication::focusWidget(), w.Edit_name);
    // Runs one step past the last control: with six controls, i = 6 gives index 0, so Tab on
    // Button_Go2 must lead back to Edit_name.
    for (qsizetype i = 1; i <= order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order[i % order.size()]);
    }
    // Enter in an edit makes no report.
    QTest::keyClick(w.Edit_name, Qt::Key_Return);
    QVERIFY(f.dialogs.saveRequests.empty());
    QCOMPARE(f.lines(), QStringList{u"Report"_qs});
    w.hide();
}

// Text that is not a whole number counts as 0, neither keeping the former value nor using the
// digits it starts with: "12x" gives 0, not 12.
void ReportWindowTest::spinEditTakesWholeNumbersOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("number") << u"1234"_qs << 1234 << u"1234"_qs;
    QTest::newRow("negative") << u"-17"_qs << -17 << u"-17"_qs;
    QTest::newRow("letters") << u"abc"_qs << 0 << u"0"_qs;
    QTest::newRow("number and letters") << u"12x"_qs << 0 << u"0"_qs;
    QTest::newRow("minus alone") << u"-"_qs << 0 << u"0"_qs;
    // Nothing is typed in this row, so it tests the box after its text has been deleted.
    QTest::newRow("empty") << QString() << 0 << u"0"_qs;
    // The number exceeds the largest int, 2147483647, and falls back to 0 instead of stopping at
    // that limit.
    QTest::newRow("beyond 32 bits") << u"99999999999"_qs << 0 << u"0"_qs;
    // Read as the block count of the summary grid is read.
    QTest::newRow("plus sign") << u"+5"_qs << 5 << u"5"_qs;
    QTest::newRow("plus and minus") << u"+-5"_qs << 0 << u"0"_qs;
}

void ReportWindowTest::spinEditTakesWholeNumbersOnly()
{
    QFETCH(QString, typed);
    QFETCH(int, value);
    QFETCH(QString, shown);
    // Taken when the text is used by a report, and when Enter finishes it.
    for (bool byEnter : {false, true}) {
        WholeNumberSpinBox spin;
        // Starting from 55 makes the rows that expect 0 meaningful, since a box that merely kept
        // its old value would show 55.
        spin.setValue(55);
        spin.selectAll();
        QTest::keyClick(&spin, Qt::Key_Backspace);
        QTest::keyClicks(&spin, typed);
        if (byEnter) {
            QTest::keyClick(&spin, Qt::Key_Return);
            QCOMPARE(spin.value(), value);
        } else {
            // Here the typed text was not finished with Enter, so currentValue has to take it over
            // itself. The text shown is checked in both cases, so it must correct the display as
            // well.
            QCOMPARE(spin.currentValue(), value);
        }
        QCOMPARE(spin.text(), shown);
    }
}

// The range of the box is that of int. Refusing a block range is thus left to the report, and
// stepping at either limit must stay there instead of wrapping round.
void ReportWindowTest::spinEditIsUnbounded()
{
    WholeNumberSpinBox spin;
    QCOMPARE(spin.minimum(), INT_MIN);
    QCOMPARE(spin.maximum(), INT_MAX);
    spin.setValue(-5);
    spin.stepUp();
    QCOMPARE(spin.value(), -4);
    spin.setValue(INT_MAX);
    spin.stepUp();
    QCOMPARE(spin.value(), INT_MAX);
    spin.setValue(INT_MIN);
    spin.stepDown();
    QCOMPARE(spin.value(), INT_MIN);
}

// Each opening places the window under the main window and sets the last block anew, while the
// first block and the crane's name keep what the user entered.
void ReportWindowTest::opensBelowTheMainWindowWithTheLastBlockPreset()
{
    ReportFixture f;
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main));
    // Two positions show that the place is worked out from the main window at each opening and is
    // not kept from the first one.
    for (const QPoint at : {QPoint(120, 80), QPoint(260, 30)}) {
        f.main->move(at);
        f.report->CSpinEdit_Begin->setValue(3);
        // A value no key could have: only an opening that really sets the last block turns it into
        // 11, the last of the sample's 12 blocks.
        f.report->CSpinEdit_End->setValue(-8);
        f.report->Edit_name->setText(QStringLiteral("КБ-403 №7"));
        bool modal = false;
        QRect frame;
        f.open([&] {
            // Read while the modal loop runs, because open() rejects the window as soon as this
            // callback returns.
            modal = f.report->isModal() && f.report->isVisible();
            frame = f.report->frameGeometry();
        });
        QVERIFY(modal);
        const QRect main = f.main->frameGeometry();
        // Top plus height is the first row below the main window's frame; QRect::bottom() would be
        // one less.
        QCOMPARE(frame.top(), main.top() + main.height());
        QCOMPARE(frame.right(), main.right());
        QCOMPARE(f.report->CSpinEdit_End->value(), 11);
        QCOMPARE(f.report->CSpinEdit_Begin->value(), 3);
        QCOMPARE(f.report->Edit_name->text(), QStringLiteral("КБ-403 №7"));
    }
    // Every opening takes the last block of the image loaded now.
    f.load(ImageBuilder(reportsample::sampleImage()).blockCount(7));
    // The window was created with the 12-block key. After loading one of 7 blocks the preset has
    // to be 6, so it is taken at opening and not at creation.
    f.open();
    QCOMPARE(f.report->CSpinEdit_End->value(), 6);
}

// Follows report 1 from the two edits through the save dialog to the file, comparing the lines
// with a separately built document and the file with the writer's output.
void ReportWindowTest::longTermReportIsSavedThroughTheDialog()
{
    ReportFixture f;
    // Braces and the backslash are control characters in RTF, and the omega is not a Cyrillic
    // letter. The document has to keep them as typed; escaping them is the business of the writer.
    f.report->Edit_name->setText(QStringLiteral("Кран {КБ-403} \\ Ω"));
    f.report->Edit_fio->setText(QStringLiteral("Иванов"));
    const QString target = f.path(QStringLiteral("long.rtf"));
    f.dialogs.saveAnswers.push_back(target);
    f.report->Button_Go1->click();

    QVERIFY(f.messages.messages.empty());
    QCOMPARE(f.dialogs.saveRequests.size(), std::size_t{1});
    const FileDialogRequest &request = f.dialogs.saveRequests.front();
    QCOMPARE(request.filter, QStringLiteral("Документ (*.rtf)"));
    QCOMPARE(request.defaultSuffix, QStringLiteral("rtf"));
    // Before a file has been chosen, the proposed name has neither folder nor suffix.
    QCOMPARE(request.presetPath, QStringLiteral("Отчет N"));

    // The body is the summary grid as shown, under the report's own labels.
    const auto image = reportsample::sampleImage();
    ostrevik::ReportDocument expected;
    // The comma is passed as the decimal separator to match the Russian number locale that the
    // fixture gives the main window.
    ostrevik::WriteLongTermReport(expected, {"Кран {КБ-403} \\ Ω", "Иванов"}, ostrevik::LocalDate(),
                                  ostrevik::BuildSummaryTable(image, ","), image);
    const QStringList lines = f.lines();
    QCOMPARE(lines.size(), 41);
    QVERIFY(
        QRegularExpression(u"^\t\tОтчет за \\d{4}-\\d{2}-\\d{2}$"_qs).match(lines[4]).hasMatch());
    // Compares the stored lines themselves and not just their text, before the file is compared
    // with the same document below.
    QCOMPARE(f.report->RichEdit_Rprt.lines(), expected.lines());
    QCOMPARE(readFile(target), ostrevik::RtfWriter::toRtf(f.report->RichEdit_Rprt));
}

// A missing answer stands for Cancel: no message, no new file beside the key image, and no name
// remembered for the next report.
void ReportWindowTest::cancelledSaveWritesNothing()
{
    ReportFixture f;
    f.dialogs.saveAnswers.push_back(std::nullopt);
    f.report->Button_Go1->click();
    QCOMPARE(f.dialogs.saveRequests.size(), std::size_t{1});
    QVERIFY(f.messages.messages.empty());
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), QStringList{u"key.512"_qs});
    // The finished report stays in the hidden document.
    QCOMPARE(f.lines().size(), 41);
    // The next report still proposes the first name: nothing was chosen.
    f.report->Button_Go1->click();
    QCOMPARE(f.dialogs.saveRequests.back().presetPath, QStringLiteral("Отчет N"));
}

// The chosen path is shared by both reports: what report 1 was saved as is proposed for report 2.
void ReportWindowTest::secondReportProposesThePreviousFile()
{
    ReportFixture f;
    const QString target = f.path(QStringLiteral("Отчет N.rtf"));
    f.dialogs.saveAnswers.push_back(target);
    f.report->Button_Go1->click();
    // Kept so that the end of the test can tell a replaced file from one left as it was.
    const std::string first = readFile(target);

    f.report->CSpinEdit_Begin->setValue(3);
    f.report->CSpinEdit_End->setValue(5);
    f.dialogs.saveAnswers.push_back(target);
    f.report->Button_Go2->click();

    QCOMPARE(f.dialogs.saveRequests.size(), std::size_t{2});
    // The full path is proposed, folder included, unlike the bare name of the first request.
    QCOMPARE(f.dialogs.saveRequests[1].presetPath, target);
    QVERIFY(f.messages.messages.empty());
    // Replaced without a question; the file holds only the second report.
    const std::string second = readFile(target);
    QCOMPARE(second, ostrevik::RtfWriter::toRtf(f.report->RichEdit_Rprt));
    QVERIFY(second != first);
    // Blocks 3 to 5 give 7 lines above the table, 3 of heading, 3 blocks and 4 below, 17 in all;
    // nothing of the 41 lines of report 1 remains.
    QCOMPARE(f.lines().size(), 17);
}

// Two rows fail because the file cannot be created at all, the third after writing has begun, when
// an existing file is most at risk.
void ReportWindowTest::unwritableTargetKeepsTheExistingFileAndShowsTheError_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fullDisk");
    // "plain.txt" is an ordinary file, so no path can lead through it.
    QTest::newRow("folder is a file") << u"plain.txt/report.rtf"_qs << false;
    QTest::newRow("folder missing") << u"missing/report.rtf"_qs << false;
#ifndef _WIN32
    // Windows has no file size limit to stand for the full disk.
    QTest::newRow("writing fails part-way") << u"report.rtf"_qs << true;
#endif
}

// However the save fails, the user gets the same message and both files already in the folder keep
// their content.
void ReportWindowTest::unwritableTargetKeepsTheExistingFileAndShowsTheError()
{
    QFETCH(QString, name);
    ReportFixture f;
    // 2000 bytes, more than the 1024 the limited row allows, so a file cut short or written anew
    // in part could not equal it.
    const QByteArray old(2000, 'o');
    writeFile(f.path(QStringLiteral("plain.txt")), old);
    writeFile(f.path(QStringLiteral("report.rtf")), old);
    const QString target = f.path(name);
    f.dialogs.saveAnswers.push_back(target);
    {
#ifndef _WIN32
        QFETCH(bool, fullDisk);
        // Created after the old files are written and gone at the closing brace, so that it covers
        // only the click. The other rows get a null pointer and run without a limit.
        const std::unique_ptr<FileSizeLimit> limit(fullDisk ? new FileSizeLimit(1024) : nullptr);
#endif
        f.report->Button_Go1->click();
    }
    QCOMPARE(f.messages.messages.size(), std::size_t{1});
    const FakeMessageService::Message &shown = f.messages.messages.front();
    QCOMPARE(shown.caption, QStringLiteral("Ostrevik"));
    QCOMPARE(shown.text, u"Cannot create file "_qs + target + u'.');
    QCOMPARE(shown.icon, MessageService::Icon::Stop);
    QCOMPARE(QByteArray::fromStdString(readFile(f.path(QStringLiteral("report.rtf")))), old);
    QCOMPARE(QByteArray::fromStdString(readFile(f.path(QStringLiteral("plain.txt")))), old);
    // The key image and the two old files. A leftover from the failed save would make it more.
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files).size(), 3);
    // The report stays in the hidden document; the window goes on.
    QCOMPARE(f.lines().size(), 41);
}

// An accepted range needs 0 <= begin < end <= count - 1. With 12 blocks the highest end is 11, and
// each row breaks at least one of these conditions.
void ReportWindowTest::refusedRangeChangesNothing_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    QTest::newRow("begin equals end") << 12 << 4 << 4;
    QTest::newRow("begin -1") << 12 << -1 << 11;
    QTest::newRow("end 0") << 12 << 0 << 0;
    QTest::newRow("begin above end") << 12 << 6 << 5;
    QTest::newRow("end equals count") << 12 << 0 << 12;
    // With one block the preset end is 0, equal to the preset beginning, so such a key gets no
    // report 2 from the presets.
    QTest::newRow("count 1, default range") << 1 << 0 << 0;
    // The extreme values show that the check also holds at the limits of int.
    QTest::newRow("unbounded ends") << 12 << INT_MIN << INT_MAX;
}

// A refused range leaves one message and nothing else: no dialog, no report line, no move of the
// browser and no correction of what was typed.
void ReportWindowTest::refusedRangeChangesNothing()
{
    QFETCH(int, blocks);
    QFETCH(int, begin);
    QFETCH(int, end);
    ReportFixture f(
        ImageBuilder(reportsample::sampleImage()).blockCount(static_cast<std::uint16_t>(blocks)));
    // Position 1 is not an end of any range in the table, so a walk that had begun would show as a
    // changed position. A key with a single block has position 0 only.
    f.main->TrackBar_Sel->setPosition(blocks > 1 ? 1 : 0);
    const QStringList shown = f.shownBlock();
    const int position = f.main->TrackBar_Sel->position();
    f.report->CSpinEdit_Begin->setValue(begin);
    f.report->CSpinEdit_End->setValue(end);

    f.report->Button_Go2->click();

    QCOMPARE(f.messages.messages.size(), std::size_t{1});
    QCOMPARE(f.messages.messages.front().caption, QStringLiteral("Ostrevik"));
    QCOMPARE(f.messages.messages.front().text, kRefused);
    // The refusal is shown without an icon, unlike the errors of a failed save or a failed
    // decoding, which use Stop.
    QCOMPARE(f.messages.messages.front().icon, MessageService::Icon::None);
    QVERIFY(f.dialogs.saveRequests.empty());
    QCOMPARE(f.lines(), QStringList{u"Report"_qs});
    QCOMPARE(f.main->TrackBar_Sel->position(), position);
    QCOMPARE(f.shownBlock(), shown);
    QCOMPARE(f.report->CSpinEdit_Begin->value(), begin);
    QCOMPARE(f.report->CSpinEdit_End->value(), end);
}

// Makes report 2 of a full key from inside the modal window, as the user does, and checks its
// lines and where the browser stands afterwards.
void ReportWindowTest::blockRangeWalkLeavesTheBrowserOnTheLastBlock()
{
    // A full ring whose recording starts mid-area: the lines follow the browser's order.
    ImageBuilder key = reportsample::sampleImage();
    // Starting 5000 records into the area makes the browser's order differ from the stored one, so
    // a report that skipped the unrolling would list other blocks.
    key.blockCount(ostrevik::kMaxRecords).ringStart(107 + 12 * 5000);
    for (int i = 12; i < ostrevik::kMaxRecords; ++i)
        key.record(i, {.minute = static_cast<std::uint8_t>(i % 60),
                       .rawLoad = static_cast<std::uint16_t>(1000 + 20 * (i % 100))});
    ReportFixture f(key);
    const int last = ostrevik::kMaxRecords - 1;
    f.dialogs.saveAnswers.push_back(f.path(QStringLiteral("range.rtf")));
    f.open([&] {
        // The end is preset by the opening, so the click reports the whole ring. A failure here
        // leaves only this callback, and the checks below then fail for want of a report.
        QCOMPARE(f.report->CSpinEdit_End->value(), last);
        f.report->Button_Go2->click();
    });

    QVERIFY(f.messages.messages.empty());
    const QStringList lines = f.lines();
    QCOMPARE(lines.size(), 7 + 3 + ostrevik::kMaxRecords + 4);
    QCOMPARE(lines[7], QString(76, u'='));
    QCOMPARE(lines[8],
             QString::fromUtf8(ostrevik::kBlockTableHeader.data(),
                               static_cast<qsizetype>(ostrevik::kBlockTableHeader.size())));
    QCOMPARE(lines[9], QString(76, u'='));
    // Samples the start, both sides of the ring's wrap and the end. With 5452 records and a start
    // 5000 in, block 452 is the first one after the wrap.
    for (const int i : {0, 1, 452, 5000, last})
        QCOMPARE(lines[10 + i], blockLine(key, i));
    QCOMPARE(f.main->TrackBar_Sel->position(), last);
    // The last index of the full ring, so the grid was refilled along with the track bar and not
    // left on an earlier block.
    QCOMPARE(f.main->blockCell(0), QStringLiteral("5451"));
    QCOMPARE(lines[lines.size() - 1], u"\t\tПодпись (ФИО)"_qs);
    QVERIFY(QFile::exists(f.path(QStringLiteral("range.rtf"))));
}

// The walk has to decode its first block even when the track bar already stands there and setting
// the position changes nothing.
void ReportWindowTest::rangeStartingAtTheShownBlockListsItToo()
{
    ReportFixture f;
    // The same block the range begins with, which is the whole point of the case.
    f.main->TrackBar_Sel->setPosition(3);
    // The grid holds something else than block 3 while the thumb stands on it.
    f.main->StringGrid_O->item(0, 1)->setText(QStringLiteral("stale"));
    f.report->CSpinEdit_Begin->setValue(3);
    f.report->CSpinEdit_End->setValue(5);
    f.dialogs.saveAnswers.push_back(std::nullopt);
    f.report->Button_Go2->click();

    const QStringList lines = f.lines();
    QCOMPARE(lines.size(), 17);
    const auto image = reportsample::sampleImage();
    // Block 3 must be freshly decoded. A walk that trusted the grid would put "stale" into the
    // first of these three lines.
    QCOMPARE(lines.mid(10, 3),
             (QStringList{blockLine(image, 3), blockLine(image, 4), blockLine(image, 5)}));
    QCOMPARE(f.main->TrackBar_Sel->position(), 5);
    QCOMPARE(f.main->blockCell(0), QStringLiteral("0005"));
}

// The walk must run without handling events: no repaint for each block, and no user input that
// could move the browser halfway through.
void ReportWindowTest::walkNeitherRepaintsNorTakesInput()
{
    ReportFixture f;
    f.main->show();
    // Waits for the window to be on screen before counting starts, since a hidden window gets no
    // paint events and would pass without testing anything.
    QVERIFY(QTest::qWaitForWindowExposed(f.main));
    EventCounter counter;
    for (QWidget *widget : f.main->findChildren<QWidget *>())
        widget->installEventFilter(&counter);
    // findChildren returns the descendants but not the window itself.
    f.main->installEventFilter(&counter);
    // A key press that waits in the queue must still be waiting after the report.
    QCoreApplication::postEvent(f.main->TrackBar_Sel,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier));
    f.report->CSpinEdit_Begin->setValue(0);
    f.report->CSpinEdit_End->setValue(11);
    f.dialogs.saveAnswers.push_back(std::nullopt);
    f.report->Button_Go2->click();

    QCOMPARE(f.lines().size(), 7 + 3 + 12 + 4);
    // Both counts are read before control returns to the event loop. The posted key would have
    // raised the second one if the report had let events through.
    QCOMPARE(counter.paints, 0);
    QCOMPARE(counter.keys, 0);
    QCOMPARE(f.main->TrackBar_Sel->position(), 11);
    QCoreApplication::processEvents();
    // The key press was held back and not lost: it arrives once, as soon as events are processed.
    QCOMPARE(counter.keys, 1);
}

// An error in the middle of the walk ends the report at the failing block. The lines written so
// far stay, a message appears, and saving is not offered.
void ReportWindowTest::decodeErrorStopsTheReportWithoutASaveDialog()
{
    // Block 4 is the sample's winch-2 block; without TM_G_TWO it has nothing to divide by.
    ImageBuilder key = reportsample::sampleImage();
    // Only winch 2 is affected. Blocks 2 and 3 belong to winch 1 and still decode, so the report
    // has some lines before it fails.
    key.calibration(2, {.gTwo = 0});
    ReportFixture f(key);
    f.report->CSpinEdit_Begin->setValue(2);
    f.report->CSpinEdit_End->setValue(8);
    // Would produce the file if the save dialog were opened after all.
    f.dialogs.saveAnswers.push_back(f.path(QStringLiteral("never.rtf")));
    f.report->Button_Go2->click();

    QCOMPARE(f.messages.messages.size(), std::size_t{1});
    QCOMPARE(f.messages.messages.front().text, QStringLiteral("Floating point division by zero."));
    QCOMPARE(f.messages.messages.front().icon, MessageService::Icon::Stop);
    QVERIFY(f.dialogs.saveRequests.empty());
    QVERIFY(!QFile::exists(f.path(QStringLiteral("never.rtf"))));
    // The thumb stands on the failing block; the grid keeps the block before it.
    QCOMPARE(f.main->TrackBar_Sel->position(), 4);
    QCOMPARE(f.main->blockCell(0), QStringLiteral("0003"));
    const QStringList lines = f.lines();
    // Seven lines, three of table heading and blocks 2 and 3 make 12. The four closing lines are
    // absent, as the report ended before them.
    QCOMPARE(lines.size(), 7 + 3 + 2);
    QCOMPARE(lines.back(), blockLine(key, 3));
}

QTEST_MAIN(ReportWindowTest)
#include "ReportWindowTest.moc"
