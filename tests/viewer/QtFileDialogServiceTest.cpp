// The real save dialog, driven as a user drives it: a filter entry chosen in its list, a
// name typed, Enter pressed. The name it gives is what tells the report's format.
#include "QtFileDialogService.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace
{

// Row data refers to these entries by index: 0 is the RTF filter, 1 the PDF one from the extra
// list. Both tests copy the request and set only presetPath, so a new entry should go at the end
// to keep the indexes in the rows true.
const FileDialogRequest kReportRequest{
    u"Документ (*.rtf)"_s, u"rtf"_s, u"Отчет N"_s, {{u"Документ PDF (*.pdf)"_s, u"pdf"_s}}};

} // namespace

class QtFileDialogServiceTest : public QObject
{
    Q_OBJECT
private slots:
    void savedNameTakesTheSuffixOfTheChosenEntry_data();
    void savedNameTakesTheSuffixOfTheChosenEntry();
};

void QtFileDialogServiceTest::savedNameTakesTheSuffixOfTheChosenEntry_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("typedFirst");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("RTF, no suffix") << 0 << false << u"Отчет"_s << u"Отчет.rtf"_s;
    QTest::newRow("RTF, another suffix kept") << 0 << false << u"report.txt"_s << u"report.txt"_s;
    QTest::newRow("RTF, PDF typed") << 0 << false << u"report.pdf"_s << u"report.pdf"_s;
    QTest::newRow("PDF, no suffix") << 1 << false << u"Отчет N"_s << u"Отчет N.pdf"_s;
    // The two entries treat a foreign suffix differently: under RTF "report.txt" stays as typed,
    // under PDF it becomes "report.txt.pdf".
    QTest::newRow("PDF, another suffix") << 1 << false << u"report.txt"_s << u"report.txt.pdf"_s;
    // A suffix that belongs to the other entry is kept even though PDF is chosen, so nothing like
    // "report.rtf.pdf" comes out.
    QTest::newRow("PDF, RTF typed") << 1 << false << u"report.rtf"_s << u"report.rtf"_s;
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
    const QTemporaryDir folder;
    FileDialogRequest request = kReportRequest;
    request.presetPath = QDir(folder.path()).filePath(u"Отчет N"_s);

    bool driven = false;
    QTimer::singleShot(0, qApp, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        auto *types = dialog->findChild<QComboBox *>(u"fileTypeCombo"_s);
        if (!name || !types || types->count() != 2) {
            dialog->reject();
            return;
        }
        // Typed as a whole: QTest types ASCII keys only.
        const auto type = [&] { name->setText(typed); };
        if (typedFirst)
            type();
        // The user's choice in the list, with the keyboard.
        for (int i = 0; i < entry; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        if (!typedFirst)
            type();
        driven = types->currentIndex() == entry;
        QTest::keyClick(name, Qt::Key_Return);
    });
    QtFileDialogService service;
    const std::optional<QString> path = service.saveFile(request);
    QVERIFY(driven);
    QVERIFY(path);
    QCOMPARE(QFileInfo(*path).fileName(), saved);
    QCOMPARE(QFileInfo(*path).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
}

QTEST_MAIN(QtFileDialogServiceTest)
#include "QtFileDialogServiceTest.moc"
