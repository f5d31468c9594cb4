// Whatever bytes a file holds and whatever the user types into the report window, the load
// flow and both reports must neither crash nor read out of bounds, and a report file must
// stay well-formed RTF with exactly its own paragraphs: read, check, derive, summary,
// classification, ring order, every block the count allows, the calibration rows, report 1,
// the service-life assessment with report 3 for a design the date picks, report 2 over the
// range given, and their RTF.
//
// Input: name length (16 bits), signature length (16 bits), first and last block of
// report 2 (signed 16 bits each), report date (year signed 16 bits, month, day), the name
// text, the signature text, then the file's bytes.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "RtfStructure.h"

#include "BlockRangeReport.h"
#include "DecodedBlock.h"
#include "FloatingPointError.h"
#include "LongTermReport.h"
#include "RingOrder.h"
#include "RtfWriter.h"
#include "ServiceLife.h"
#include "ServiceLifeReport.h"
#include "SummaryTable.h"
#include "WinchCalibration.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using namespace ostrevik;

namespace
{

constexpr std::size_t kReportHeadLines = 7;
constexpr std::size_t kReportTailLines = 4;
constexpr std::size_t kLongTermBodyLines = 30;
constexpr std::size_t kBlockTableLines = 3;

void CheckReportFile(const ReportDocument &document)
{
    const RtfStructure rtf = ScanRtf(RtfWriter::toRtf(document));
    FUZZ_CHECK(rtf.asciiOnly);
    FUZZ_CHECK(rtf.groupsBalanced);
    FUZZ_CHECK(static_cast<std::size_t>(rtf.paragraphMarks) + 1 == document.lines().size());
    FUZZ_CHECK(rtf.boldOn == 1);
}

// Whether the blocks of a winch can be decoded: the calibration alone decides, the
// record's own bytes never do.
bool Decodable(const KeyImage &image, const WinchScales &scales, int winch)
{
    try {
        return SensorScale(image, scales[winch - 1], winch) != 0.0f &&
               scales[winch - 1].PercentUnit != 0.0f;
    } catch (const FloatingPointError &) {
        return false;
    }
}

// Every kind of design, the open top classes and out-of-range values included.
DesignChoice FuzzChoice(unsigned pick)
{
    switch (pick % 4) {
    case 0:
        return {};
    case 1:
        return DesignChoice::ofGroup(static_cast<int>(pick / 4 % 10));
    case 2:
        return DesignChoice::ofClasses(static_cast<int>(pick / 4 % 11),
                                       static_cast<int>(pick / 44 % 6));
    default:
        return DesignChoice::ofValue(pick / 4 * 2654435761u);
    }
}

// A share exists exactly where the design does; then the mark follows it, and either a
// month, the horizon or a reason ends the forecast.
void CheckFigure(const LifeFigure &f, bool designed)
{
    FUZZ_CHECK(f.usedTenths >= 0);
    FUZZ_CHECK(f.shareTenths.has_value() == designed);
    FUZZ_CHECK(f.remainingTenths.has_value() == designed);
    if (!designed) {
        FUZZ_CHECK(!f.noForecast.empty());
        return;
    }
    FUZZ_CHECK(*f.shareTenths >= 0 && *f.remainingTenths >= 0);
    FUZZ_CHECK((f.mark == LifeMark::Exhausted) == (*f.shareTenths >= 1000));
    FUZZ_CHECK((f.mark == LifeMark::Warning) == (*f.shareTenths >= 900 && *f.shareTenths < 1000));
    FUZZ_CHECK(int(f.exhaustion.has_value()) + int(f.beyondCentury) + int(!f.noForecast.empty()) ==
               1);
    FUZZ_CHECK(f.rateTenths.has_value() == f.noForecast.empty());
}

int WinchOf(const KeyImage &records, int index)
{
    return (records.byteAt(kHeaderSize + kRecordSize * static_cast<std::size_t>(index) + 11) &
            kWinch2)
               ? 2
               : 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(std::span(data, size));
    const std::uint16_t nameLength = input.u16();
    const std::uint16_t signatureLength = input.u16();
    const int begin = input.i16();
    const int end = input.i16();
    const int year = input.i16();
    const unsigned month = input.byte();
    const unsigned day = input.byte();
    ReportTexts texts;
    texts.name = input.text(nameLength);
    texts.signature = input.text(signatureLength);
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                           std::chrono::day{day}};

    // A rejected file is decoded too: the windows go on reading the image live after it.
    const KeyImage image = ImageFromBytes(input.rest());
    (void)CheckImage(image);
    const WinchScales scales = DeriveWinchScales(image);
    const SummaryTable table = BuildSummaryTable(image, ",");
    const KeyImage records = UnrollRing(image);
    const auto blockTexts = [&](int index) { return DecodeBlock(records, scales, index).texts; };
    const bool decodable[] = {Decodable(image, scales, 1), Decodable(image, scales, 2)};
    // The first block of a winch that cannot be decoded must fail; every later one fails the
    // same way, after reading the same two fields, and throwing costs the fuzzer dear.
    bool failureSeen[] = {false, false};
    for (int i = 0; i <= LastBlockIndex(image); ++i) {
        const int winch = WinchOf(records, i);
        if (decodable[winch - 1]) {
            for (const std::string &text : blockTexts(i))
                FUZZ_CHECK(!text.empty());
        } else if (!failureSeen[winch - 1]) {
            failureSeen[winch - 1] = true;
            bool failed = false;
            try {
                blockTexts(i);
            } catch (const FloatingPointError &) {
                failed = true;
            }
            FUZZ_CHECK(failed);
        }
    }
    for (const CalibrationRow &row : CalibrationTable(image))
        FUZZ_CHECK(!row.winch1.empty() && !row.winch2.empty());

    ReportDocument document;
    WriteLongTermReport(document, texts, date, table, image);
    FUZZ_CHECK(document.lines().size() == kReportHeadLines + kLongTermBodyLines + kReportTailLines);
    CheckReportFile(document);

    const DesignClassification design{
        FuzzChoice(day * 7u + month),
        {FuzzChoice(month * 13u + day), FuzzChoice(static_cast<unsigned>(year))}};
    const ServiceLifeAssessment life = AssessServiceLife(image, date, design);
    CheckFigure(life.crane.figure, DesignValue(design.crane, DesignSubject::Crane).has_value());
    for (std::size_t w = 0; w < 2; ++w)
        CheckFigure(life.mechanism[w],
                    DesignValue(design.mechanism[w], DesignSubject::Mechanism).has_value());
    WriteServiceLifeReport(document, texts, date, {image, design, "x", life, ","});
    CheckReportFile(document);

    if (!BlockRangeAccepted(begin, end, table[2].winch1))
        return 0;
    FUZZ_CHECK(begin >= 0 && begin < end && end <= LastBlockIndex(image));
    // The report stops at the first block it cannot decode, with the lines before it kept.
    int stop = begin;
    while (stop <= end && decodable[WinchOf(records, stop) - 1])
        ++stop;
    try {
        WriteBlockRangeReport(document, texts, date, begin, end, blockTexts);
    } catch (const FloatingPointError &) {
        FUZZ_CHECK(stop <= end);
        FUZZ_CHECK(document.lines().size() ==
                   kReportHeadLines + kBlockTableLines + static_cast<std::size_t>(stop - begin));
        return 0;
    }
    FUZZ_CHECK(stop > end);
    FUZZ_CHECK(document.lines().size() == kReportHeadLines + kReportTailLines + kBlockTableLines +
                                              static_cast<std::size_t>(end - begin + 1));
    CheckReportFile(document);
    return 0;
}
