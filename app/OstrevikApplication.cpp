#include "OstrevikApplication.h"

#include "AppMessages.h"

#include <QLibraryInfo>

#include <stdexcept>

OstrevikApplication::OstrevikApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Settings and the archive file live under the program's own names.
    setOrganizationName(ApplicationName());
    setApplicationName(ApplicationName());
    // Desktops match the running program to its menu entry and icon by this name.
    setDesktopFileName(QStringLiteral("ostrevik"));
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
