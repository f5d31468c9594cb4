// Files dragged from a file manager onto the main window, delivered the way the window system
// delivers them: to the window, which finds the control under the pointer and the widget that
// takes drops.
#include "Images.h"
#include "MainWindowFixture.h"

#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QUrl>
#include <QWindow>

#include <functional>

namespace
{

// Where in the window the pointer lets go.
using Place = std::function<QPoint(const TForm_Main &)>;

// The drag events are sent to the window itself, so the point is given in the window's coordinates
// and not in the control's own.
QPoint Middle(const TForm_Main &window, const QWidget &control)
{
    return control.mapTo(&window, control.rect().center());
}

// What a drag and its drop got from the window.
struct DropOutcome {
    // A refusal leaves the two flags false; the actions are the ones the events hold after the
    // window has answered, not the ones proposed to it.
    bool entered = false;
    Qt::DropAction enterAction = Qt::IgnoreAction;
    bool dropped = false;
    Qt::DropAction dropAction = Qt::IgnoreAction;
};

// Copying has to be among the offered actions for a key file to be taken: the row that offers
// moving alone is refused.
const Qt::DropActions kEveryAction = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// Drags the data in to `at` and lets go there, the keys held that make a file manager propose
// to move or link. The drop follows even a refused drag, as a careless source may send it:
// nothing may come of it.
DropOutcome DragAndDrop(TForm_Main &window, QPoint at, const QMimeData &data,
                        Qt::DropActions offered = kEveryAction,
                        Qt::KeyboardModifiers held = Qt::NoModifier)
{
    // A widget gets its window handle when it is shown, so each test calls Shown() first.
    // sendEvent returns after the event has been handled, so the data may live on the caller's
    // stack.
    QWindow *handle = window.windowHandle();
    DropOutcome outcome;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, held);
    QCoreApplication::sendEvent(handle, &enter);
    outcome.entered = enter.isAccepted();
    outcome.enterAction = enter.dropAction();
    QDropEvent drop(at, offered, &data, Qt::LeftButton, held);
    QCoreApplication::sendEvent(handle, &drop);
    outcome.dropped = drop.isAccepted();
    outcome.dropAction = drop.dropAction();
    return outcome;
}

// False when the file cannot be opened or is written short. The file is closed on return, so its
// bytes are on disk before a test hands out the path.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Copies the bytes, so the result outlives a temporary image such as the one made from
// KeyWithBlocks(7).
QByteArray Bytes(const ostrevik::KeyImage &image)
{
    return {reinterpret_cast<const char *>(image.bytes().data()),
            static_cast<qsizetype>(image.bytes().size())};
}

// Shown on the screen, so that the window system has a window to deliver to.
bool Shown(MainWindowFixture &f)
{
    // Returns false when the window does not come up in time, so callers wrap it in QVERIFY.
    f.main->show();
    return QTest::qWaitForWindowExposed(f.main);
}

// Each place is a function because the rows are built before their window exists. The gap is a
// fixed point: the summary grid covers x from 2 to 317 and the block grid starts at 322, so x =
// 320 hits neither and the drop lands on the bare window.
const std::pair<const char *, Place> kPlaces[] = {
    {"the summary grid", [](const TForm_Main &w) { return Middle(w, *w.StringGrid_D); }},
    {"the block grid", [](const TForm_Main &w) { return Middle(w, *w.StringGrid_O); }},
    {"the track bar", [](const TForm_Main &w) { return Middle(w, *w.TrackBar_Sel); }},
    {"\"Файл\"", [](const TForm_Main &w) { return Middle(w, *w.Button_LFile); }},
    {"the navigation label", [](const TForm_Main &w) { return Middle(w, *w.StaticText_SelT); }},
    {"the gap between the grids", [](const TForm_Main &) { return QPoint(320, 100); }},
};

} // namespace

// Every row runs in a fresh fixture with its own folder and windows, so nothing loaded by one row
// can be seen by the next.
class FileDropTest : public QObject
{
    Q_OBJECT
private slots:
    void keyFileDroppedAnywhereOpens_data();
    void keyFileDroppedAnywhereOpens();
    void otherDragsAreRefusedAndChangeNothing_data();
    void otherDragsAreRefusedAndChangeNothing();
    void refusedKeyFileGivesItsMessageAfterTheDrop_data();
    void refusedKeyFileGivesItsMessageAfterTheDrop();
};

// Names repeat every two rows and held keys every three, so the six places meet all six pairs of
// name and keys once. Row 4, for example, drops names[0] on the navigation label with keys[1],
// Shift.
void FileDropTest::keyFileDroppedAnywhereOpens_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Qt::KeyboardModifiers>("held");
    QTest::addColumn<Place>("place");
    const char *const names[] = {"key.512", "Ключ крана № 7.512"};
    const std::pair<const char *, Qt::KeyboardModifiers> keys[] = {
        {"", Qt::NoModifier},
        {", Shift held to move", Qt::ShiftModifier},
        {", Ctrl+Shift held to link", Qt::ControlModifier | Qt::ShiftModifier}};
    for (std::size_t i = 0; i < std::size(kPlaces); ++i) {
        const QString name = QString::fromUtf8(names[i % std::size(names)]);
        const auto &[keysName, held] = keys[i % std::size(keys)];
        QTest::addRow("%s over %s%s", qPrintable(name), kPlaces[i].first, keysName)
            << name << held << kPlaces[i].second;
    }
}

// Follows a dropped key from the accepted drag to the decoded block. The expected texts are
// decoded straight from the image, without the window.
void FileDropTest::keyFileDroppedAnywhereOpens()
{
    QFETCH(QString, name);
    QFETCH(Qt::KeyboardModifiers, held);
    QFETCH(Place, place);
    MainWindowFixture f;
    QVERIFY(Shown(f));
    const ostrevik::KeyImage key = KeyWithBlocks(25);
    const QString path = WriteImageFile(QDir(f.folder.path()), name, key);
    QVERIFY(!path.isEmpty());
    QSignalSpy opened(f.main, &TForm_Main::fileOpened);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const DropOutcome outcome = DragAndDrop(*f.main, place(*f.main), data, kEveryAction, held);
    QVERIFY(outcome.entered);
    QVERIFY(outcome.dropped);
    // Copied, never moved: a file manager may delete what it was told was moved.
    QCOMPARE(outcome.enterAction, Qt::CopyAction);
    QCOMPARE(outcome.dropAction, Qt::CopyAction);

    // The file is opened from the event loop after the drop has returned, so the signal is waited
    // for. The checks below rely on that wait.
    QTRY_COMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(1).toString(), path);
    QVERIFY(f.current.image() == key);
    QVERIFY(f.messages.messages.empty());
    // A dropped path is opened directly, without asking the file dialog.
    QVERIFY(f.dialogs.openRequests.empty());
    QVERIFY(f.main->Button_Rp->isEnabled());
    QCOMPARE(f.shownBlock(), MainWindowFixture::expectedBlock(key, 0));
}

void FileDropTest::otherDragsAreRefusedAndChangeNothing_data()
{
    // Each file holds a good key: only the window's refusal keeps it from loading.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<Place>("place");
    const Qt::DropActions any = kEveryAction;
    struct Row {
        const char *name;
        QStringList files;
        QList<QUrl> urls;
        QString text;
        Qt::DropActions offered;
    };
    // A relative name stands for a file of the test's folder; "keys.512/" is a folder.
    const Row rows[] = {
        {"another file", {u"notes.txt"_qs}, {}, {}, any},
        {"a name ending in 512 without the dot", {u"key512"_qs}, {}, {}, any},
        {"a .512 name inside the name", {u"key.512.bak"_qs}, {}, {}, any},
        {"a folder named like a key", {u"keys.512/"_qs}, {}, {}, any},
        {"a key file after another file", {u"notes.txt"_qs, u"key.512"_qs}, {}, {}, any},
        {"a key file that may only be moved", {u"key.512"_qs}, {}, {}, Qt::MoveAction},
        {"a key file's address on a server", {}, {QUrl(u"http://127.0.0.1/key.512"_qs)}, {}, any},
        {"the text of a key file's path", {}, {}, u"key.512"_qs, any},
    };
    // Eight rows share six places, so rows 6 and 7 start again at the summary grid and the block
    // grid.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row &row = rows[i];
        const auto &[placeName, place] = kPlaces[i % std::size(kPlaces)];
        QTest::addRow("%s over %s", row.name, placeName)
            << row.files << row.urls << row.text << row.offered << place;
    }
}

// Loads a key and moves the thumb before the drag, so that a reset view would show as well as a
// replaced image.
void FileDropTest::otherDragsAreRefusedAndChangeNothing()
{
    QFETCH(QStringList, files);
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    QFETCH(Qt::DropActions, offered);
    QFETCH(Place, place);
    MainWindowFixture f;
    QVERIFY(Shown(f));
    const ostrevik::KeyImage shown = KeyWithBlocks(40);
    f.load(shown);
    f.main->TrackBar_Sel->setPosition(12);
    const QStringList block = f.shownBlock();

    const QDir folder(f.folder.path());
    // Seven blocks against the forty on show: if any of these files were loaded, the image
    // comparison at the end would fail.
    const QByteArray other = Bytes(KeyWithBlocks(7));
    QVERIFY(folder.mkdir(QStringLiteral("keys.512")));
    QVERIFY(WriteFile(folder.filePath(QStringLiteral("keys.512/inside.512")), other));
    for (QString file : files) {
        // A file manager drags a folder by its name, without the closing slash.
        if (file.endsWith(u'/'))
            file.chop(1);
        else
            QVERIFY(WriteFile(folder.filePath(file), other));
        urls << QUrl::fromLocalFile(folder.filePath(file));
    }
    QMimeData data;
    // Formats are set just when the row has something for them, so the text row carries no list of
    // addresses at all.
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(folder.filePath(text));
    // Created after f.load(), whose own opening must not be counted.
    QSignalSpy opened(f.main, &TForm_Main::fileOpened);

    const DropOutcome outcome = DragAndDrop(*f.main, place(*f.main), data, offered);
    QVERIFY(!outcome.entered);
    QVERIFY(!outcome.dropped);
    // An accepted file is opened later from the event loop. Without these passes the checks below
    // would run before a wrongly accepted file had a chance to load; the second pass takes up what
    // the first one posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    QCOMPARE(opened.count(), 0);
    QVERIFY(f.messages.messages.empty());
    QVERIFY(f.current.image() == shown);
    QCOMPARE(f.main->TrackBar_Sel->position(), 12);
    QCOMPARE(f.shownBlock(), block);
}

// A null array means that no file is written, while the 65536 bytes of 0x11 make a file that opens
// but fails the check of its content.
void FileDropTest::refusedKeyFileGivesItsMessageAfterTheDrop_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("gone before the drop") << QByteArray() << u"Файл не удается открыть !"_qs;
    QTest::newRow("not a key image") << QByteArray(65536, '\x11') << u"Файл не верный !"_qs;
}

// The window accepts both drops by the name, which ends in .512, and finds out about the content
// when it opens the file. The key loaded before has to survive that.
void FileDropTest::refusedKeyFileGivesItsMessageAfterTheDrop()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    MainWindowFixture f;
    QVERIFY(Shown(f));
    const ostrevik::KeyImage shown = KeyWithBlocks(30);
    f.load(shown);
    const QString path = QDir(f.folder.path()).filePath(QStringLiteral("dropped.512"));
    if (!content.isNull())
        QVERIFY(WriteFile(path, content));
    QSignalSpy opened(f.main, &TForm_Main::fileOpened);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const DropOutcome outcome = DragAndDrop(*f.main, Middle(*f.main, *f.main->StringGrid_D), data);
    // The file manager is free again before any box comes up.
    QVERIFY(outcome.dropped);
    // No event loop has run since the drop, so a message here would mean that the box came up
    // inside the drop's own handling.
    QVERIFY(f.messages.messages.empty());

    QTRY_COMPARE(f.messages.messages.size(), std::size_t{1});
    QCOMPARE(f.messages.messages[0].caption, QStringLiteral("Ostrevik"));
    QCOMPARE(f.messages.messages[0].text, message);
    QCOMPARE(opened.count(), 0);
    QVERIFY(f.current.image() == shown);
    QVERIFY(f.main->Button_Rp->isEnabled());
}

QTEST_MAIN(FileDropTest)
#include "FileDropTest.moc"
