// Every window opens whole on the screen it is opened on and usable there, as the user opens
// it, on the screen the test runs on: the test is run once for each screen of a service
// laptop and of a desktop at 200 % (the CMake list of screens).
#include "ImageBuilder.h"
#include "ImageFiles.h"
#include "ProgramFixture.h"

#include "Chart.h"
#include "ChartWidget.h"
#include "FleetWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using ostrevik::testing::ImageBuilder;

namespace
{

ostrevik::KeyImage Key()
{
    ImageBuilder b;
    b.u16(7, 17).u16(9, 2104).hoursMinutes(51, 9386, 59).blockCount(30);
    b.cycles(1, {9386, 4000, 300, 20, 1}).cycles(2, {65535, 0, 7, 0, 1});
    for (int i = 0; i < 30; ++i)
        b.record(i,
                 {.day = 28, .month = 12, .rawLoad = static_cast<std::uint16_t>(1000 + 100 * i)});
    return b.image();
}

// How each window is opened, as the user opens it, and which window that is.
struct Opening {
    const char *name;
    std::function<void(OstrevikProgram &)> open;
    std::function<QWidget *(OstrevikProgram &)> window;
};

const Opening kWindows[] = {
    {"Дешифратор", [](OstrevikProgram &) {},
     [](OstrevikProgram &p) -> QWidget * { return &p.Form_Main; }},
    {"Считывание ключа", [](OstrevikProgram &p) { p.Form_Main.Button_Key->click(); },
     [](OstrevikProgram &p) -> QWidget * { return &p.Form_Key; }},
    {"Отчеты", [](OstrevikProgram &p) { p.Form_Main.Button_Rp->click(); },
     [](OstrevikProgram &p) -> QWidget * { return &p.Form_Report; }},
    {"Данные юстировки", [](OstrevikProgram &p) { p.Form_Main.N1->trigger(); },
     [](OstrevikProgram &p) -> QWidget * { return &p.Form_SInfo; }},
    {"Ресурс", [](OstrevikProgram &p) { p.lifeAction->trigger(); },
     [](OstrevikProgram &p) -> QWidget * { return &p.lifeWindow; }},
    {"Графики", [](OstrevikProgram &p) { p.chartsAction->trigger(); },
     [](OstrevikProgram &p) -> QWidget * { return &p.chartWindow; }},
    {"Архив ключей", [](OstrevikProgram &p) { p.archiveAction->trigger(); },
     [](OstrevikProgram &p) -> QWidget * { return &p.archiveWindow; }},
    {"Ресурс парка",
     [](OstrevikProgram &p) {
         p.archiveAction->trigger();
         QTRY_VERIFY(p.archiveWindow.findChild<QTableView *>(QStringLiteral("cranesGrid"))
                         ->model()
                         ->rowCount() >= 1);
         p.archiveWindow.findChild<QAction *>(QStringLiteral("fleetAction"))->trigger();
     },
     [](OstrevikProgram &p) -> QWidget * { return &p.fleetWindow; }},
    {"Журнал архива ключей",
     [](OstrevikProgram &p) {
         p.archiveAction->trigger();
         p.archiveWindow.findChild<QAction *>(QStringLiteral("journalAction"))->trigger();
     },
     [](OstrevikProgram &p) -> QWidget * {
         return p.archiveWindow.findChild<QDialog *>(QStringLiteral("journalWindow"));
     }},
};

// What the window was like once it showed, before a modal one was closed again.
struct Shown {
    bool seen = false;
    QRect frame;
    QSize size;
    QSize minimum;
    QSize fixed;
    QString failure;
};

// The widgets of the window that a layout lays out and that still have room below their
// own minimum: what the window cut.
QStringList Squeezed(const QWidget &window)
{
    QStringList squeezed;
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        if (w->window() != &window || !w->isVisibleTo(&window) || w->parentWidget() == nullptr ||
            w->parentWidget()->layout() == nullptr || w->parentWidget()->layout()->indexOf(w) < 0)
            continue;
        const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        if (w->width() < least.width() || w->height() < least.height())
            squeezed << u"%1 %2×%3 < %4×%5"_s
                            .arg(w->objectName().isEmpty()
                                     ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName())
                            .arg(w->width())
                            .arg(w->height())
                            .arg(least.width())
                            .arg(least.height());
    }
    return squeezed;
}

// The title line of a chart drawn in `size`: the pixels from its left edge as wide as the
// title is, as tall as the title's line.
QImage TitleLine(const Chart &chart, const QFont &font, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        chart.draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return image.copy(0, 0, metrics.horizontalAdvance(chart.title()) + 2 * metrics.height(),
                      metrics.height() * 3 / 2);
}

} // namespace

class WindowPlacementTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyWindowOpensWholeOnTheScreen_data();
    void everyWindowOpensWholeOnTheScreen();
    void chartsAtTheirLeastSizeStayReadable();

private:
    QTemporaryDir m_folder;
    int m_runs = 0;
};

void WindowPlacementTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("OSTREVIK_ARCHIVE", (u"sqlite:"_s + m_folder.filePath(u"archive.sqlite"_s)).toUtf8());
    const QScreen *screen = QGuiApplication::primaryScreen();
    qInfo("screen %dx%d available, pixel ratio %g", screen->availableGeometry().width(),
          screen->availableGeometry().height(), screen->devicePixelRatio());
}

void WindowPlacementTest::everyWindowOpensWholeOnTheScreen_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < std::size(kWindows); ++i)
        QTest::newRow(kWindows[i].name) << static_cast<int>(i);
}

void WindowPlacementTest::everyWindowOpensWholeOnTheScreen()
{
    QFETCH(int, index);
    const Opening &opening = kWindows[index];
    ProgramFixture f;
    OstrevikProgram &program = f.program;
    const QString file = WriteImageFile(QDir(m_folder.path()), u"key%1.512"_s.arg(++m_runs), Key());
    f.dialogs.openAnswers.push_back(file);
    program.start({u"ostrevik"_s});
    QVERIFY(QTest::qWaitForWindowExposed(&program.Form_Main));
    program.Form_Main.Button_LFile->click();
    QVERIFY(f.messages.messages.empty());

    // A modal window is measured from inside its own event loop, then closed.
    Shown shown;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, [&] {
        QWidget *window = opening.window(program);
        if (shown.seen || window == nullptr || !window->isVisible() ||
            !QTest::qWaitForWindowExposed(window, 0))
            return;
        QCoreApplication::sendPostedEvents();
        shown.seen = true;
        shown.frame = window->frameGeometry();
        shown.size = window->size();
        if (window->minimumSize() == window->maximumSize())
            shown.fixed = window->minimumSize();
        shown.minimum = window->minimumSizeHint();
        shown.failure = Squeezed(*window).join(u"; "_s);
        if (QApplication::activeModalWidget() == window)
            window->close();
    });
    watch.start();
    opening.open(program);
    QTRY_VERIFY(shown.seen);
    watch.stop();

    const QRect area = program.Form_Main.screen()->availableGeometry();
    QVERIFY2(area.contains(shown.frame),
             qPrintable(u"frame %1,%2 %3×%4 outside %5×%6"_s.arg(shown.frame.x())
                            .arg(shown.frame.y())
                            .arg(shown.frame.width())
                            .arg(shown.frame.height())
                            .arg(area.width())
                            .arg(area.height())));
    // A window of fixed size keeps the size it was made with; any other has room for all it
    // lays out, scrolling what it cannot show.
    if (shown.fixed.isValid())
        QCOMPARE(shown.size, shown.fixed);
    QVERIFY2(shown.size.width() >= shown.minimum.width() &&
                 shown.size.height() >= shown.minimum.height(),
             qPrintable(u"%1×%2 below its least %3×%4"_s.arg(shown.size.width())
                            .arg(shown.size.height())
                            .arg(shown.minimum.width())
                            .arg(shown.minimum.height())));
    QVERIFY2(shown.failure.isEmpty(), qPrintable(shown.failure));
}

// Made as small as it lets itself be, "Графики" still shows each chart's title apart from its
// legend and its status in at most two lines.
void WindowPlacementTest::chartsAtTheirLeastSizeStayReadable()
{
    ProgramFixture f;
    OstrevikProgram &program = f.program;
    f.dialogs.openAnswers.push_back(
        WriteImageFile(QDir(m_folder.path()), u"key%1.512"_s.arg(++m_runs), Key()));
    program.show();
    program.Form_Main.Button_LFile->click();
    ChartWindow &charts = program.chartWindow;
    program.chartsAction->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&charts));
    charts.resize(charts.minimumSize());
    for (ChartWidget *view : {charts.spectrumView, charts.recordView}) {
        charts.tabs->setCurrentWidget(view);
        QCoreApplication::sendPostedEvents();
        charts.layout()->activate();
        QTRY_COMPARE(charts.size(), charts.minimumSizeHint().expandedTo(charts.minimumSize()));
        const QSize least = view->size();
        // Wide enough that the legend keeps clear of the title: the title's line as it is
        // drawn alone.
        const QSize wide(least.width() * 4, least.height());
        QCOMPARE(TitleLine(view->chart(), view->font(), least),
                 TitleLine(view->chart(), view->font(), wide));
        const QLabel &hint = *charts.hintLabel;
        const int lines = hint.height() / hint.fontMetrics().lineSpacing();
        QVERIFY2(lines <= 2, qPrintable(u"%1 lines: %2"_s.arg(lines).arg(hint.text())));
    }
}

QTEST_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
