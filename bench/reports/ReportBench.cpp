// Report 2 over a full ring as the user makes it: the block browser of a real main window
// walked through blocks 0 to 5451 and the RTF or PDF file written; and the PDF's pages alone.
#include "ProgramFixture.h"

#include "BlockRangeReport.h"
#include "PdfReportWriter.h"
#include "WholeNumberSpinBox.h"

#include "DecodedBlock.h"
#include "KeyImage.h"
#include "LoadedKey.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <variant>

namespace
{

void BM_BlockRangeReportFullRing(benchmark::State &state, const char *fileName)
{
    ProgramFixture windows;
    FakeMessageService &messages = windows.messages;
    FakeFileDialogService &dialogs = windows.dialogs;
    TForm_Main &main = windows.program.Form_Main;
    TForm_Report &report = windows.program.Form_Report;
    QTemporaryDir folder;
    dialogs.openAnswers.push_back(QStringLiteral(OSTREVIK_FULL_RING_SAMPLE));
    main.Button_LFile->click();
    if (main.LastBlockIndex() != ostrevik::kMaxRecords - 1 || !messages.messages.empty()) {
        state.SkipWithError("the full-ring sample key cannot be loaded");
        return;
    }
    main.show();
    report.CSpinEdit_Begin->setValue(0);
    report.CSpinEdit_End->setValue(main.LastBlockIndex());
    const QString target = QDir(folder.path()).filePath(QString::fromUtf8(fileName));

    for (auto _ : state) {
        // The walk starts from the first block each time, as after a fresh load.
        main.TrackBar_Sel->setPosition(0);
        dialogs.saveAnswers.push_back(target);
        report.Button_Go2->click();
    }
    if (!messages.messages.empty() || !QFile::exists(target))
        state.SkipWithError("the report was not written");
    state.counters["lines"] = static_cast<double>(report.RichEdit_Rprt.lines().size());
}
BENCHMARK_CAPTURE(BM_BlockRangeReportFullRing, rtf, "range.rtf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BlockRangeReportFullRing, pdf, "range.pdf")->Unit(benchmark::kMillisecond);

// The same report's 89 pages laid out, painted and written as PDF into memory.
void BM_BlockRangeReportPdfPages(benchmark::State &state)
{
    const auto loaded = ostrevik::LoadKeyFile(OSTREVIK_FULL_RING_SAMPLE, ",");
    const ostrevik::LoadedKey *key = std::get_if<ostrevik::LoadedKey>(&loaded);
    if (!key) {
        state.SkipWithError("the full-ring sample key cannot be read");
        return;
    }
    ostrevik::ReportDocument document;
    ostrevik::WriteBlockRangeReport(
        document, {}, ostrevik::LocalDate(), 0, ostrevik::kMaxRecords - 1,
        [&](int i) { return ostrevik::DecodeBlock(key->records, key->scales, i).texts; });
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = PdfReportWriter::toPdf(document).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BlockRangeReportPdfPages)->Unit(benchmark::kMillisecond);

} // namespace
