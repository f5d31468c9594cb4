#include "OstrevikApplication.h"

#include "ArchiveDesignStore.h"
#include "ArchiveRecorder.h"
#include "ChartWindow.h"
#include "ErrorDisplay.h"
#include "QtFileDialogService.h"
#include "QtMessageService.h"
#include "QtPrintDialogService.h"
#include "TForm_Archive.h"
#include "TForm_Key.h"
#include "TForm_Life.h"
#include "TForm_Main.h"
#include "TForm_Report.h"
#include "TForm_SInfo.h"

#include <QAction>
#include <QMenu>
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
        // Every key read and every file opened goes into the archive at once.
        ArchiveRecorder recorder(messages);
        // The designs of the cranes are kept with them in the archive.
        ArchiveDesignStore designs(recorder);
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
        TForm_Archive Form_Archive(Form_Main, recorder, messages, dialogs, errors);
        QObject::connect(&Form_Key, &TForm_Key::keyRead, &recorder,
                         [&](const ostrevik::KeyImage &image, const QString &port) {
                             errors.run([&] { recorder.keep(image, ReadoutOrigin::Device, port); });
                         });
        QObject::connect(&Form_Main, &TForm_Main::fileOpened, &recorder,
                         [&](const ostrevik::KeyImage &image, const QString &path) {
                             errors.run([&] { recorder.keep(image, ReadoutOrigin::File, path); });
                         });
        QObject::connect(Form_Main.PopupMenu_Sys->addAction(QStringLiteral("Архив ключей")),
                         &QAction::triggered, &Form_Archive,
                         [&] { errors.run([&] { Form_Archive.showArchive(); }); });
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
