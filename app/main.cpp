/*
 * Runs the program from command line to exit code: takeCommandLine() may end it with 0 or 2 before
 * any window exists, an exception caught here is shown and gives 1, and otherwise the event loop's
 * result is returned.
 */
#include "ErrorDisplay.h"
#include "OstrevikApplication.h"
#include "OstrevikProgram.h"
#include "QtFileDialogService.h"
#include "QtMessageService.h"
#include "QtPrintDialogService.h"
#include "ShippedFonts.h"

int main(int argc, char *argv[])
{
    OstrevikApplication app(argc, argv);
    const std::variant<QStringList, int> commandLine = app.takeCommandLine();
    if (const int *exitCode = std::get_if<int>(&commandLine))
        return *exitCode;
    ShippedFonts::load();
    QtMessageService messages;
    QtFileDialogService dialogs;
    QtPrintDialogService printDialogs;
    const ErrorDisplay errors(messages);
    app.setErrorReporter([&errors](const std::exception &e) { errors.show(e); });
    try {
        // Declared after the services it refers to, so it is destroyed before them.
        OstrevikProgram program({messages, dialogs, printDialogs});
        program.start(std::get<QStringList>(commandLine));
        return app.exec();
    } catch (const std::exception &e) {
        errors.show(e);
        return 1;
    }
}
