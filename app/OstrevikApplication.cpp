#include "OstrevikApplication.h"

#include "AppMessages.h"

#include <QCommandLineParser>
#include <QLibraryInfo>

#include <cstdio>
#include <stdexcept>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace
{

// What the usage and the errors go through. A program built for the Windows desktop has no
// console of its own, but what it prints still reaches a pipe or a file it was started with:
// UTF-8 with exact line ends there too, as ostrevik-dump prints, not the ANSI code page (where
// "ФАЙЛ" comes out as question marks) with CR added.
void Print(std::FILE *stream, const QString &text)
{
#ifdef Q_OS_WIN
    _setmode(_fileno(stream), _O_BINARY);
#endif
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

OstrevikApplication::OstrevikApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Settings and the archive file live under the program's own names.
    setOrganizationName(ApplicationName());
    setApplicationName(ApplicationName());
    // Desktops match the running program to its menu entry and icon by this name.
    setDesktopFileName(QStringLiteral("ostrevik"));
    setApplicationVersion(QStringLiteral(OSTREVIK_VERSION));
    installQtTranslation();
}

void OstrevikApplication::installQtTranslation()
{
    // The program speaks Russian whatever the locale, in the texts Qt makes (file dialogs,
    // the buttons of message boxes) too. The Windows folder carries the translation beside
    // the program; elsewhere it is Qt's own.
    const QString folders[] = {applicationDirPath() + QStringLiteral("/translations"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    // windeployqt merges Qt's catalogues into qt_ru.qm; Qt's own folder has qtbase_ru.qm.
    const QString names[] = {QStringLiteral("qtbase_ru"), QStringLiteral("qt_ru")};
    for (const QString &folder : folders) {
        for (const QString &name : names) {
            if (m_qtTranslation.load(name, folder)) {
                installTranslator(&m_qtTranslation);
                return;
            }
        }
    }
}

std::variant<QStringList, int> OstrevikApplication::takeCommandLine() const
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Дешифратор ключей ограничителя грузоподъёмности ВЕКСАР."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("ФАЙЛ"),
                                 QStringLiteral("Образ ключа (.512), открываемый при запуске."),
                                 QStringLiteral("[ФАЙЛ]"));
    // QCommandLineParser's own answers end the process with exit code 1 on an error and show a
    // message box instead of printing on Windows: the program answers itself. arguments() is
    // built from the wide command line on Windows, where argv holds only what the ANSI code
    // page spells: a Cyrillic folder on an English Windows would come as question marks.
    if (!parser.parse(arguments())) {
        Print(stderr, QStringLiteral("%1: %2\n%3\n")
                          .arg(applicationName().toLower(), parser.errorText(),
                               QStringLiteral("Справка: ostrevik --help")));
        return 2;
    }
    // The options of every Qt program are named in the manual page; "--help-all", which the
    // parser offers for them, shows the program's own.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        Print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        Print(stdout, applicationName() + u' ' + applicationVersion() + u'\n');
        return 0;
    }
    return QStringList{arguments().constFirst()} + parser.positionalArguments();
}

void OstrevikApplication::setErrorReporter(std::function<void(const std::exception &)> reporter)
{
    m_reporter = std::move(reporter);
}

bool OstrevikApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        if (m_reporter)
            m_reporter(e);
    } catch (...) {
        if (m_reporter)
            m_reporter(std::runtime_error("Unknown error"));
    }
    return false;
}
