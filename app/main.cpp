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
    ShippedFonts::load();
    QtMessageService messages;
    QtFileDialogService dialogs;
    QtPrintDialogService printDialogs;
    const ErrorDisplay errors(messages);
    app.setErrorReporter([&errors](const std::exception &e) { errors.show(e); });
    try {
        OstrevikProgram program({messages, dialogs, printDialogs});
        // Built from the wide command line on Windows, where argv holds only what the ANSI
        // code page spells: a Cyrillic folder on an English Windows comes as question marks.
        program.start(QCoreApplication::arguments());
        return app.exec();
    } catch (const std::exception &e) {
        errors.show(e);
        return 1;
    }
}
