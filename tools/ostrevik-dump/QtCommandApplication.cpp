#include "QtCommandApplication.h"

#include <QGuiApplication>

#include <cstdio>

namespace ostrevik::dump
{

namespace
{

// The tool's stderr carries its own messages only: Qt's notes (a runtime folder that is not
// set, a statement freed after a failed query) say nothing the user can act on; what goes
// wrong reaches the user through the tool's own message.
void QuietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg || type == QtCriticalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

int g_argc = 1;
char g_name[] = "ostrevik-dump";
char *g_argv[] = {g_name, nullptr};

} // namespace

QtCommandApplication::QtCommandApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    qInstallMessageHandler(QuietMessages);
    // A batch tool needs no screen; a platform the user chose still wins. Windows' own
    // platform needs none either and has the system's fonts, which the offscreen one looks
    // for in a folder of Qt's that the Windows folder does not ship.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
#ifdef Q_OS_WIN
        qputenv("QT_QPA_PLATFORM", "windows");
#else
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    }
    m_application = std::make_unique<QGuiApplication>(g_argc, g_argv);
}

QtCommandApplication::~QtCommandApplication() = default;

} // namespace ostrevik::dump
