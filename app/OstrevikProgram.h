#pragma once

#include "ArchiveDesignStore.h"
#include "ArchiveRecorder.h"
#include "ArchiveWatch.h"
#include "ArchiveWindow.h"
#include "ChartWindow.h"
#include "CurrentKey.h"
#include "ErrorDisplay.h"
#include "FileDialogService.h"
#include "FleetWindow.h"
#include "MessageService.h"
#include "OfficeLink.h"
#include "PrintDialogService.h"
#include "SerialPortDevice.h"
#include "ServiceLifeWindow.h"
#include "TForm_Key.h"
#include "TForm_Main.h"
#include "TForm_Report.h"
#include "TForm_SInfo.h"
#include "WindowServices.h"

#include <set>

class QAction;

// What the program meets the user and the machine through: the real ones in the program,
// doubles in the tests.
struct ProgramServices {
    MessageService &messages;
    FileDialogService &dialogs;
    PrintDialogService &printDialogs;
    // The device behind each port item of the key window.
    PortDeviceMapping portDevices = SerialPortDevice;
};

// The program's windows, created once for the whole run in this order, and everything that
// passes between them. Every handler runs through the error display.
class OstrevikProgram
{
public:
    explicit OstrevikProgram(const ProgramServices &services);

    // The main window on the screen; every other window opens from it.
    void show();
    // The start of a run: the main window on the screen, then the key file named first on the
    // command line opened in it as one picked with "Файл". `arguments` are the program's as
    // QCoreApplication gives them, its own name first and Qt's options taken out.
    void start(const QStringList &arguments);

    const ErrorDisplay errors;
    const WindowServices windowServices;
    CurrentKey currentKey;
    TForm_Main Form_Main;
    TForm_Key Form_Key;
    TForm_Report Form_Report;
    TForm_SInfo Form_SInfo;
    // Every key read and every file opened goes into the archive at once.
    ArchiveRecorder recorder;
    // The designs of the cranes are kept with them in the archive.
    ArchiveDesignStore designs;
    // What the archive keeps goes on to the office, when there is one.
    OfficeLink office;
    ServiceLifeWindow lifeWindow;
    ChartWindow chartWindow;
    ArchiveWindow archiveWindow;
    // "Ресурс парка", beside the archive window that asks for it.
    FleetWindow fleetWindow;
    // The changes of the archive the views show, whoever makes them, as they commit: each
    // changed crane's rows are brought up to date at once.
    ArchiveWatch archiveWatch;
    // The main window's context-menu items of the windows beyond the recorder's own.
    QAction *lifeAction;
    QAction *chartsAction;
    QAction *archiveAction;

private:
    void archiveChanged(const ArchiveChange &change);

    // The cranes whose design the office announced, until the next delivery brings it down.
    std::set<ostrevik::CraneIdentity> m_designsFromOffice;
};
