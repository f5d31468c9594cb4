// Every text of every window whole: each label, button, group box title, grid header and
// date or number field fits the room its widget gives it, in each font of the interface font chain
// the system has.
#include "ImageBuilder.h"
#include "ImageFiles.h"
#include "ProgramFixture.h"
#include "TestPaths.h"

#include "FleetModel.h"
#include "FleetWindow.h"
#include "InterfaceFont.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;
using ostrevik::testing::ImageBuilder;

namespace
{

// The texts a widget shows with the room it gives them, and which do not fit.
class Walk
{
public:
    explicit Walk(const QString &window) : m_window(window) {}

    void label(const QLabel &label)
    {
        const QString text = label.text();
        if (text.isEmpty() || !label.isVisibleTo(label.window()) ||
            label.textFormat() == Qt::RichText)
            return;
        const QFontMetrics metrics(label.font());
        const QRect room = label.contentsRect().marginsRemoved(
            QMargins(label.margin(), label.margin(), label.margin(), label.margin()));
        // A line needs its ascent and descent; the leading below the last line is no text.
        QSize needed(0, 0);
        if (label.wordWrap()) {
            needed = metrics
                         .boundingRect(QRect(room.topLeft(), QSize(room.width(), 100000)),
                                       Qt::TextShowMnemonic | Qt::TextWordWrap, text)
                         .size();
            needed.rheight() -= std::max(0, metrics.leading());
        } else {
            for (const QString &line : text.split(u'\n')) {
                needed.setWidth(std::max(needed.width(),
                                         metrics.horizontalAdvance(QString(line).remove(u'&'))));
                needed.rheight() += needed.height() == 0 ? metrics.height() : metrics.lineSpacing();
            }
        }
        check(label, text, needed.width() <= room.width() && needed.height() <= room.height(),
              needed, room.size());
    }
    void button(const QPushButton &button)
    {
        const QString text = button.text();
        if (text.isEmpty() || !button.isVisibleTo(button.window()))
            return;
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = text;
        const QRect room =
            button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
        const QSize needed = QFontMetrics(button.font()).size(Qt::TextShowMnemonic, text);
        check(button, text, needed.width() <= room.width() && needed.height() <= room.height(),
              needed, room.size());
    }
    void group(const QGroupBox &box)
    {
        const QString text = box.title();
        if (text.isEmpty() || !box.isVisibleTo(box.window()))
            return;
        QStyleOptionGroupBox option;
        option.initFrom(&box);
        option.text = text;
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.textAlignment = box.alignment();
        const QSize needed = QFontMetrics(box.font()).size(Qt::TextShowMnemonic, text);
        // The style gives the title at most the box's width, less its frame on either side.
        const int frame = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box);
        const int room = box.width() - 2 * frame;
        check(box, text, needed.width() <= room, needed, QSize(room, needed.height()));
    }
    // A date or number field: the text it shows within its edit, less the edit's own margin
    // of two pixels either side.
    void field(const QAbstractSpinBox &box)
    {
        const QLineEdit *edit = box.findChild<QLineEdit *>();
        if (edit == nullptr || edit->text().isEmpty() || !box.isVisibleTo(box.window()))
            return;
        const QFontMetrics metrics(edit->font());
        const QSize needed(metrics.horizontalAdvance(edit->text()) + 4, metrics.height());
        const QSize room = edit->contentsRect().size();
        check(box, edit->text(), needed.width() <= room.width() && needed.height() <= room.height(),
              needed, room);
    }
    void header(const QHeaderView &header)
    {
        if (!header.isVisibleTo(header.window()) || header.model() == nullptr)
            return;
        const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
        const QFontMetrics metrics(header.font());
        for (int section = 0; section < header.count(); ++section) {
            if (header.isSectionHidden(section))
                continue;
            const QString text =
                header.model()->headerData(section, header.orientation()).toString();
            if (text.isEmpty())
                continue;
            const int needed = metrics.horizontalAdvance(text) + 2 * margin;
            // A section that runs past the grid's visible width is cut there.
            const int visible =
                (header.orientation() == Qt::Horizontal ? header.width() : header.height()) -
                header.sectionViewportPosition(section);
            const int room = header.orientation() == Qt::Horizontal
                                 ? std::min(header.sectionSize(section), visible)
                                 : header.width();
            check(header, text, needed <= room, QSize(needed, 0), QSize(room, 0));
        }
    }

    QStringList cut;

private:
    void check(const QWidget &widget, const QString &text, bool fits, QSize needed, QSize room)
    {
        if (!fits)
            cut << u"%1: %2 \"%3\" needs %4×%5, has %6×%7"_s
                       .arg(m_window, widget.objectName(), text)
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(room.width())
                       .arg(room.height());
    }
    QString m_window;
};

// The widgets of this window; a window opened from it is measured when it is shown itself.
template <typename Widget> QList<Widget *> OwnWidgets(QWidget &window)
{
    QList<Widget *> own;
    for (Widget *w : window.findChildren<Widget *>()) {
        if (w->window() == &window)
            own << w;
    }
    return own;
}

QStringList CutTexts(QWidget &window)
{
    Walk walk(window.objectName().isEmpty() ? window.windowTitle() : window.objectName());
    for (const QLabel *w : OwnWidgets<QLabel>(window))
        walk.label(*w);
    for (const QPushButton *w : OwnWidgets<QPushButton>(window))
        walk.button(*w);
    for (const QGroupBox *w : OwnWidgets<QGroupBox>(window))
        walk.group(*w);
    for (const QHeaderView *w : OwnWidgets<QHeaderView>(window))
        walk.header(*w);
    for (const QAbstractSpinBox *w : OwnWidgets<QAbstractSpinBox>(window))
        walk.field(*w);
    return walk.cut;
}

ostrevik::KeyImage Key()
{
    ImageBuilder b;
    b.u16(7, 17).u16(9, 2104).hoursMinutes(51, 9386, 59).blockCount(30);
    b.cycles(1, {9386, 4000, 300, 20, 1}).cycles(2, {65535, 0, 7, 0, 1});
    for (int i = 0; i < 30; ++i)
        b.record(i, {.day = 28,
                     .month = 12,
                     .hour = 23,
                     .minute = 59,
                     .second = 59,
                     .rawLoad = static_cast<std::uint16_t>(1000 + 100 * i)});
    return b.image();
}

} // namespace

class WindowTextFitTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyTextIsWhole_data();
    void everyTextIsWhole();
    void windowsOfTheSystemFontAreWhole();

private:
    void measureWindows(const std::optional<QFont> &font, QStringList &cut);

    QTemporaryDir m_folder;
    int m_runs = 0;
};

void WindowTextFitTest::initTestCase()
{
    UseTestPaths(m_folder);
    qputenv("OSTREVIK_ARCHIVE", (u"sqlite:"_s + m_folder.filePath(u"archive.sqlite"_s)).toUtf8());
}

void WindowTextFitTest::everyTextIsWhole_data()
{
    QTest::addColumn<QFont>("font");
    int available = 0;
    for (const QFont &font : InterfaceFontChain()) {
        if (!QFontDatabase::hasFamily(font.family()))
            continue;
        ++available;
        QTest::newRow(qPrintable(font.family())) << font;
    }
    if (available == 0)
        QSKIP("none of the interface fonts is installed here");
}

void WindowTextFitTest::everyTextIsWhole()
{
    QFETCH(QFont, font);
    QCOMPARE(QFontInfo(font).family(), font.family());
    QStringList cut;
    measureWindows(font, cut);
    QVERIFY2(cut.isEmpty(), qPrintable(u"\n"_s + cut.join(u'\n')));
}

// The archive and chart windows follow the application's font, the system's own: whole in it
// too.
void WindowTextFitTest::windowsOfTheSystemFontAreWhole()
{
    QStringList cut;
    measureWindows(std::nullopt, cut);
    QVERIFY2(cut.isEmpty(), qPrintable(u"\n"_s + cut.join(u'\n')));
}

// Every window with a key loaded, in `font`; without one each in the font it takes itself,
// and then only the windows that take the application's.
void WindowTextFitTest::measureWindows(const std::optional<QFont> &font, QStringList &cut)
{
    ProgramFixture f;
    OstrevikProgram &program = f.program;
    const QString file = WriteImageFile(QDir(m_folder.path()), u"key%1.512"_s.arg(++m_runs), Key());
    f.dialogs.openAnswers.push_back(file);
    program.Form_Main.Button_LFile->click();
    QVERIFY(f.messages.messages.empty());
    // What the archive's thread tells of the key (the day it came in, the crane's design) is in
    // the windows before they are measured, not arriving between a layout and its measure.
    QTRY_COMPARE(program.recorder.pending(), 0);
    QCoreApplication::processEvents();
    program.Form_SInfo.showCalibration(program.currentKey.image());
    // The charts are drawn from the key when the window opens.
    program.chartWindow.open();

    std::vector<QWidget *> windows{&program.chartWindow};
    if (font)
        windows.insert(windows.begin(),
                       {&program.Form_Main, &program.Form_Key, &program.Form_Report,
                        &program.Form_SInfo, &program.lifeWindow});
    for (QWidget *window : windows) {
        if (font)
            window->setFont(*font);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The layouts settle on the new font, those inside a scrolling window's content too.
        QCoreApplication::sendPostedEvents();
        for (QLayout *layout : window->findChildren<QLayout *>())
            layout->activate();
        cut << CutTexts(*window);
        window->hide();
    }
    // The archive window with the crane and the readout the open kept, as the user opens it.
    ArchiveWindow &archive = program.archiveWindow;
    if (font)
        archive.setFont(*font);
    archive.showArchive();
    QVERIFY(QTest::qWaitForWindowExposed(&archive));
    QTRY_VERIFY(
        archive.findChild<QTableView *>(QStringLiteral("cranesGrid"))->model()->rowCount() >= 1);
    cut << CutTexts(archive);
    // "Ресурс парка" beside it, in the archive window's font, with that crane's row.
    archive.findChild<QAction *>(QStringLiteral("fleetAction"))->trigger();
    // It comes up once the archive's thread has its rows.
    QTRY_VERIFY(program.fleetWindow.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&program.fleetWindow));
    QCOMPARE(program.fleetWindow.model().rowCount(), 1);
    QCoreApplication::sendPostedEvents();
    program.fleetWindow.layout()->activate();
    cut << CutTexts(program.fleetWindow);
    program.fleetWindow.hide();
    archive.hide();
}

QTEST_MAIN(WindowTextFitTest)
#include "WindowTextFitTest.moc"
