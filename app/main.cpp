#include "OstrevikApplication.h"

#include "ChartWindow.h"
#include "ErrorDisplay.h"
#include "QtFileDialogService.h"
#include "QtMessageService.h"
#include "QtPrintDialogService.h"
#include "SessionDesignStore.h"
#include "TForm_Key.h"
#include "TForm_Life.h"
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
        // The designs of the cranes stay for the run.
        SessionDesignStore designs;
        TForm_Life Form_Life(Form_Main, designs, dialogs, errors,
                             [&Form_Report] { return Form_Report.texts(); });
        Form_Main.addImageAction(QStringLiteral("Ресурс"), [&] { Form_Life.N_LifeClick(); });
        ChartWindow Form_Charts(dialogs, errors);
        Form_Charts.setOnRecordChosen(
            [&](int index) { Form_Main.TrackBar_Sel->moveAsUser(index); });
        QObject::connect(&Form_Main, &TForm_Main::imageLoaded, &Form_Charts, [&] {
            errors.run(
                [&] { Form_Charts.setImage(Form_Main.keyImage(), Form_Main.winchScales()); });
        });
        Form_Main.addImageAction(QStringLiteral("Графики"), [&] { Form_Charts.open(); });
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
