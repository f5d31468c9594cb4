// ostrevik-soak: the real windows, offscreen, with the boxes and dialogs answered in
// place: open a key, show every block, make both reports, save the image; the sample keys
// in turn, as many rounds as asked, in one process. Resident memory is taken once every key
// has been used twice, and after the last round; a growth beyond the allowance fails the run,
// as does any message box or a wrong file. Not after the first round: the second use of the
// key with a full ring grows the C library's heap once (it keeps what was freed for later),
// and only from there on is the resident memory flat.
// Usage: ostrevik-soak [--rounds N] [--allowance-kib K] KEY.512...
#include "ProgramFixture.h"

#include "WholeNumberSpinBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

using namespace Qt::StringLiterals;

namespace
{

// A field of /proc/self/status in KiB, such as "VmRSS"; 0 where there is none.
long StatusKib(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return 0;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Soak : ProgramFixture {
    TForm_Main &main = program.Form_Main;
    TForm_Key &key = program.Form_Key;
    TForm_Report &report = program.Form_Report;
    QTemporaryDir output;

    // One round on one key; a text saying what went wrong, empty when all went well.
    QString round(const QString &keyPath)
    {
        const QString image = QDir(output.path()).filePath(u"key.512"_s);
        const QString report1 = QDir(output.path()).filePath(u"report1.rtf"_s);
        const QString report2 = QDir(output.path()).filePath(u"report2.rtf"_s);
        dialogs.openAnswers.push_back(keyPath);
        main.Button_LFile->click();
        for (int i = 0; i <= main.LastBlockIndex(); ++i)
            main.TrackBar_Sel->setPosition(i);
        const QString lastShown = main.blockCell(0);
        dialogs.saveAnswers.push_back(report1);
        report.Button_Go1->click();
        report.CSpinEdit_Begin->setValue(0);
        report.CSpinEdit_End->setValue(main.LastBlockIndex());
        dialogs.saveAnswers.push_back(report2);
        report.Button_Go2->click();
        dialogs.saveAnswers.push_back(image);
        key.Button_Fl->click();
        // The event loop's turn between the user's clicks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();

        QString failure;
        if (!messages.messages.empty())
            failure = u"a message box: "_s + messages.messages.front().text;
        else if (lastShown !=
                 u"%1"_s.arg(static_cast<int>(main.LastBlockIndex()), 4, 10, QChar(u'0')))
            failure = u"the browser did not reach the last block of "_s + keyPath;
        else if (FileBytes(image) != FileBytes(keyPath))
            failure = u"the saved image differs from "_s + keyPath;
        else if (!FileBytes(report1).startsWith("{\\rtf1") ||
                 FileBytes(report2).count("\\par\r\n") != main.LastBlockIndex() + 1 + 13)
            failure = u"a report file is not what the key gives"_s;
        // The doubles keep what they were asked; the program keeps nothing of it.
        messages.messages.clear();
        dialogs.openRequests.clear();
        dialogs.saveRequests.clear();
        return failure;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int rounds = 1000;
    long allowanceKib = 512;
    QStringList keys;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--rounds"_s && i + 1 < arguments.size())
            rounds = arguments[++i].toInt();
        else if (arguments[i] == u"--allowance-kib"_s && i + 1 < arguments.size())
            allowanceKib = arguments[++i].toLong();
        else
            keys << arguments[i];
    }
    const int settling = 2 * static_cast<int>(keys.size());
    if (keys.isEmpty() || rounds <= settling) {
        std::fputs("usage: ostrevik-soak [--rounds N] [--allowance-kib K] KEY.512...\n"
                   "N must exceed twice the number of keys.\n",
                   stderr);
        return 2;
    }

    Soak soak;
    const long atStart = StatusKib("VmRSS");
    QElapsedTimer clock;
    clock.start();
    long settled = 0;
    for (int r = 0; r < rounds; ++r) {
        const QString failure = soak.round(keys[r % keys.size()]);
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "round %d: %s\n", r + 1, qPrintable(failure));
            return 1;
        }
        if (r + 1 == settling)
            settled = StatusKib("VmRSS");
    }
    const long atEnd = StatusKib("VmRSS");
    const long growth = atEnd - settled;
    std::printf("rounds %d over %d keys in %.1f s\n", rounds, static_cast<int>(keys.size()),
                static_cast<double>(clock.elapsed()) / 1000.0);
    std::printf("VmRSS at start %ld KiB, after round %d %ld KiB, at the end %ld KiB\n", atStart,
                settling, settled, atEnd);
    std::printf("growth after round %d: %ld KiB (allowance %ld KiB); VmHWM %ld KiB\n", settling,
                growth, allowanceKib, StatusKib("VmHWM"));
    return growth > allowanceKib ? 1 : 0;
}
