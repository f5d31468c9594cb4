#pragma once

#include "ImageBuilder.h"

#include "BlockRangeReport.h"
#include "CraneAssessment.h"
#include "ReportDocument.h"

#include "DecodedBlock.h"
#include "RingOrder.h"
#include "WinchScale.h"

#include <chrono>

namespace reportsample
{

using ostrevik::testing::ImageBuilder;
using ostrevik::testing::Record;
using namespace ostrevik;

// Twelve blocks and summary values chosen so that every row of the summary grid differs
// from its neighbours and from the other winch. Calibration: winch 1 keeps the builder's
// (raw 1000 is 0 %, 20 counts a percent), winch 2 has its own nominal capacity and reeving
// ratio (raw 1000 is 0 %, 40 counts a percent).
inline ImageBuilder sampleImage()
{
    ImageBuilder b;
    b.u8(7, 0x39)
        .u8(8, 0x30) // limiter 12345
        .u16(9, 2105)
        .u8(3, 5)
        .u8(4, 14)
        .u8(5, 8)
        .u8(6, 30)
        .blockCount(12)
        .hoursMinutes(51, 1234, 5)
        .hoursMinutes(54, 1000, 30)
        .cycles(1, {64, 0, 0, 0, 0})
        .cycles(2, {0, 0, 0, 8, 0})
        .loadTime(1, 1, 200, 0)
        .loadTime(2, 4, 10, 30)
        .calibration(2, {.tTwo = 5000, .gNom = 2000, .krPlspst = 4});
    for (int i = 0; i < 12; ++i) {
        Record r;
        r.day = 21;
        r.month = 5;
        r.hour = 8;
        r.minute = static_cast<std::uint8_t>(i);
        r.second = 30;
        r.periodMinutes = 1;
        r.periodSeconds = 42;
        r.rawLoad = static_cast<std::uint16_t>(1000 + 20 * (70 + i)); // 70 % + i
        r.inputs = 0x12;
        r.flags = 0x08; // lock occurred, winch 1
        b.record(i, r);
    }
    // Block 4: winch 2, sensor fault, control occurred, relay 2 protecting, 150 %.
    b.record(4, {.day = 22,
                 .month = 6,
                 .hour = 23,
                 .minute = 59,
                 .second = 58,
                 .periodHours = 2,
                 .periodMinutes = 3,
                 .periodSeconds = 4,
                 .rawLoad = 1000 + 40 * 150,
                 .inputs = 0xA5,
                 .flags = 0x40 | 0x20 | 0x10 | 0x04});
    return b;
}

inline constexpr std::chrono::year_month_day kReportDate{
    std::chrono::year{2003}, std::chrono::month{5}, std::chrono::day{14}};

// The assessment of a key that report 3 is made from, for the design on the day.
inline ostrevik::CraneAssessment assessed(const ostrevik::KeyImage &image,
                                          const ostrevik::DesignClassification &design,
                                          const std::chrono::year_month_day &readout)
{
    ostrevik::CraneLifeInputs inputs = ostrevik::KeyLifeInputs(image);
    inputs.design = design;
    inputs.readout = readout;
    return ostrevik::AssessCrane(inputs);
}

// Report 2 of blocks `begin` to `end` of a key, each block decoded as the browser shows it.
inline ReportDocument blockRangeReport(const ostrevik::KeyImage &image, int begin, int end,
                                       const ReportTexts &texts = {})
{
    const ostrevik::KeyImage records = ostrevik::UnrollRing(image);
    const ostrevik::WinchScales scales = ostrevik::DeriveWinchScales(image);
    ReportDocument document;
    WriteBlockRangeReport(document, texts, kReportDate, begin, end, [&](int index) {
        return ostrevik::DecodeBlock(records, scales, index).texts;
    });
    return document;
}

} // namespace reportsample
