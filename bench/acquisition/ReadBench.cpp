// How close a full key read comes to the line's own time, and how little of the processor
// the waiting takes. usi-sim paces its side exactly, so the wire time is known.
#include "FakePrintDialogService.h"
#include "ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace
{

// Sets both the simulator's pace and the wire time below, so the two cannot drift apart.
constexpr int kBaud = 115200;
// Both directions of a full read: 517 request bytes, the probe's status byte, 512 pages.
constexpr int kLineBytes = 1 + 5 + 511 + 1 + 512 * 128;

// Stands in for message boxes, which would hold up an unattended run. The count must still be zero
// after the last read.
class CountingMessages : public MessageService
{
public:
    void show(const QString &, const QString &, Icon) override { ++shown; }
    bool ask(const QString &, const QString &) override { return false; }
    int shown = 0;
};

class NoDialogs : public FileDialogService
{
public:
    std::optional<QString> openFile(const FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> chooseFolder(const QString &) override { return std::nullopt; }
};

// The processor time of the calling thread: the window's, without the serial port's worker.
double ThreadCpuSeconds()
{
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

// The pattern i * 7 is cut to a byte, so index 37 holds 259 - 256 = 3. The fixed bytes come after
// the loop, which would otherwise overwrite them.
ostrevik::KeyImage FullKey()
{
    ostrevik::KeyImage key;
    for (std::size_t i = 0; i < key.bytes().size(); ++i)
        key.bytes()[i] = static_cast<std::uint8_t>(i * 7);
    key.bytes()[0] = 0xAA;
    key.bytes()[1] = 0x55;
    key.bytes()[2] = 0x04;
    // Low byte first: 0x15 * 256 + 0x4C = 5376 + 76 = 5452.
    key.bytes()[49] = 0x4C; // BlockCount 5452
    key.bytes()[50] = 0x15;
    return key;
}

void BM_FullKeyRead(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString image = QDir(folder.path()).filePath(QStringLiteral("key.512"));
    const ostrevik::KeyImage key = FullKey();
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the key file");
        return;
    }
    file.write(reinterpret_cast<const char *>(key.bytes().data()),
               static_cast<qint64>(key.bytes().size()));
    // Closing flushes the buffered bytes, so the simulator finds them in the file when it starts.
    file.close();

    QProcess sim;
    sim.start(QStringLiteral(USI_SIM_PATH),
              {QStringLiteral("--image"), image, QStringLiteral("--baud"), QString::number(kBaud)});
    // Output may arrive in pieces, so this waits for a whole line, the device name. It gives up
    // once a wait brings nothing within 5 s or the process ends.
    while (!sim.canReadLine() && sim.waitForReadyRead(5000)) {
    }
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();

    CountingMessages messages;
    NoDialogs dialogs;
    FakePrintDialogService printDialogs;
    const ScratchArchive archive;
    OstrevikProgram program({messages, dialogs, printDialogs, [device](int) { return device; }});
    const TForm_Main &main = program.Form_Main;
    TForm_Key &window = program.Form_Key;
    window.show();

    // Ten bit times a byte, counting the start and stop bits: 66054 * 10 / 115200 is about 5.73 s.
    const double wireSeconds = kLineBytes * 10.0 / kBaud;
    double wall = 0;
    double cpu = 0;
    double windowCpu = 0;
    for (auto _ : state) {
        // std::clock() adds up all threads of this process, ThreadCpuSeconds() covers this one
        // alone. The simulator is a separate process and counts in neither.
        const std::clock_t cpuStart = std::clock();
        const double windowStart = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        window.Button_Ld->click();
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        windowCpu += ThreadCpuSeconds() - windowStart;
        wall += seconds;
        state.SetIterationTime(seconds);
    }
    // Messages are counted over all the reads, while the key compared is the one the last read
    // left.
    if (messages.shown != 0 || !(main.keyImage() == key))
        state.SkipWithError("the read failed");
    const double reads = static_cast<double>(state.iterations());
    state.counters["wire_s"] = wireSeconds;
    // 1.0 means a read as fast as the line itself; 6.0 s a read would give about 1.05.
    state.counters["read_per_wire"] = wall / reads / wireSeconds;
    state.counters["cpu_per_wall"] = cpu / wall;
    state.counters["window_cpu_per_wall"] = windowCpu / wall;
    sim.terminate();
    sim.waitForFinished(5000);
}

} // namespace

// The count is fixed because one read already takes over 5 s of line time.
BENCHMARK(BM_FullKeyRead)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);
