#include "OstrevikProgram.h"

#include "ArchiveSettings.h"
#include "ContextMenuKey.h"
#include "FleetArchive.h"
#include "GuardedConnect.h"
#include "Sha256.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <utility>

OstrevikProgram::OstrevikProgram(const ProgramServices &services)
    : errors(services.messages), windowServices{services.messages, services.dialogs, errors},
      Form_Main(currentKey, windowServices),
      Form_Key(currentKey, Form_Main, services.portDevices, windowServices),
      Form_Report(Form_Main, currentKey, services.printDialogs, windowServices),
      recorder(services.messages), designs(recorder), office(recorder, services.messages),
      lifeWindow(
          currentKey, Form_Main, designs, [this] { return Form_Report.texts(); }, windowServices),
      chartWindow(currentKey, windowServices),
      archiveWindow(Form_Main, recorder, office, windowServices),
      // The query, the assessments and the texts of a large fleet are made on the archive's
      // thread, the office's while it can be reached.
      fleetWindow(
          Form_Main,
          [this](const QString &decimalSeparator,
                 std::function<void(const FleetWindow::Rows &)> done) {
              archiveWindow.archiveCall(
                  [decimalSeparator](KeyArchive &archive) {
                      return ReadFleetTable(archive, decimalSeparator);
                  },
                  std::move(done));
          },
          windowServices, &archiveWindow)
{
    UseShiftF10AsMenuKey(*QCoreApplication::instance());
    // One crane's row of "Ресурс парка", made on the archive's thread as the whole fleet is.
    fleetWindow.setCraneRequest([this](std::uint16_t limiterId, std::uint16_t installDate,
                                       const QString &decimalSeparator,
                                       std::function<void(const FleetWindow::Rows &)> done) {
        office.shown().run(
            &fleetWindow,
            [limiterId, installDate, decimalSeparator](KeyArchive &archive) {
                auto table = std::make_shared<FleetTable>(decimalSeparator);
                if (auto row = FleetCraneRow(archive, limiterId, installDate, std::nullopt))
                    table->append(*row);
                return table;
            },
            [this, done = std::move(done)](const FleetWindow::Rows &rows) {
                errors.run([&] { done(rows); });
            },
            [](const QString &) {});
    });
    GuardedConnect(&archiveWatch, &ArchiveWatch::changed, &fleetWindow, errors,
                   [this](const ArchiveChange &change) { archiveChanged(change); });
    GuardedConnect(&office, &OfficeLink::officeChanged, &archiveWindow, errors,
                   [this] { archiveWatch.watch(OfficeLink::watchedAddress()); });
    archiveWatch.watch(OfficeLink::watchedAddress());
    // "Ресурс" takes its designs from this computer's archive: a design changed at the office
    // reaches it with the delivery that brings the office's designs down.
    GuardedConnect(&office, &OfficeLink::broughtDown, &lifeWindow, errors, [this] {
        for (const ostrevik::CraneIdentity &crane : std::exchange(m_designsFromOffice, {}))
            designs.craneChanged(crane, false);
    });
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
    // The reports name where the archive's journal holds the key's "add": asked when a key
    // comes, and again once the recorder has kept it (a new readout has no "add" before).
    const auto askAddPosition = [this] {
        const ostrevik::KeyImage &image = currentKey.image();
        recorder.addPosition(image, &Form_Report,
                             [this, sha256 = ostrevik::Sha256Hex(image.bytes())](long long n) {
                                 ostrevik::ReportKey archived;
                                 archived.sha256 = sha256;
                                 archived.addEntry = n;
                                 Form_Report.offerArchivedKey(archived);
                                 lifeWindow.offerArchivedKey(archived);
                             });
    };
    GuardedConnect(&currentKey, &CurrentKey::loaded, &Form_Report, errors, askAddPosition);
    GuardedConnect(&recorder, &ArchiveRecorder::kept, &Form_Report, errors, askAddPosition);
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

void OstrevikProgram::archiveChanged(const ArchiveChange &change)
{
    if (!change.concernsCrane())
        return;
    archiveWindow.craneChanged(change.limiterId, change.installDate);
    fleetWindow.craneChanged(change.limiterId, change.installDate);
    // "Ресурс" follows the design and the readouts of its crane (the changes of a readout name
    // it); the crane's texts it does not show.
    const ostrevik::CraneIdentity crane{change.limiterId, change.installDate};
    if (ArchiveSettings::hasOffice()) {
        if (change.action == u"design") {
            m_designsFromOffice.insert(crane);
            office.deliver();
        }
        return;
    }
    if (change.action == u"design" || !change.hash.isEmpty())
        designs.craneChanged(crane, !change.hash.isEmpty());
}

void OstrevikProgram::show()
{
    Form_Main.show();
}

void OstrevikProgram::start(const QStringList &arguments)
{
    show();
    // The first entry is the program's own name, so a single entry means that no file was given.
    // Entries after the second are not read.
    if (arguments.size() < 2)
        return;
    // The archive keeps where a file came from: a name given relative to the folder the
    // program started in would say nothing later.
    const QString path = QDir::cleanPath(QFileInfo(arguments.at(1)).absoluteFilePath());
    // Started in /home/u with "keys/../a.512", the path opened is /home/u/a.512. The call goes
    // through errors because no signal handler surrounds it here: an exception leaving start()
    // would make main() return 1 before the event loop begins.
    errors.run([&] { Form_Main.openFile(path); });
}
