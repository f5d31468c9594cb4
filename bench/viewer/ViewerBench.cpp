// The viewer's own work on the user's clock: opening a full-ring key up to the filled
// grids, and starting up to the main window on the screen. Runs on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise.
#include "ImageBuilder.h"
#include "ImageFiles.h"
#include "PeakMemory.h"
#include "ProgramFixture.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{

using Clock = std::chrono::steady_clock;

// A full ring that starts in the middle of the record area, every record of winch 1 or 2.
ostrevik::KeyImage FullRingKey()
{
    ostrevik::testing::ImageBuilder key;
    key.blockCount(ostrevik::kMaxRecords).ringStart(ostrevik::kHeaderSize + 12 * 2000);
    key.cycles(1, {4123, 2210, 987, 312, 17}).cycles(2, {1502, 811, 240, 66, 3});
    key.loadTime(1, 1, 1021, 17).loadTime(2, 4, 12, 55).hoursMinutes(51, 4321, 17);
    for (int i = 0; i < ostrevik::kMaxRecords; ++i)
        key.record(i, {.day = static_cast<std::uint8_t>(1 + i % 28),
                       .rawLoad = static_cast<std::uint16_t>(1100 + i % 900),
                       .flags = static_cast<std::uint8_t>(i % 2 ? 0x40 : 0x01)});
    return key.image();
}

// How long the process has lived, loading of the libraries included, where the system
// tells it (in its clock ticks of 10 ms); negative where it does not.
double ProcessAgeMilliseconds()
{
    std::ifstream stat("/proc/self/stat");
    std::ifstream uptime("/proc/uptime");
    std::string text;
    double upSeconds = 0.0;
    if (!std::getline(stat, text) || !(uptime >> upSeconds))
        return -1.0;
    // Field 22, counted after the parenthesised command name, is the start in ticks.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    constexpr double kTicksPerSecond = 100.0;
    return (upSeconds - std::stod(field) / kTicksPerSecond) * 1000.0;
}

// The program's windows as start-up creates them, the main window shown.
struct Windows : ProgramFixture {
    TForm_Main &main = program.Form_Main;

    Windows()
    {
        program.show();
        while (!main.windowHandle()->isExposed())
            QCoreApplication::processEvents();
    }
};

void BM_OpenFullRingKey(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = WriteImageFile(QDir(folder.path()), u"ring.512"_qs, FullRingKey());
    Windows windows;
    for (auto _ : state) {
        windows.dialogs.openAnswers.push_back(path);
        windows.main.Button_LFileClick();
        benchmark::DoNotOptimize(windows.main.blockCell(0));
        // The archive keeps the key on its own thread while the user looks at it: the next
        // open comes once it has, as a user's would, not into a queue of thousands. Only the
        // archive's answers are taken in between; the window is not painted, as it never was
        // when the open alone was measured.
        state.PauseTiming();
        while (windows.program.recorder.pending() > 0) {
            QThread::yieldCurrentThread();
            QCoreApplication::sendPostedEvents(&windows.program.recorder);
        }
        state.ResumeTiming();
    }
    if (!windows.messages.messages.empty() || windows.main.LastBlockIndex() != 5451)
        state.SkipWithError("the key did not load");
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_OpenFullRingKey)->Unit(benchmark::kMillisecond);

void BM_StartUpToMainWindowShown(benchmark::State &state)
{
    for (auto _ : state) {
        auto windows = std::make_unique<Windows>();
        benchmark::DoNotOptimize(windows.get());
        state.PauseTiming();
        windows.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_StartUpToMainWindowShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const Clock::time_point started = Clock::now();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first start-up of the process pays for the platform, fonts and style: that is
    // the one the user waits for.
    {
        const Windows first;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        benchmark::AddCustomContext("cold_startup_ms", std::to_string(ms));
        benchmark::AddCustomContext("process_age_at_shown_ms",
                                    std::to_string(ProcessAgeMilliseconds()));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak resident memory: %.1f MB\n", PeakMegabytes());
    return 0;
}
