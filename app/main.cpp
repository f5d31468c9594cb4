#include "OstrevikApplication.h"

#include "ErrorDisplay.h"
#include "QtFileDialogService.h"
#include "QtMessageService.h"
#include "TForm_Main.h"
#include "TForm_SInfo.h"

int main(int argc, char *argv[])
{
    OstrevikApplication app(argc, argv);
    QtMessageService messages;
    QtFileDialogService dialogs;
    const ErrorDisplay errors(messages);
    app.setErrorReporter([&errors](const std::exception &e) { errors.show(e); });
    try {
        // The windows live for the whole run, created in this order.
        TForm_Main Form_Main(messages, dialogs, errors);
        // The key window (TForm_Key) and the report window (TForm_Report) come here.
        TForm_SInfo Form_SInfo;
        Form_Main.attachCalibrationWindow(Form_SInfo);

        Form_Main.show();
        return app.exec();
    } catch (const std::exception &e) {
        errors.show(e);
        return 1;
    }
}
