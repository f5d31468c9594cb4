#include "OstrevikProgram.h"

#include "ContextMenuKey.h"
#include "FleetArchive.h"
#include "GuardedConnect.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

OstrevikProgram::OstrevikProgram(const ProgramServices &services)
    : errors(services.messages), windowServices{services.messages, services.dialogs, errors},
      Form_Main(currentKey, windowServices),
      Form_Key(currentKey, Form_Main, services.portDevices, windowServices),
      Form_Report(Form_Main, currentKey, services.printDialogs, windowServices),
      recorder(services.messages), designs(recorder),
      lifeWindow(
          currentKey, Form_Main, designs, [this] { return Form_Report.texts(); }, windowServices),
      chartWindow(currentKey, windowServices), archiveWindow(Form_Main, recorder, windowServices),
      // The query, the assessments and the texts of a large fleet are made on the archive's
      // thread.
      fleetWindow(
          Form_Main,
          [this](const QString &decimalSeparator,
                 std::function<void(const FleetWindow::Rows &)> done) {
              archiveWindow.archiveCall(
                  [decimalSeparator](KeyArchive &archive) {
                      auto table = std::make_shared<FleetTable>(decimalSeparator);
                      ForEachFleetRow(
                          archive, std::nullopt,
                          [&table](const ostrevik::FleetRow &row) { table->append(row); });
                      table->placeColumns();
                      return std::shared_ptr<const FleetTable>(std::move(table));
                  },
                  std::move(done));
          },
          windowServices, &archiveWindow)
{
    UseShiftF10AsMenuKey(*QCoreApplication::instance());
    Form_Main.attachCalibrationWindow(Form_SInfo);

    lifeAction =
        Form_Main.addImageAction(QStringLiteral("Ресурс"), [this] { lifeWindow.showCurrentKey(); });
    chartsAction = Form_Main.addImageAction(QStringLiteral("Графики"),
                                            [this] { chartWindow.open(&Form_Main); });
    archiveAction = Form_Main.addMenuAction(QStringLiteral("Архив ключей"),
                                            [this] { archiveWindow.showArchive(); });

    GuardedConnect(&archiveWindow, &ArchiveWindow::fleetRequested, &fleetWindow, errors,
                   [this] { fleetWindow.showFleet(); });
    GuardedConnect(&fleetWindow, &FleetWindow::readoutChosen, &archiveWindow, errors,
                   [this](const QString &hash) { archiveWindow.openReadout(hash); });
    GuardedConnect(&chartWindow, &ChartWindow::recordChosen, &Form_Main, errors,
                   [this](int index) { Form_Main.showRecord(index); });
    GuardedConnect(&archiveWindow, &ArchiveWindow::readoutChosen, &Form_Main, errors,
                   [this](const ostrevik::KeyImage &image, const ostrevik::KeySource &source) {
                       Form_Main.openImage(image, source);
                   });
    // The report names the crane as the archive knows it, unless the user already typed a name.
    GuardedConnect(&currentKey, &CurrentKey::loaded, &Form_Report, errors, [this] {
        if (Form_Report.hasCraneName())
            return;
        // The user may type a name while the archive is still asked.
        recorder.craneName(currentKey.image(), &Form_Report,
                           [this](const QString &name) { Form_Report.offerCraneName(name); });
    });
    GuardedConnect(&Form_Key, &TForm_Key::keyRead, &recorder, errors,
                   [this](const ostrevik::KeyImage &image, const QString &port) {
                       recorder.keep(image, ReadoutOrigin::Device, port);
                   });
    GuardedConnect(&Form_Main, &TForm_Main::fileOpened, &recorder, errors,
                   [this](const ostrevik::KeyImage &image, const QString &path) {
                       recorder.keep(image, ReadoutOrigin::File, path);
                   });
    GuardedConnect(&recorder, &ArchiveRecorder::kept, &archiveWindow, errors,
                   [this] { archiveWindow.readoutKept(); });
    GuardedConnect(&Form_Main, &TForm_Main::keyWindowRequested, &Form_Key, errors,
                   [this] { Form_Key.Button_KeyClick(); });
    GuardedConnect(&Form_Main, &TForm_Main::reportWindowRequested, &Form_Report, errors,
                   [this] { Form_Report.Button_RpClick(); });
}

void OstrevikProgram::show()
{
    Form_Main.show();
}

void OstrevikProgram::start(const QStringList &arguments)
{
    show();
    if (arguments.size() < 2)
        return;
    // The archive keeps where a file came from: a name given relative to the folder the
    // program started in would say nothing later.
    const QString path = QDir::cleanPath(QFileInfo(arguments.at(1)).absoluteFilePath());
    errors.run([&] { Form_Main.openFile(path); });
}
