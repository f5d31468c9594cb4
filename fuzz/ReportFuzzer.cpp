// Whatever bytes a file holds and whatever the user types into the report window, a report
// file must stay well-formed RTF with exactly its own paragraphs: report 1, the service-life
// assessment with report 3 for a design the date picks, report 2 over the range given, and
// their RTF.
//
// Input: name length (16 bits), signature length (16 bits), first and last block of
// report 2 (signed 16 bits each), report date (year signed 16 bits, month, day), the name
// text, the signature text, then the file's bytes.
#include "AnyKey.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "RtfStructure.h"
#include "WinchDecoding.h"

#include "BlockRangeReport.h"
#include "CraneAssessment.h"
#include "FloatingPointError.h"
#include "LongTermReport.h"
#include "RtfWriter.h"
#include "ServiceLife.h"
#include "ServiceLifeReport.h"

#include <chrono>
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

// A share needs the design and nothing that refuses a verdict (dates outside the rules, a
// refused or missing capacity); without one the figure says why. With a share the mark
// follows it, and either a month, the horizon or a reason ends the forecast.
void CheckFigure(const LifeFigure &f, bool designed, bool datesSound)
{
    FUZZ_CHECK(f.usedTenths >= 0);
    FUZZ_CHECK(!f.designTenths || designed);
    FUZZ_CHECK(f.remainingTenths.has_value() == f.shareTenths.has_value());
    if (!f.shareTenths) {
        FUZZ_CHECK(!f.noForecast.empty());
        return;
    }
    FUZZ_CHECK(designed && datesSound);
    FUZZ_CHECK(*f.shareTenths >= 0 && *f.remainingTenths >= 0);
    FUZZ_CHECK((f.mark == LifeMark::Exhausted) == (*f.shareTenths >= 1000));
    FUZZ_CHECK((f.mark == LifeMark::Warning) == (*f.shareTenths >= 900 && *f.shareTenths < 1000));
    FUZZ_CHECK(int(f.exhaustion.has_value()) + int(f.beyondCentury) + int(!f.noForecast.empty()) ==
               1);
    FUZZ_CHECK(f.rateTenths.has_value() == f.noForecast.empty());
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
    const LoadedKey key = LoadAnyBytes(input.rest());
    const WinchDecoding decoding(key);

    ReportDocument document;
    WriteLongTermReport(document, texts, date, key.summaryTable, key.image);
    FUZZ_CHECK(document.lines().size() == kReportHeadLines + kLongTermBodyLines + kReportTailLines);
    CheckReportFile(document);

    const DesignClassification design{
        FuzzChoice(day * 7u + month),
        {FuzzChoice(month * 13u + day), FuzzChoice(static_cast<unsigned>(year))}};
    CraneLifeInputs inputs = KeyLifeInputs(key.image);
    inputs.design = design;
    inputs.readout = date;
    const CraneAssessment crane = AssessCrane(inputs);
    const ServiceLifeAssessment &life = crane.assessment;
    const bool datesSound = life.noAssessment.empty();
    CheckFigure(life.crane.figure, DesignValue(design.crane, DesignSubject::Crane).has_value(),
                datesSound);
    for (std::size_t w = 0; w < 2; ++w) {
        const bool designed =
            DesignValue(design.mechanism[w], DesignSubject::Mechanism).has_value();
        CheckFigure(life.mechanism[w], designed, datesSound);
        // A mechanism's share asks nothing but its design and sound dates.
        FUZZ_CHECK(life.mechanism[w].shareTenths.has_value() == (designed && datesSound));
    }
    WriteServiceLifeReport(document, texts, date, {key.image, crane, "x", ",", 0});
    CheckReportFile(document);

    if (!BlockRangeAccepted(begin, end, key.summaryTable[2].winch1))
        return 0;
    FUZZ_CHECK(begin >= 0 && begin < end && end <= key.lastBlockIndex);
    // The report stops at the first block it cannot decode, with the lines before it kept.
    int stop = begin;
    while (stop <= end && decoding.decodable(decoding.winchOf(stop)))
        ++stop;
    try {
        WriteBlockRangeReport(document, texts, date, begin, end,
                              [&](int index) { return decoding.blockTexts(index); });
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
