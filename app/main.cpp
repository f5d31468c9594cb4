#include "OstrevikApplication.h"

#include "ErrorDisplay.h"
#include "QtFileDialogService.h"
#include "QtMessageService.h"
#include "QtPrintDialogService.h"
#include "TForm_Key.h"
#include "TForm_Main.h"
#include "TForm_Report.h"
#include "TForm_SInfo.h"

#include <QPushButton>

int main(int argc, char *argv[])
{
    OstrevikApplication app(argc, argv);
    QtMessageService messages;
    QtFileDialogService dialogs;
    QtPrintDialogService printDialogs;
    const ErrorDisplay errors(messages);
    app.setErrorReporter([&errors](const std::exception &e) { errors.show(e); });
    try {
        // The windows live for the whole run, created in this order.
        TForm_Main Form_Main(messages, dialogs, errors);
        TForm_Key Form_Key(Form_Main, messages, dialogs, errors);
        TForm_Report Form_Report(Form_Main, messages, dialogs, printDialogs, errors);
        TForm_SInfo Form_SInfo;
        Form_Main.attachCalibrationWindow(Form_SInfo);
        QObject::connect(Form_Main.Button_Key, &QPushButton::clicked, &Form_Key,
                         [&] { errors.run([&] { Form_Key.Button_KeyClick(); }); });
        QObject::connect(Form_Main.Button_Rp, &QPushButton::clicked, &Form_Report,
                         [&] { errors.run([&] { Form_Report.Button_RpClick(); }); });

        Form_Main.show();
        return app.exec();
    } catch (const std::exception &e) {
        errors.show(e);
        return 1;
    }
}
