// The report window's PDF files and printouts, read back by poppler. The print dialog's
// double points the real printer at a PDF file, so the printing path is the real one.
#include "PdfReportCheck.h"
#include "PopplerPdf.h"
#include "ReportWindowFixture.h"

#include "QtPrintDialogService.h"
#include "RtfWriter.h"
#include "WholeNumberSpinBox.h"

#include "KeyImage.h"
#include "Sha256.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{

// An unreadable file gives an empty array, so a report that was never written fails at the
// caller's content check.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Should the sample not load, a default image stands in, and the printing tests then fail on their
// line or page counts rather than here.
ostrevik::KeyImage FullRing()
{
    return ostrevik::ReadImageFile(OSTREVIK_FULL_RING_SAMPLE).value_or(ostrevik::KeyImage{});
}

// Which report a case makes, and through which control.
enum class Report { LongTerm, BlockRange };

// What the report's metadata names: the key it was made of, the report's number and, of
// report 2, from its number on (the blocks follow).
std::string KeyNote(const ostrevik::KeyImage &image, Report report)
{
    // The hash covers the whole image, so the note fits one key content only. For report 2 the
    // text ends at " report=2", which lets a caller append the block range or search for this part
    // alone.
    return "ostrevik-key sha256=" + ostrevik::Sha256Hex(image.bytes()) +
           (report == Report::LongTerm ? " report=1" : " report=2");
}

} // namespace

// Lets the enum be a column type of addColumn and QFETCH. The macro specialises a Qt template and
// therefore has to stand at global scope, outside the unnamed namespace that holds the enum.
Q_DECLARE_METATYPE(Report)

class ReportWindowPdfTest : public QObject
{
    Q_OBJECT
private slots:
    void saveDialogOffersPdfAfterRtf();
    // Qt Test calls the slot with the _data suffix first to fill the table, then runs the slot of
    // the plain name once for each row. The two names must stay in step, or the test runs without
    // its rows.
    void savedFormatFollowsTheChosenName_data();
    void savedFormatFollowsTheChosenName();
    void unwritablePdfShowsTheErrorAndKeepsTheFolder();
    void rightClickOutsideTheEditsOpensThePrintMenu();
    void printedReportHoldsItsLines_data();
    void printedReportHoldsItsLines();
    void printerPrintsOnlyThePagesChosen();
    void refusedRangeIsToldBeforeAnyPrintDialog();
    void cancelledPrintLeavesTheReportUnprinted();
    void withoutAPrinterPrintSaysSo();
    void printIntoAnUnwritableFileShowsTheError();
    void systemPrintDialogCancelledAnswersNo();
};

// RTF has to stay the main filter with its own suffix, and PDF the one additional entry. No save
// answer is queued, because only the recorded request is examined.
void ReportWindowPdfTest::saveDialogOffersPdfAfterRtf()
{
    ReportFixture f;
    f.report->Button_Go1->click();
    QCOMPARE(f.dialogs.saveRequests.size(), std::size_t{1});
    const FileDialogRequest &request = f.dialogs.saveRequests.front();
    QCOMPARE(request.filter, u"Документ (*.rtf)"_s);
    QCOMPARE(request.defaultSuffix, u"rtf"_s);
    QCOMPARE(request.moreFilters.size(), std::size_t{1});
    QCOMPARE(request.moreFilters.front().filter, u"Документ PDF (*.pdf)"_s);
    QCOMPARE(request.moreFilters.front().defaultSuffix, u"pdf"_s);
}

// The rows fix the rule that the end of the chosen name alone decides the format, whatever its
// case. Each row names the report, the file name the dialog gives and whether a PDF is expected.
void ReportWindowPdfTest::savedFormatFollowsTheChosenName_data()
{
    QTest::addColumn<Report>("report");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pdf");
    // What the dialog gives when the PDF entry is chosen, and names typed with a suffix.
    QTest::newRow("PDF entry, name without suffix") << Report::LongTerm << u"Отчет N.pdf"_s << true;
    // The last suffix counts: "report.txt.pdf" becomes a PDF although another suffix stands before
    // it.
    QTest::newRow("PDF entry, name with another suffix")
        << Report::BlockRange << u"report.txt.pdf"_s << true;
    QTest::newRow("suffix in capitals") << Report::LongTerm << u"REPORT.PDF"_s << true;
    QTest::newRow("RTF entry") << Report::LongTerm << u"Отчет N.rtf"_s << false;
    QTest::newRow("another suffix stays RTF") << Report::BlockRange << u"report.txt"_s << false;
    // The reverse case: ".pdf" in the middle does not make a PDF when the name ends in ".rtf".
    QTest::newRow("pdf inside the name") << Report::LongTerm << u"report.pdf.rtf"_s << false;
}

// Makes one report under the row's name, then reads the file back and compares it with the hidden
// document RichEdit_Rprt, which both formats are written from.
void ReportWindowPdfTest::savedFormatFollowsTheChosenName()
{
    QFETCH(Report, report);
    QFETCH(QString, name);
    QFETCH(bool, pdf);
    ReportFixture f;
    const QString target = f.path(name);
    // Must be queued before the click, since the save dialog is asked for and answered while the
    // click is still running.
    f.dialogs.saveAnswers.push_back(target);
    // The range matters to report 2 only; 3 to 5 reappears below as " blocks=3-5" in the note of
    // the RTF file.
    f.report->CSpinEdit_Begin->setValue(3);
    f.report->CSpinEdit_End->setValue(5);
    (report == Report::LongTerm ? f.report->Button_Go1 : f.report->Button_Go2)->click();

    QVERIFY(f.messages.messages.empty());
    const QByteArray written = ReadAll(target);
    if (pdf) {
        QVERIFY(written.startsWith("%PDF-"));
        // An empty string means that the extracted pages agree with the document; otherwise the
        // text says what differs and becomes the failure message.
        const std::string mismatch = PdfReportMismatch(PopplerPdf(target.toStdString()).pageTexts(),
                                                       f.report->RichEdit_Rprt);
        QVERIFY2(mismatch.empty(), mismatch.c_str());
        // Searches for the part up to the report number, so the check holds whatever follows it in
        // the PDF's information.
        QVERIFY(PopplerPdf(target.toStdString())
                    .info()
                    .find(KeyNote(reportsample::sampleImage(), report)) != std::string::npos);
    } else {
        // The RTF file must equal the writer's output byte for byte, which also shows that no PDF
        // was written under this name.
        QCOMPARE(written.toStdString(), ostrevik::RtfWriter::toRtf(f.report->RichEdit_Rprt));
        const std::string blocks = report == Report::BlockRange ? " blocks=3-5" : "";
        const std::string decimal = " decimal=" + f.main->decimalSeparator();
        // For report 2 the comment group ends in " report=2 blocks=3-5 decimal=" and the main
        // window's separator; report 1 goes from its number straight to the separator.
        QVERIFY(written.toStdString().find("{\\info{\\doccomm " +
                                           KeyNote(reportsample::sampleImage(), report) + blocks +
                                           decimal + "}}") != std::string::npos);
    }
    // The next report proposes the file just written, PDF or not.
    f.report->Button_Go1->click();
    QCOMPARE(f.dialogs.saveRequests.back().presetPath, target);
}

// The parent folder "missing" does not exist, so the file cannot be created. The user gets one
// Stop message with the full path, and the finished report of 41 lines stays in the hidden
// document.
void ReportWindowPdfTest::unwritablePdfShowsTheErrorAndKeepsTheFolder()
{
    ReportFixture f;
    const QString target = f.path(u"missing/report.pdf"_s);
    f.dialogs.saveAnswers.push_back(target);
    f.report->Button_Go1->click();
    QCOMPARE(f.messages.messages.size(), std::size_t{1});
    QCOMPARE(f.messages.messages.front().text, u"Cannot create file "_s + target + u'.');
    QCOMPARE(f.messages.messages.front().icon, MessageService::Icon::Stop);
    // The listing includes folders, so it also shows that "missing" was not created on the way.
    // The one entry is the key image which the fixture wrote to load it.
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"key.512"_s});
    QCOMPARE(f.lines().size(), 41);
}

void ReportWindowPdfTest::rightClickOutsideTheEditsOpensThePrintMenu()
{
    ReportFixture f;
    TForm_Report &w = *f.report;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QStringList items = [&] {
        QStringList texts;
        for (const QAction *action : w.PopupMenu_Rprt->actions())
            texts << action->text();
        return texts;
    }();
    QCOMPARE(items, (QStringList{u"Печать отчета 1"_s, u"Печать отчета 2"_s}));

    // Each place is paired with whether a right click there must open the print menu; the window
    // itself, its groups, labels and buttons all share the one menu.
    const struct {
        QWidget *place;
        bool printMenu;
    } places[] = {{&w, true},
                  {w.GroupBox_1, true},
                  {w.GroupBox_2, true},
                  {w.StaticText_Begin, true},
                  {w.StaticText_End, true},
                  {w.Button_Go1, true},
                  {w.Button_Go2, true},
                  // The edits keep their own menu of cut, copy and paste.
                  {w.Edit_name, false},
                  {w.Edit_fio, false}};
    // The timer is set before the event is sent because a menu that waits for its choice would
    // otherwise keep sendEvent from returning. The callback notes the popup and closes it, which
    // ends that wait.
    for (const auto &p : places) {
        QWidget *opened = nullptr;
        QTimer::singleShot(0, &w, [&] {
            opened = QApplication::activePopupWidget();
            if (opened)
                opened->close();
        });
        // A context menu event carries the position both within the widget and on the screen. Qt
        // passes an ignored one on to the parent widget, so a click on a label or button can reach
        // the window's menu.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                p.place->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(p.place, &event);
        // The edits' menus open without waiting for their choice.
        QTRY_VERIFY(opened);
        // Compares the popup by address, so an edit passes only if it opened some other menu than
        // the print menu.
        QCOMPARE(opened == w.PopupMenu_Rprt, p.printMenu);
    }
    QVERIFY(f.printDialogs.requests.empty());
    w.hide();
}

// A block range report has 7 lines above the table, 3 for its heading, one for each block and 4
// below. Blocks 3 to 5 thus give 7 + 3 + 3 + 4 = 17.
void ReportWindowPdfTest::printedReportHoldsItsLines_data()
{
    QTest::addColumn<Report>("report");
    QTest::addColumn<bool>("fullRing");
    QTest::addColumn<int>("lines");
    QTest::newRow("report 1") << Report::LongTerm << false << 41;
    QTest::newRow("report 2, blocks 3 to 5") << Report::BlockRange << false << 17;
    QTest::newRow("report 2, a full ring")
        << Report::BlockRange << true << 7 + 3 + ostrevik::kMaxRecords + 4;
}

// Triggers the menu items instead of the buttons and lets the printer write a PDF, whose pages are
// then compared with the hidden document.
void ReportWindowPdfTest::printedReportHoldsItsLines()
{
    QFETCH(Report, report);
    QFETCH(bool, fullRing);
    QFETCH(int, lines);
    ReportFixture f(fullRing ? FullRing() : reportsample::sampleImage());
    f.report->Edit_name->setText(u"КБ-403 № 17"_s);
    f.report->CSpinEdit_Begin->setValue(fullRing ? 0 : 3);
    // Both ends are block indices counted from 0 and both are included, so the last block of a
    // full ring is the count less one.
    f.report->CSpinEdit_End->setValue(fullRing ? ostrevik::kMaxRecords - 1 : 5);
    const QString printed = f.path(u"printed.pdf"_s);
    f.printDialogs.answers.push_back(FakePrintDialogService::Answer{printed});
    (report == Report::LongTerm ? f.report->MenuItem_Print1 : f.report->MenuItem_Print2)->trigger();

    QVERIFY(f.messages.messages.empty());
    // Made as the buttons make it, then printed instead of saved.
    QVERIFY(f.dialogs.saveRequests.empty());
    QCOMPARE(f.lines().size(), lines);
    QCOMPARE(f.printDialogs.requests.size(), std::size_t{1});
    const FakePrintDialogService::Request &request = f.printDialogs.requests.front();
    QCOMPARE(request.documentName, report == Report::LongTerm ? u"Отчет 1"_s : u"Отчет 2"_s);
    QCOMPARE(request.marginsMillimetre, QMarginsF(20, 20, 20, 20));
    const std::vector<std::string> pages = PopplerPdf(printed.toStdString()).pageTexts();
    const std::string mismatch = PdfReportMismatch(pages, f.report->RichEdit_Rprt);
    QVERIFY2(mismatch.empty(), mismatch.c_str());
    // The two short reports must fit on one page, while the full ring has to break over several,
    // which exercises the page breaks.
    QCOMPARE(pages.size() > 1, fullRing);
    // The printout names its key in the PDF's information, as a saved PDF does.
    const ostrevik::KeyImage &image = fullRing ? FullRing() : reportsample::sampleImage();
    QVERIFY(PopplerPdf(printed.toStdString()).info().find(KeyNote(image, report)) !=
            std::string::npos);
    // The hash belongs in the file's information only and must not show up in the printed text of
    // any page.
    for (const std::string &page : pages)
        QVERIFY(page.find(ostrevik::Sha256Hex(image.bytes())) == std::string::npos);
}

// Prints the same report twice, first whole and then with a page choice, and uses the first
// printout as the measure for the second.
void ReportWindowPdfTest::printerPrintsOnlyThePagesChosen()
{
    ReportFixture f(FullRing());
    f.report->CSpinEdit_End->setValue(ostrevik::kMaxRecords - 1);
    const QString all = f.path(u"all.pdf"_s);
    const QString some = f.path(u"some.pdf"_s);
    QPageRanges pages;
    // Page ranges count from 1, whereas the vectors below count from 0: pages 2 and 3 are
    // allPages[1] and allPages[2].
    pages.addRange(2, 3);
    // The answers are used in the order they are queued, one for each trigger below.
    f.printDialogs.answers.push_back(FakePrintDialogService::Answer{all});
    f.printDialogs.answers.push_back(FakePrintDialogService::Answer{some, pages});
    f.report->MenuItem_Print2->trigger();
    f.report->MenuItem_Print2->trigger();
    QVERIFY(f.messages.messages.empty());
    const std::vector<std::string> allPages = PopplerPdf(all.toStdString()).pageTexts();
    const std::vector<std::string> somePages = PopplerPdf(some.toStdString()).pageTexts();
    // With more than three pages there is at least one unchosen page before and after the range,
    // so both of its ends are tested.
    QVERIFY(allPages.size() > 3);
    QCOMPARE(somePages.size(), std::size_t{2});
    QCOMPARE(somePages[0], allPages[1]);
    QCOMPARE(somePages[1], allPages[2]);
}

// Begin and end are equal, which is refused. The answer is queued all the same, so that a print
// dialog opened by mistake would leave a request and a file to be noticed.
void ReportWindowPdfTest::refusedRangeIsToldBeforeAnyPrintDialog()
{
    ReportFixture f;
    f.report->CSpinEdit_Begin->setValue(4);
    f.report->CSpinEdit_End->setValue(4);
    f.printDialogs.answers.push_back(FakePrintDialogService::Answer{f.path(u"never.pdf"_s)});
    f.report->MenuItem_Print2->trigger();
    QCOMPARE(f.messages.messages.size(), std::size_t{1});
    QCOMPARE(f.messages.messages.front().text, u"Неверные параметры !"_s);
    QVERIFY(f.printDialogs.requests.empty());
    // "Report" is what the hidden document holds before a report is made, so the refusal came
    // before any line was written.
    QCOMPARE(f.lines(), QStringList{u"Report"_s});
    QVERIFY(!QFile::exists(f.path(u"never.pdf"_s)));
}

// A missing answer stands for Cancel. The report is built before the dialog opens, so its 41 lines
// remain although nothing is printed and no message appears.
void ReportWindowPdfTest::cancelledPrintLeavesTheReportUnprinted()
{
    ReportFixture f;
    f.printDialogs.answers.push_back(std::nullopt);
    f.report->MenuItem_Print1->trigger();
    QCOMPARE(f.printDialogs.requests.size(), std::size_t{1});
    QVERIFY(f.messages.messages.empty());
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), QStringList{u"key.512"_s});
    QCOMPARE(f.lines().size(), 41);
}

// Windows shows no print dialog where no printer is installed; the user hears why nothing
// is printed instead of nothing at all.
void ReportWindowPdfTest::withoutAPrinterPrintSaysSo()
{
    ReportFixture f;
    f.printDialogs.printerInstalled = false;
    // The queued answer must stay unused: the printer is checked before the dialog is requested,
    // as the empty request list below shows.
    f.printDialogs.answers.push_back(FakePrintDialogService::Answer{f.path(u"never.pdf"_s)});
    f.report->MenuItem_Print1->trigger();
    QCOMPARE(f.messages.messages.size(), std::size_t{1});
    QCOMPARE(f.messages.messages.front().text, u"Принтер не установлен"_s);
    QCOMPARE(f.messages.messages.front().icon, MessageService::Icon::None);
    QVERIFY(f.printDialogs.requests.empty());
    QVERIFY(!QFile::exists(f.path(u"never.pdf"_s)));
}

// A printout that cannot be written is reported with the same wording and Stop icon as a report
// that cannot be saved.
void ReportWindowPdfTest::printIntoAnUnwritableFileShowsTheError()
{
    ReportFixture f;
    const QString target = f.path(u"missing/printed.pdf"_s);
    f.printDialogs.answers.push_back(FakePrintDialogService::Answer{target});
    f.report->MenuItem_Print1->trigger();
    QCOMPARE(f.messages.messages.size(), std::size_t{1});
    QCOMPARE(f.messages.messages.front().text, u"Cannot create file "_s + target + u'.');
    QCOMPARE(f.messages.messages.front().icon, MessageService::Icon::Stop);
}

// Runs the real dialog service instead of the double, so that Cancel in Qt's own dialog is known
// to answer false.
void ReportWindowPdfTest::systemPrintDialogCancelledAnswersNo()
{
    QPrinter printer(QPrinter::HighResolution);
    bool shown = false;
    // Queued first because choosePrinter blocks in the dialog's event loop, where the callback
    // then finds and rejects it. The flag tells a cancelled dialog from a call that answered false
    // without showing one.
    QTimer::singleShot(0, qApp, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shown = true;
            dialog->reject();
        }
    });
    QtPrintDialogService dialogs;
    QVERIFY(!dialogs.choosePrinter(printer));
    QVERIFY(shown);
}

// The test class with its Q_OBJECT macro is defined in this .cpp file, so the generated moc code
// has to be included below it.
QTEST_MAIN(ReportWindowPdfTest)
#include "ReportWindowPdfTest.moc"
