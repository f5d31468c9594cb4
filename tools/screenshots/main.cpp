// Takes pictures of the windows on a real display, so that their looks can be checked:
// the main window with a key loaded, the calibration, key and report windows below it,
// the service-life window, the boxes, the open and save dialogs, all as start-up makes them
// speak (Russian), and report 2 as a PDF file.
// Usage: ostrevik-screenshots OUTPUT_FOLDER [KEY.512]
#include "ImageBuilder.h"
#include "ImageFiles.h"
#include "NamedChild.h"
#include "ProgramFixture.h"

#include "AppMessages.h"
#include "ChartWidget.h"
#include "DesignEditor.h"
#include "OstrevikApplication.h"
#include "Placement.h"
#include "QtFileDialogService.h"
#include "QtMessageService.h"
#include "WholeNumberSpinBox.h"

#include "FloatingPointError.h"
#include "LoadedKey.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace
{

// A key as a crane might bring it: both winches worked, a few hundred blocks.
ostrevik::KeyImage SampleKey()
{
    ostrevik::testing::ImageBuilder key;
    key.u8(3, 14).u8(4, 5).u8(5, 9).u8(6, 41).u16(7, 1742).u16(9, 1203);
    key.calibration(1, {.tNull = 812, .tTwo = 2950, .gTwo = 400, .gNom = 800, .krPlspst = 2});
    key.calibration(2, {.tNull = 790, .tTwo = 3010, .gTwo = 250, .gNom = 500, .krPlspst = 4});
    key.cycles(1, {4123, 2210, 987, 312, 17}).cycles(2, {1502, 811, 240, 66, 3});
    key.loadTime(1, 1, 1021, 17).loadTime(1, 2, 640, 5).loadTime(1, 3, 233, 48);
    key.loadTime(1, 4, 71, 2).loadTime(1, 5, 3, 30).loadTime(2, 1, 402, 11);
    key.loadTime(2, 2, 198, 40).loadTime(2, 3, 61, 9).loadTime(2, 4, 12, 55);
    key.hoursMinutes(51, 4321, 17).hoursMinutes(54, 4102, 3).blockCount(345);
    for (int i = 0; i < 345; ++i) {
        key.record(i, {.day = static_cast<std::uint8_t>(1 + i % 28),
                       .month = static_cast<std::uint8_t>(1 + i / 28 % 12),
                       .hour = static_cast<std::uint8_t>(i % 24),
                       .minute = static_cast<std::uint8_t>(i * 7 % 60),
                       .second = static_cast<std::uint8_t>(i * 13 % 60),
                       .periodMinutes = static_cast<std::uint8_t>(i % 5),
                       .periodSeconds = static_cast<std::uint8_t>(i * 11 % 60),
                       .rawLoad = static_cast<std::uint16_t>(900 + i * 37 % 3000),
                       .inputs = static_cast<std::uint8_t>(i * 29),
                       .flags = static_cast<std::uint8_t>(i % 3 ? 0x40 | (i % 4 ? 0x04 : 0x10)
                                                                : 0x01 | (i % 5 ? 0 : 0x20))});
    }
    return key.image();
}

bool Save(QWidget &window, const QDir &folder, const QString &name)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    QTest::qWait(200);
    const QString path = folder.filePath(name);
    const bool saved = window.grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

// Opens a dialog of the program's own and takes its picture before cancelling it.
bool SaveDialog(const std::function<void()> &open, const QDir &folder, const QString &name)
{
    bool saved = false;
    QTimer::singleShot(500, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        QTest::qWait(300);
        const QString path = folder.filePath(name);
#ifdef Q_OS_WIN
        // Windows' own dialog is no widget of ours: the picture is of the screen it is on.
        saved = dialog->screen()->grabWindow(0).save(path);
#else
        saved = dialog->grab().save(path);
#endif
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
        dialog->close();
    });
    open();
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    // The application object as start-up makes it: its name and Qt's Russian texts.
    OstrevikApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: ostrevik-screenshots OUTPUT_FOLDER [KEY.512]\n");
        return 2;
    }
    QDir folder(args[1]);
    folder.mkpath(QStringLiteral("."));
    const QString key = args.size() > 2
                            ? args[2]
                            : WriteImageFile(folder, QStringLiteral("crafted.512"), SampleKey());

    ProgramFixture windows;
    FakeMessageService &messages = windows.messages;
    FakeFileDialogService &dialogs = windows.dialogs;
    OstrevikProgram &program = windows.program;
    TForm_Main &main = program.Form_Main;
    TForm_Key &keyWindow = program.Form_Key;
    TForm_Report &reportWindow = program.Form_Report;
    TForm_SInfo &calibration = program.Form_SInfo;
    ServiceLifeWindow &life = program.lifeWindow;

    bool ok = Save(main, folder, QStringLiteral("main-empty.png"));
    dialogs.openAnswers.push_back(key);
    main.Button_LFile->click();
    for (const auto &m : messages.messages)
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
    main.TrackBar_Sel->setFocus();
    ok = Save(main, folder, QStringLiteral("main-loaded.png")) && ok;
    // Twice the size, for a close look at the grid lines and the track bar.
    ok = main.grab().scaled(main.size() * 2).save(folder.filePath(u"main-loaded-2x.png"_qs)) && ok;

    // The thumb on the last block must stay inside the window.
    QTest::keyClick(main.TrackBar_Sel, Qt::Key_End);
    ok = Save(main, folder, QStringLiteral("main-last-block.png")) && ok;
    QTest::keyClick(main.TrackBar_Sel, Qt::Key_Home);

    // The rows and the winch-2 column beyond the grid's area, reached with the keyboard.
    main.StringGrid_D->setFocus();
    main.StringGrid_D->setCurrentCell(27, 2);
    ok = Save(main, folder, QStringLiteral("main-scrolled.png")) && ok;
    main.StringGrid_D->setCurrentCell(0, 0);

    PlaceWindow(calibration, main, WindowPlace::Below);
    calibration.showCalibration(main.keyImage());
    ok = Save(calibration, folder, QStringLiteral("calibration.png")) && ok;
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    ok = screen.save(folder.filePath(QStringLiteral("screen.png"))) && ok;
    calibration.hide();

    PlaceWindow(keyWindow, main, WindowPlace::Below);
    ok = Save(keyWindow, folder, QStringLiteral("key.png")) && ok;
    keyWindow.hide();
    PlaceWindow(reportWindow, main, WindowPlace::Below);
    reportWindow.CSpinEdit_End->setValue(main.LastBlockIndex());
    ok = Save(reportWindow, folder, QStringLiteral("report.png")) && ok;
    reportWindow.hide();
    // Report 2 of every block as PDF, saved through the window as a user saves it; the
    // script makes pictures of its pages.
    const QString pdf = folder.filePath(QStringLiteral("report2.pdf"));
    reportWindow.CSpinEdit_Begin->setValue(0);
    dialogs.saveAnswers.push_back(pdf);
    reportWindow.Button_Go2->click();
    const bool saved = QFile::exists(pdf);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(pdf));
    ok = saved && ok;

    // A5 for the crane, M5 for winch 1, the classes T5 and L1 for winch 2, entered in the
    // window as it opens for the key.
    life.showCurrentKey();
    Child<QComboBox>(life, "craneDesign", "group")->setCurrentIndex(5);
    Child<QComboBox>(life, "winch1Design", "group")->setCurrentIndex(5);
    Child<QComboBox>(life, "winch2Design", "group")->setCurrentIndex(9);
    Child<QComboBox>(life, "winch2Design", "useClass")->setCurrentIndex(5);
    ok = Save(life, folder, QStringLiteral("life.png")) && ok;
    life.hide();
    // The charts beside the main window, as the context menu opens them.
    ChartWindow &charts = program.chartWindow;
    program.chartsAction->trigger();
    ok = Save(charts, folder, QStringLiteral("charts-spectrum.png")) && ok;
    charts.tabs->setCurrentWidget(charts.recordView);
    ok = Save(charts, folder, QStringLiteral("charts-records.png")) && ok;
    // Zoomed in around the middle, with a record's hint; then that record chosen.
    ChartWidget &records = *charts.recordView;
    for (int i = 0; i < 8; ++i)
        records.chart().zoom(QRectF(records.rect()), records.font(), records.width() / 2.0, 0.8);
    records.update();
    ok = Save(charts, folder, QStringLiteral("charts-records-zoomed.png")) && ok;
    charts.ceilingButton->click();
    ok = Save(charts, folder, QStringLiteral("charts-records-ceiling.png")) && ok;
    const int middle = static_cast<int>(charts.recordChart().series().points.size() / 2);
    if (middle > 0 && charts.recordChart().series().points[middle].decoded()) {
        const QPoint at =
            charts.recordChart()
                .pointOf(QRectF(records.rect()), QFontMetricsF(records.font()), middle)
                .toPoint();
        QTest::mouseClick(&records, Qt::LeftButton, {}, at);
        ok = Save(main, folder, QStringLiteral("main-chosen-on-chart.png")) && ok;
    }
    charts.hide();

    const auto error = QtMessageService::createBox(
        ApplicationName(), ErrorText(ostrevik::FloatingPointError::divisionByZero()),
        MessageService::Icon::Stop);
    ok = Save(*error, folder, QStringLiteral("error.png")) && ok;
    error->hide();
    const auto message = QtMessageService::createBox(
        ApplicationName(),
        QString::fromUtf8(ostrevik::kNotAKeyMessage.data(),
                          static_cast<qsizetype>(ostrevik::kNotAKeyMessage.size())),
        MessageService::Icon::None);
    ok = Save(*message, folder, QStringLiteral("message.png")) && ok;
    message->hide();

    QtFileDialogService fileDialogs;
    ok = SaveDialog(
             [&] {
                 fileDialogs.openFile({u"Образ Key (*.512)"_qs, u"512"_qs, {}});
             },
             folder, QStringLiteral("open-dialog.png")) &&
         ok;
    ok = SaveDialog(
             [&] {
                 fileDialogs.saveFile({u"Документ (*.rtf)"_qs, u"rtf"_qs, u"Отчет N"_qs});
             },
             folder, QStringLiteral("save-dialog.png")) &&
         ok;
    return ok ? 0 : 1;
}
