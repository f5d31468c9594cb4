// The real save dialog, driven as a user drives it: a filter entry chosen in its list, a
// name typed, Enter pressed. The name it gives is what tells the report's format.
#include "QtFileDialogService.h"
#include "SaveDialogDriver.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace
{

// Rows below name an entry by number: 0 is the RTF filter, 1 the PDF one held in moreFilters[0].
// The dialog tests copy this request and set presetPath on the copy, so one row's folder never
// reaches the next.
const FileDialogRequest kReportRequest{
    u"Документ (*.rtf)"_s, u"rtf"_s, u"Отчет N"_s, {{u"Документ PDF (*.pdf)"_s, u"pdf"_s}}};
// Used by the savedName() rows alone, to show that the rule follows the entries a request offers
// and is not tied to RTF.
const FileDialogRequest kChartRequest{
    u"Рисунок PNG (*.png)"_s, u"png"_s, u"chart.png"_s, {{u"Документ PDF (*.pdf)"_s, u"pdf"_s}}};

} // namespace

// Qt Test calls the slot with the _data ending first and then runs its partner once for each row.
// The first two pairs run the dialog through saveFile(); the third calls savedName() directly and
// opens nothing.
class QtFileDialogServiceTest : public QObject
{
    Q_OBJECT
private slots:
    void savedNameTakesTheSuffixOfTheChosenEntry_data();
    void savedNameTakesTheSuffixOfTheChosenEntry();
    void proposedNameChoosesTheEntryOfItsSuffix_data();
    void proposedNameChoosesTheEntryOfItsSuffix();
    void suffixAppendedToATypedOneIsDropped_data();
    void suffixAppendedToATypedOneIsDropped();
};

void QtFileDialogServiceTest::savedNameTakesTheSuffixOfTheChosenEntry_data()
{
    // The entry to choose; typedFirst tells whether the name is typed before or after that choice.
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("typedFirst");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("RTF, no suffix") << 0 << false << u"Отчет"_s << u"Отчет.rtf"_s;
    // With RTF chosen a foreign suffix stays as typed, while the PDF entry is expected to turn the
    // same report.txt into report.txt.pdf.
    QTest::newRow("RTF, another suffix kept") << 0 << false << u"report.txt"_s << u"report.txt"_s;
    QTest::newRow("RTF, PDF typed") << 0 << false << u"report.pdf"_s << u"report.pdf"_s;
    QTest::newRow("PDF, no suffix") << 1 << false << u"Отчет N"_s << u"Отчет N.pdf"_s;
    QTest::newRow("PDF, another suffix") << 1 << false << u"report.txt"_s << u"report.txt.pdf"_s;
    // A suffix belonging to another offered entry is kept, although PDF is chosen: report.rtf must
    // not become report.rtf.pdf.
    QTest::newRow("PDF, RTF typed") << 1 << false << u"report.rtf"_s << u"report.rtf"_s;
    // Suffixes match in any case, so nothing is appended and the capitals survive.
    QTest::newRow("PDF, capitals") << 1 << false << u"REPORT.PDF"_s << u"REPORT.PDF"_s;
    // Choosing the entry after typing changes the typed suffix to the entry's.
    QTest::newRow("PDF chosen after typing") << 1 << true << u"report.rtf"_s << u"report.pdf"_s;
}

void QtFileDialogServiceTest::savedNameTakesTheSuffixOfTheChosenEntry()
{
    QFETCH(int, entry);
    QFETCH(bool, typedFirst);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    // An empty folder for each row, so no file there can already bear the name being saved.
    const QTemporaryDir folder;
    FileDialogRequest request = kReportRequest;
    request.presetPath = QDir(folder.path()).filePath(u"Отчет N"_s);

    SaveDialogSeen seen;
    // Has to be set up before saveFile(), which returns only with the dialog's answer. What the
    // driver notes in seen during that call is read afterwards.
    AnswerNextSaveDialog(seen, entry, typed, typedFirst);
    QtFileDialogService service;
    const std::optional<QString> path = service.saveFile(request);
    // The main filter comes first and the further ones after it; the entry numbers of the rows
    // rest on this order.
    QCOMPARE(seen.entries, (QStringList{request.filter, request.moreFilters[0].filter}));
    QVERIFY(seen.answered);
    // An empty result ends the test here, before *path is read below.
    QVERIFY(path);
    QCOMPARE(QFileInfo(*path).fileName(), saved);
    QCOMPARE(QFileInfo(*path).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
}

void QtFileDialogServiceTest::proposedNameChoosesTheEntryOfItsSuffix_data()
{
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("typed");
    // Here the entry is a result: the one expected to be chosen when the dialog comes up. An empty
    // typed name leaves the proposed one as it is.
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("saved");
    QTest::newRow("PDF, taken as proposed")
        << u"Отчет N.pdf"_s << QString() << 1 << u"Отчет N.pdf"_s;
    QTest::newRow("PDF in capitals") << u"Отчет N.PDF"_s << QString() << 1 << u"Отчет N.PDF"_s;
    QTest::newRow("PDF, typed without suffix")
        << u"Отчет N.pdf"_s << u"report"_s << 1 << u"report.pdf"_s;
    QTest::newRow("RTF") << u"Отчет N.rtf"_s << u"report"_s << 0 << u"report.rtf"_s;
    QTest::newRow("no suffix") << u"Отчет N"_s << u"report"_s << 0 << u"report.rtf"_s;
    // No entry has .txt, so the first one is expected, and the name keeps its suffix.
    QTest::newRow("another suffix") << u"Отчет N.txt"_s << QString() << 0 << u"Отчет N.txt"_s;
}

// The dialog comes up with the entry of the name it proposes (the name last saved) chosen.
void QtFileDialogServiceTest::proposedNameChoosesTheEntryOfItsSuffix()
{
    QFETCH(QString, proposed);
    QFETCH(QString, typed);
    QFETCH(int, entry);
    QFETCH(QString, saved);
    const QTemporaryDir folder;
    FileDialogRequest request = kReportRequest;
    request.presetPath = QDir(folder.path()).filePath(proposed);

    SaveDialogSeen seen;
    // -1 is no entry's number: the entry the dialog came up with has to supply the suffix. With
    // "Отчет N.pdf" proposed, typing "report" gives report.pdf.
    AnswerNextSaveDialog(seen, -1, typed);
    QtFileDialogService service;
    const std::optional<QString> path = service.saveFile(request);
    QVERIFY(seen.answered);
    QCOMPARE(seen.entryAtStart, entry);
    QVERIFY(path);
    QCOMPARE(QFileInfo(*path).fileName(), saved);
}

void QtFileDialogServiceTest::suffixAppendedToATypedOneIsDropped_data()
{
    QTest::addColumn<bool>("chart");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("saved");
    QTest::newRow("RTF entry, PDF typed")
        << false << 0 << u"C:/о/отчёт2.pdf.rtf"_s << u"C:/о/отчёт2.pdf"_s;
    // The inner suffix is recognised in capitals too: .RTF is an offered kind, so .pdf is dropped
    // and .RTF stays as written.
    QTest::newRow("PDF entry, RTF typed")
        << false << 1 << u"C:/о/отчёт2.RTF.pdf"_s << u"C:/о/отчёт2.RTF"_s;
    QTest::newRow("PNG entry, PDF typed")
        << true << 0 << u"C:/о/chartx.pdf.png"_s << u"C:/о/chartx.pdf"_s;
    QTest::newRow("PDF entry, PNG typed") << true << 1 << u"chartx.png.PDF"_s << u"chartx.png"_s;
    // Nothing is dropped, because .txt is not among the offered suffixes and so names no other
    // kind to write.
    QTest::newRow("another suffix stays") << false << 0 << u"x.txt.rtf"_s << u"x.txt.rtf"_s;
    QTest::newRow("another suffix, PDF entry") << false << 1 << u"x.txt.pdf"_s << u"x.txt.pdf"_s;
    // The inner suffix is the chosen entry's own, not another entry's, so both stay.
    QTest::newRow("the entry's own twice") << false << 0 << u"x.rtf.rtf"_s << u"x.rtf.rtf"_s;
    QTest::newRow("PDF typed alone") << false << 0 << u"x.pdf"_s << u"x.pdf"_s;
}

// Windows' own dialog answers a name typed with another offered suffix with the chosen entry's
// suffix appended; the name written is the one typed, of the kind it names.
void QtFileDialogServiceTest::suffixAppendedToATypedOneIsDropped()
{
    QFETCH(bool, chart);
    QFETCH(int, entry);
    QFETCH(QString, answer);
    QFETCH(QString, saved);
    const FileDialogRequest &request = chart ? kChartRequest : kReportRequest;
    // savedName() takes the chosen entry as its filter text, not as a number.
    const QString chosen = entry == 0 ? request.filter : request.moreFilters[0].filter;
    QCOMPARE(QtFileDialogService::savedName(request, chosen, answer), saved);
}

QTEST_MAIN(QtFileDialogServiceTest)
#include "QtFileDialogServiceTest.moc"
