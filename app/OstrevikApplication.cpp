#include "OstrevikApplication.h"

#include <stdexcept>

OstrevikApplication::OstrevikApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Settings and the archive file live under the program's own names.
    setOrganizationName(QStringLiteral("Ostrevik"));
    setApplicationName(QStringLiteral("Ostrevik"));
    // Desktops match the running program to its menu entry and icon by this name.
    setDesktopFileName(QStringLiteral("ostrevik"));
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
