// The program's open dialog in a folder of 10,000 keys, as a service laptop collects them:
// from the call until the folder is listed and drawn, the longest time the GUI thread gave
// nothing to its events (a window that stalls this long does not repaint or take a key).
#include "QtFileDialogService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{

constexpr int kKeys = 10000;
// After the folder is listed: the icons and types of the rows shown are asked for then.
constexpr int kSettleMs = 500;

// Keys as the program saves them: the whole 64 KiB, each with a name of its own. The files
// are sparse after their first page, so that the folder costs little disk.
const QTemporaryDir &KeyFolder()
{
    static const QTemporaryDir folder = [] {
        QTemporaryDir made;
        QFile sample(QStringLiteral(OSTREVIK_FULL_RING_SAMPLE));
        if (!sample.open(QIODevice::ReadOnly))
            qFatal("no sample key");
        const QByteArray head = sample.read(4096);
        for (int i = 0; i < kKeys; ++i) {
            QFile key(
                made.filePath(QStringLiteral("КБ-403 %1.512").arg(i, 5, 10, QLatin1Char('0'))));
            if (!key.open(QIODevice::WriteOnly) || key.write(head) != head.size() ||
                !key.resize(65536))
                qFatal("cannot write the keys");
        }
        return made;
    }();
    return folder;
}

void BM_OpenDialogInFolderOfKeys(benchmark::State &state)
{
    const QTemporaryDir &folder = KeyFolder();
    double worstStall = 0;
    double listed = 0;
    for (auto _ : state) {
        QtFileDialogService dialogs;
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        qint64 listedAt = 0;
        // The dialog runs its own loop: it is found and closed from there.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *model = dialog ? dialog->findChild<QFileSystemModel *>() : nullptr;
            if (!model)
                qFatal("no file dialog");
            QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog, [&, dialog] {
                if (listedAt != 0)
                    return;
                listedAt = clock.nsecsElapsed();
                QTimer::singleShot(kSettleMs, dialog, &QDialog::reject);
            });
        });
        clock.start();
        beat.start();
        dialogs.openFile({QStringLiteral("Образ Key (*.512)"), QStringLiteral("512"),
                          folder.filePath(QStringLiteral("КБ-403 00000.512"))});
        beat.stop();
        worstStall = std::max(worstStall, longest / 1e6);
        listed = std::max(listed, listedAt / 1e6);
    }
    state.counters["worst_stall_ms"] = worstStall;
    state.counters["listed_ms"] = listed;
}
BENCHMARK(BM_OpenDialogInFolderOfKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
