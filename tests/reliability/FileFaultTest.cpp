// Files that cannot be read or written, met through the real windows with the dialogs
// answered by doubles: opening a folder, an unreadable file, a named pipe nobody writes to,
// a file that vanishes after the dialog; saving the image and a report into a read-only
// folder, onto a full file system or a full device, over a pipe or a folder; and names with
// Cyrillic letters and spaces. Every failure shows its message, the image in the program
// stays, and nothing already on disk is lost or cut.
#include "FakeFileDialogService.h"
#include "FakeMessageService.h"
#include "FakePrintDialogService.h"
#include "ImageBuilder.h"
#include "ImageFiles.h"
#include "ProgramFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using ostrevik::KeyImage;

namespace
{

KeyImage ImageWithBlocks(int blockCount, std::uint8_t limiter)
{
    return ostrevik::testing::ImageBuilder{}
        .blockCount(static_cast<std::uint16_t>(blockCount))
        .u8(7, limiter)
        .calibration(1, {1000, 3000, 0, 500, 0, 1000, 0, 2, 0})
        .calibration(2, {1000, 3000, 0, 500, 0, 1000, 0, 2, 0})
        .image();
}

QByteArray Bytes(const KeyImage &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.bytes().data()),
                      static_cast<qsizetype>(image.bytes().size()));
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

mode_t FileKind(const QString &path)
{
    struct stat s {
    };
    return ::stat(QFile::encodeName(path).constData(), &s) == 0 ? (s.st_mode & S_IFMT) : 0;
}

bool Root()
{
    return ::geteuid() == 0;
}

// The dialogs, with a hook that runs once the open dialog has answered.
class FileFaultDialogs : public FakeFileDialogService
{
public:
    std::optional<QString> openFile(const FileDialogRequest &request) override
    {
        std::optional<QString> answer = FakeFileDialogService::openFile(request);
        if (answer && afterOpenAnswer)
            afterOpenAnswer(*answer);
        return answer;
    }
    std::function<void(const QString &)> afterOpenAnswer;
};

// A small file system of its own mounted over a folder, in the test's private mount
// namespace, so that a crashed test leaves no mount behind.
class ScratchFileSystem
{
public:
    // Whether mounting works here: root with the right to mount, in a namespace of its own.
    static bool available()
    {
        static const bool ok = ::unshare(CLONE_NEWNS) == 0 &&
                               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return ok;
    }
    explicit ScratchFileSystem(const QString &folder) : m_folder(QFile::encodeName(folder))
    {
        m_mounted = ::mount("ostrevik-test", m_folder.constData(), "tmpfs", 0, "size=256k") == 0;
    }
    ~ScratchFileSystem()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    ScratchFileSystem(const ScratchFileSystem &) = delete;
    ScratchFileSystem &operator=(const ScratchFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    bool makeReadOnly()
    {
        return ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                       "size=256k") == 0;
    }
    // Takes every free block with a file of its own.
    void fill()
    {
        QFile filler(QString::fromLocal8Bit(m_folder + "/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// The main, key and report windows as start-up creates them, a key loaded.
struct Windows {
    FakeMessageService messages;
    FileFaultDialogs dialogs;
    FakePrintDialogService printDialogs;
    ScratchArchive archive;
    OstrevikProgram program{{messages, dialogs, printDialogs}};
    TForm_Main &main = program.Form_Main;
    TForm_Key &key = program.Form_Key;
    TForm_Report &report = program.Form_Report;
    QTemporaryDir folder;
    const KeyImage loaded = ImageWithBlocks(3, 0x31);

    Windows()
    {
        dialogs.openAnswers.push_back(WriteImageFile(QDir(folder.path()), u"loaded.512"_s, loaded));
        main.Button_LFile->click();
    }
    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }
    void open(const QString &path)
    {
        dialogs.openAnswers.push_back(path);
        main.Button_LFile->click();
    }
    // Saves the image from the key window or report 1 from the report window.
    void save(bool image, const QString &target)
    {
        dialogs.saveAnswers.push_back(target);
        (image ? key.Button_Fl : report.Button_Go1)->click();
    }
    QStringList files(const QString &in) const
    {
        return QDir(in).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }
};

} // namespace

class FileFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!ScratchFileSystem::available())
            qInfo("mounting is not permitted here: the read-only and full file system rows "
                  "use folder permissions where they can, or are skipped");
    }

    void refusedOpenKeepsTheLoadedImage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << u"folder"_s;
        QTest::newRow("no read permission") << u"unreadable"_s;
        QTest::newRow("named pipe nobody writes to") << u"pipe"_s;
        QTest::newRow("opens but cannot be read") << u"read error"_s;
        QTest::newRow("vanishes after the dialog") << u"vanishes"_s;
    }
    void refusedOpenKeepsTheLoadedImage()
    {
        QFETCH(QString, kind);
        Windows w;
        QVERIFY(w.messages.messages.empty());
        const QByteArray other = Bytes(ImageWithBlocks(7, 0x32));
        QString path = w.path(u"other.512"_s);
        QVERIFY(WriteFile(path, other));
        if (kind == u"folder"_s) {
            path = w.path(u"folder.512"_s);
            QVERIFY(QDir().mkdir(path));
        } else if (kind == u"unreadable"_s) {
            if (Root())
                QSKIP("root reads a file whatever its permissions say; the pipe and the read "
                      "error rows make the read fail instead");
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        } else if (kind == u"pipe"_s) {
            path = w.path(u"pipe.512"_s);
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"read error"_s) {
            // A regular file that opens, whose first byte is an address nothing is mapped at.
            path = u"/proc/self/mem"_s;
            if (!QFile::exists(path))
                QSKIP("no /proc/self/mem here");
        } else if (kind == u"vanishes"_s) {
            w.dialogs.afterOpenAnswer = [](const QString &answer) { QFile::remove(answer); };
        }
        // Should the read wait for a writer of the pipe after all, one comes within two
        // seconds, so that the test fails instead of hanging.
        std::atomic<bool> returned = false;
        std::thread writer([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!returned && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (kind == u"pipe"_s) {
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        });
        QElapsedTimer clock;
        clock.start();
        w.open(path);
        returned = true;
        writer.join();

        QVERIFY(clock.elapsed() < 1000);
        QCOMPARE(w.messages.messages.size(), std::size_t{1});
        QCOMPARE(w.messages.messages[0].caption, u"Ostrevik"_s);
        QCOMPARE(w.messages.messages[0].text, u"Файл не удается открыть !"_s);
        QCOMPARE(w.messages.messages[0].icon, MessageService::Icon::None);
        QVERIFY(w.main.keyImage() == w.loaded);
        QCOMPARE(w.main.summaryCell(2, 1), u"0003"_s);
        if (kind == u"unreadable"_s)
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        if (kind != u"vanishes"_s && kind != u"read error"_s && QFileInfo(path).isFile())
            QCOMPARE(FileBytes(path), other);
    }

    void cyrillicNamesWithSpacesOpenAndSave()
    {
        Windows w;
        const QString folder = w.path(u"Ключи кранов 2026"_s);
        QVERIFY(QDir().mkdir(folder));
        const KeyImage other = ImageWithBlocks(7, 0x32);
        const QString name = u"Ключ крана №5 от 22.12.512"_s;
        w.open(WriteImageFile(QDir(folder), name, other));
        QVERIFY(w.messages.messages.empty());
        QVERIFY(w.main.keyImage() == other);
        QCOMPARE(w.main.summaryCell(2, 1), u"0007"_s);

        const QString image = QDir(folder).filePath(u"Копия ключа №5.512"_s);
        const QString report = QDir(folder).filePath(u"Отчет по крану №5.rtf"_s);
        w.save(true, image);
        w.save(false, report);
        QVERIFY(w.messages.messages.empty());
        QCOMPARE(FileBytes(image), Bytes(other));
        QVERIFY(FileBytes(report).startsWith("{\\rtf1"));
    }

    void failedSaveKeepsWhatTheDiskHolds_data()
    {
        QTest::addColumn<bool>("image");
        QTest::addColumn<QString>("kind");
        const char *kinds[][2] = {
            {"read-only folder", "read-only"},
            {"over a file in a read-only folder", "read-only existing"},
            {"over a file on a full file system", "full existing"},
            {"full device", "full device"},
            {"named pipe of that name", "pipe"},
            {"folder of that name", "folder"},
        };
        for (const bool image : {true, false}) {
            for (const auto &kind : kinds)
                QTest::addRow("%s, %s", image ? "image" : "report", kind[0])
                    << image << QString::fromLatin1(kind[1]);
        }
    }
    void failedSaveKeepsWhatTheDiskHolds()
    {
        QFETCH(bool, image);
        QFETCH(QString, kind);
        Windows w;
        const QString folder = w.path(u"target"_s);
        QVERIFY(QDir().mkdir(folder));
        QString target = QDir(folder).filePath(image ? u"key.512"_s : u"report.rtf"_s);
        const QByteArray existing(3000, 'e');
        std::unique_ptr<ScratchFileSystem> scratch;
        bool permissionsChanged = false;

        if (kind.startsWith(u"read-only"_s) || kind == u"full existing"_s) {
            if (ScratchFileSystem::available()) {
                scratch = std::make_unique<ScratchFileSystem>(folder);
                QVERIFY(scratch->mounted());
            } else if (kind == u"full existing"_s) {
                QSKIP("mounting a small file system is not permitted here; the full device "
                      "row stands for a full disk");
            } else if (Root()) {
                QSKIP("root writes a folder whatever its permissions say and mounting a "
                      "read-only file system is not permitted here");
            }
            if (kind != u"read-only"_s)
                QVERIFY(WriteFile(target, existing));
            if (kind == u"full existing"_s) {
                scratch->fill();
            } else if (scratch) {
                QVERIFY(scratch->makeReadOnly());
            } else {
                // A writable file in a folder that is not is saved in place, as a plain save
                // does: the existing file is read-only too.
                if (kind != u"read-only"_s)
                    QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
                QVERIFY(
                    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
                permissionsChanged = true;
            }
        } else if (kind == u"full device"_s) {
            // As root the device is a copy of /dev/full in the test's folder: were it
            // replaced, nothing of the machine's would be lost.
            target = u"/dev/full"_s;
            if (Root()) {
                target = QDir(folder).filePath(u"full"_s);
                QCOMPARE(
                    ::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0666, makedev(1, 7)),
                    0);
            }
            if (FileKind(target) != S_IFCHR)
                QSKIP("no /dev/full here");
        } else if (kind == u"pipe"_s) {
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        } else if (kind == u"folder"_s) {
            QVERIFY(QDir().mkdir(target));
        }
        const QStringList before = w.files(folder);
        const mode_t kindBefore = FileKind(target);

        w.save(image, target);

        QCOMPARE(w.messages.messages.size(), std::size_t{1});
        const FakeMessageService::Message &shown = w.messages.messages[0];
        QCOMPARE(shown.caption, u"Ostrevik"_s);
        if (image) {
            QCOMPARE(shown.text, u"Не удается создать файл !"_s);
            QCOMPARE(shown.icon, MessageService::Icon::None);
        } else {
            QCOMPARE(shown.text, u"Cannot create file "_s + target + u'.');
            QCOMPARE(shown.icon, MessageService::Icon::Stop);
        }
        QCOMPARE(w.files(folder), before);
        QCOMPARE(FileKind(target), kindBefore);
        if (kindBefore == S_IFREG)
            QCOMPARE(FileBytes(target), existing);
        QVERIFY(w.main.keyImage() == w.loaded);
        if (permissionsChanged)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
    }
};

QTEST_MAIN(FileFaultTest)
#include "FileFaultTest.moc"
