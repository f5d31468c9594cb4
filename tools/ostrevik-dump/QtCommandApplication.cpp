#include "QtCommandApplication.h"

#include <QGuiApplication>

namespace ostrevik::dump
{

namespace
{

int g_argc = 1;
char g_name[] = "ostrevik-dump";
char *g_argv[] = {g_name, nullptr};

} // namespace

QtCommandApplication::QtCommandApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    // A batch tool needs no screen; a platform the user chose still wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    m_application = std::make_unique<QGuiApplication>(g_argc, g_argv);
}

QtCommandApplication::~QtCommandApplication() = default;

} // namespace ostrevik::dump
