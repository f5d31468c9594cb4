#include "QtCommandApplication.h"

#include "CommandError.h"

#include "ShippedFonts.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace ostrevik::dump
{

namespace
{

using namespace Qt::StringLiterals;

// The tool's stderr carries its own messages only: Qt's notes (a runtime folder that is not
// set, a statement freed after a failed query) say nothing the user can act on; what goes
// wrong reaches the user through the tool's own message.
void QuietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg || type == QtCriticalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

char g_name[] = "ostrevik-dump";
char g_platformOption[] = "-platform";
char g_platform[] = "offscreen";

bool IsOffscreenPlugin(const QString &file)
{
    const QJsonArray keys =
        QPluginLoader(file).metaData().value("MetaData"_L1).toObject().value("Keys"_L1).toArray();
    return std::any_of(keys.begin(), keys.end(), [](const QJsonValue &key) {
        return key.toString().compare(QLatin1StringView(g_platform), Qt::CaseInsensitive) == 0;
    });
}

// Where Qt would look for the platform plugin. Qt on Windows shows a modal box when none can
// be loaded and the process has no console window (started by a script or a service), and the
// command would wait for a click nobody gives: it fails with its message instead.
void RequireOffscreenPlugin()
{
    QStringList folders;
    if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty())
        folders << own;
    for (const QString &path : QCoreApplication::libraryPaths())
        folders << path + "/platforms"_L1;
    for (const QString &folder : folders) {
        for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
            if (IsOffscreenPlugin(file.absoluteFilePath()))
                return;
        }
    }
    throw CommandError(CommandError::kFileFailure,
                       "the Qt platform plugin \"offscreen\" is missing (platforms/ beside the "
                       "program or among Qt's plugins); nothing can be drawn without it");
}

} // namespace

QtCommandApplication::QtCommandApplication(Use use)
{
    if (QCoreApplication::instance() != nullptr)
        return;
    qInstallMessageHandler(QuietMessages);
    m_argc = 1;
    m_argv[0] = g_name;
    m_application = std::make_unique<QCoreApplication>(m_argc, m_argv);
    if (use == Use::Data)
        return;
    RequireOffscreenPlugin();
    m_application.reset();
#ifdef _WIN32
    // The offscreen platform reads the font files of one folder, by default one inside a Qt
    // installation that the program's folder is not: there it takes Windows' own fonts
    // (Courier New for the reports).
    if (!qEnvironmentVariableIsSet("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR",
                QDir(qEnvironmentVariable("SystemRoot")).filePath(u"Fonts"_s).toLocal8Bit());
#endif
    // The platform of the command line wins over QT_QPA_PLATFORM.
    m_argc = 3;
    m_argv[1] = g_platformOption;
    m_argv[2] = g_platform;
    m_application = std::make_unique<QGuiApplication>(m_argc, m_argv);
    ShippedFonts::load();
}

QtCommandApplication::~QtCommandApplication() = default;

} // namespace ostrevik::dump
