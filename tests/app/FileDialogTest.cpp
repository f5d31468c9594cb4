// The program's real file dialogs and boxes, run by the application object as start-up makes
// it, under a home folder of the test's own and the C locale.
#include "AppMessages.h"
#include "OstrevikApplication.h"
#include "QtFileDialogService.h"

#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace
{

QTemporaryDir *home = nullptr;

QString HomePath(const QString &name)
{
    return QDir(home->path()).filePath(name);
}

// Answers the next file dialog once it is up: `answer` looks at it and accepts or rejects it.
// Qt's dialog lists its folder in the background and may not take a choice at once; the
// answer is given again until the dialog has closed.
void WhenDialogOpens(std::function<void(QFileDialog &)> answer)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        answer(*dialog);
        if (!dialog->isVisible()) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

// Types a full path into the dialog's name field and accepts it, as a user would.
void Choose(QFileDialog &dialog, const QString &path)
{
    auto *name = dialog.findChild<QLineEdit *>(u"fileNameEdit"_s);
    QVERIFY(name);
    name->setText(path);
    static_cast<QDialog &>(dialog).accept();
}

// The user's documents folder: the one under the test's home; Windows keeps its own
// wherever HOME points.
QString DocumentsFolder()
{
#ifdef Q_OS_WIN
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#else
    return HomePath(u"Documents"_s);
#endif
}

QStringList VisibleTexts(const QWidget &window)
{
    QStringList texts{window.windowTitle()};
    for (const QLabel *label : window.findChildren<QLabel *>())
        texts << label->text();
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>())
        texts << button->text();
    return texts;
}

} // namespace

class FileDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void qtTextsAreRussianWhateverTheLocale();
    void dialogsStartInTheLastFolderElseTheDocumentsFolder();
    void dialogsLeaveNoSettingsBehind();
};

// The dialogs and the boxes' buttons showed Qt's English ("Save As", "Look in", "Cancel")
// even with a Russian locale; here the locale is C and they are Russian all the same.
void FileDialogTest::qtTextsAreRussianWhateverTheLocale()
{
    const auto &app = static_cast<OstrevikApplication &>(*QCoreApplication::instance());
    QVERIFY(!app.qtTranslationFile().isEmpty());
    QCOMPARE(QCoreApplication::applicationName(), ApplicationName());

    // The boxes' one button keeps "OK" in Russian too; the dialogs show the difference.
    QtFileDialogService dialogs;
    for (const bool save : {false, true}) {
        QStringList texts;
        QString cancel;
        WhenDialogOpens([&](QFileDialog &dialog) {
            texts = VisibleTexts(dialog);
            cancel = dialog.findChild<QDialogButtonBox *>()
                         ->button(QDialogButtonBox::Cancel)
                         ->text()
                         .remove(u'&');
            dialog.reject();
        });
        const auto chosen = save ? dialogs.saveFile({u"Документ (*.rtf)"_s, u"rtf"_s, {}})
                                 : dialogs.openFile({u"Образ Key (*.512)"_s, u"512"_s, {}});
        QVERIFY(!chosen);
        QCOMPARE(cancel, u"Отмена"_s);
        for (const QString &english : {u"Save As"_s, u"Look in:"_s, u"File name:"_s,
                                       u"Files of type:"_s, u"&Open"_s, u"&Save"_s, u"Cancel"_s})
            QVERIFY2(!texts.contains(english), qPrintable(english));
    }
}

// The dialogs opened in the working folder of the process.
void FileDialogTest::dialogsStartInTheLastFolderElseTheDocumentsFolder()
{
    QtFileDialogService dialogs;
    const QString documents = DocumentsFolder();
    const QString keys = HomePath(u"Ключи кранов"_s);
    const QString reports = HomePath(u"Отчеты"_s);
    QVERIFY(QDir().mkpath(keys) && QDir().mkpath(reports));

    QString shown;
    WhenDialogOpens([&](QFileDialog &dialog) {
        shown = dialog.directory().absolutePath();
        Choose(dialog, QDir(keys).filePath(u"кран 5.512"_s));
    });
    QCOMPARE(dialogs.openFile({u"Образ Key (*.512)"_s, u"512"_s, {}}),
             std::optional(QDir(keys).filePath(u"кран 5.512"_s)));
    QCOMPARE(shown, documents);
    QVERIFY(shown != QDir::currentPath());

    // A bare name proposed: the folder last used, the name as proposed, the suffix added.
    QString proposed;
    WhenDialogOpens([&](QFileDialog &dialog) {
        shown = dialog.directory().absolutePath();
        proposed = dialog.selectedFiles().value(0);
        static_cast<QDialog &>(dialog).accept();
    });
    QCOMPARE(dialogs.saveFile({u"Документ (*.rtf)"_s, u"rtf"_s, u"Отчет N"_s}),
             std::optional(QDir(keys).filePath(u"Отчет N.rtf"_s)));
    QCOMPARE(shown, keys);
    QCOMPARE(QFileInfo(proposed).fileName(), u"Отчет N.rtf"_s);

    // A full path proposed (the report chosen before) opens in its own folder.
    WhenDialogOpens([&](QFileDialog &dialog) {
        shown = dialog.directory().absolutePath();
        dialog.reject();
    });
    QVERIFY(!dialogs.saveFile(
        {u"Документ (*.rtf)"_s, u"rtf"_s, QDir(reports).filePath(u"Отчет N.rtf"_s)}));
    QCOMPARE(shown, reports);
}

// Qt's dialog wrote a QtProject.conf into the user's configuration folder.
void FileDialogTest::dialogsLeaveNoSettingsBehind()
{
    const QString config = HomePath(u"config"_s);
    QtFileDialogService dialogs;
    for (int i = 0; i < 2; ++i) {
        WhenDialogOpens([&](QFileDialog &dialog) { Choose(dialog, HomePath(u"ключ.512"_s)); });
        QVERIFY(dialogs.saveFile({u"Образ Key (*.512)"_s, u"512"_s, {}}));
    }
    WhenDialogOpens([](QFileDialog &dialog) { dialog.reject(); });
    QVERIFY(!dialogs.chooseFolder(u"Папка архива"_s));
    QStringList written;
    for (QDirIterator it(config, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        written << it.next();
    QCOMPARE(written, QStringList());

    // What a feature keeps goes under the program's own name, in the user's folder (the
    // user's part of the registry on Windows).
#ifdef Q_OS_WIN
    QCOMPARE(QSettings().fileName(), u"\\HKEY_CURRENT_USER\\Software\\Ostrevik\\Ostrevik"_s);
#else
    QCOMPARE(QSettings().fileName(), config + u"/Ostrevik/Ostrevik.conf"_s);
#endif
}

int main(int argc, char *argv[])
{
    QTemporaryDir folder;
    home = &folder;
    qputenv("HOME", QFile::encodeName(folder.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(HomePath(u"config"_s)));
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    QDir().mkpath(HomePath(u"Documents"_s));
    QDir().mkpath(HomePath(u"elsewhere"_s));
    QDir::setCurrent(HomePath(u"elsewhere"_s));
    OstrevikApplication app(argc, argv);
    FileDialogTest test;
    const int failures = QTest::qExec(&test, argc, argv);
    // Windows removes no folder that a process stands in.
    QDir::setCurrent(QDir::tempPath());
    return failures;
}

#include "FileDialogTest.moc"
