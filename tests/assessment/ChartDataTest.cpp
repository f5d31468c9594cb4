/*
 * Writes small key images in memory and checks what the chart data holds for them: the cycles and
 * minutes of each load band, and the series of load records with their percentages, overloads,
 * sensor faults and gaps. Raw turns a wanted percentage into a stored load; SeriesOf lays the
 * records in a key, derives the winch scales from that key and builds the series with them. The
 * last two tests write ring bytes directly or set only the record count, so the reading order and
 * its limit are checked apart from single records.
 */
#include "BandLoads.h"
#include "DecodedBlock.h"
#include "FloatingPointError.h"
#include "ImageBuilder.h"
#include "RecordSeries.h"

#include <gtest/gtest.h>

using namespace ostrevik;
using ostrevik::testing::Calibration;
using ostrevik::testing::ImageBuilder;
using ostrevik::testing::Record;

namespace
{

// Winch 1 with the default calibration (scale 2, unit 10: a raw load of 1000 + 20 × p is
// p percent); winch 2 as the case gives it.
RecordSeries SeriesOf(const std::vector<Record> &records, const Calibration &winch2 = {})
{
    ImageBuilder b;
    // The series covers as many records as the key counts, up to a limit, so records written
    // beyond this count would be left out of it.
    b.calibration(2, winch2).blockCount(static_cast<std::uint16_t>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i)
        b.record(static_cast<int>(i), records[i]);
    return BuildRecordSeries(b, DeriveWinchScales(b));
}

std::uint16_t Raw(int percent)
{
    // The cast holds for percentages up to 3226, which gives 65520; 3227 would give 65540 and wrap
    // to 4. The largest used here, 1100, gives 23000.
    return static_cast<std::uint16_t>(1000 + 20 * percent);
}

} // namespace

TEST(BandLoads, HoldsEveryBandsCyclesAndMinutesOfBothWinches)
{
    ImageBuilder b;
    b.cycles(1, {100, 50, 20, 10, 2}).cycles(2, {65535, 0, 7, 0, 1});
    b.loadTime(1, 1, 10000, 30).loadTime(1, 5, 0, 75).loadTime(2, 3, 65535, 255);
    const BandLoads spectrum = BuildBandLoads(b);
    // The builder counts winches and bands from 1 and the result counts them from 0, so the load
    // time of winch 1, band 5 comes out at minutes[0][4].
    EXPECT_EQ(spectrum.cycles[0], (BandLoads::Bands{100, 50, 20, 10, 2}));
    EXPECT_EQ(spectrum.cycles[1], (BandLoads::Bands{65535, 0, 7, 0, 1}));
    // A minutes byte above 59 counts as stored; the largest band time does not overflow.
    EXPECT_EQ(spectrum.minutes[0], (BandLoads::Bands{600030, 0, 0, 0, 75}));
    EXPECT_EQ(spectrum.minutes[1], (BandLoads::Bands{0, 0, 65535u * 60 + 255, 0, 0}));
}

// A load of exactly 100 percent is no overload, 101 is. Below that the relay bit decides, and only
// the bit of the winch the record belongs to, so both bits are tried on both winches.
TEST(RecordSeries, OverloadIsALoadAboveNominalOrTheOwnWinchsRelayInProtection)
{
    struct Case {
        const char *name;
        Record record;
        std::int32_t load;
        bool overload;
    };
    const Case cases[] = {
        {"nominal load", {.rawLoad = Raw(100)}, 100, false},
        {"just above nominal", {.rawLoad = Raw(101)}, 101, true},
        {"winch 1 relay protects", {.rawLoad = Raw(20), .flags = kRelay1Protect}, 20, true},
        {"winch 2 relay bit on winch 1", {.rawLoad = Raw(20), .flags = kRelay2Protect}, 20, false},
        {"winch 2 relay protects",
         {.rawLoad = Raw(20), .flags = kWinch2 | kRelay2Protect},
         20,
         true},
        {"winch 1 relay bit on winch 2",
         {.rawLoad = Raw(20), .flags = kWinch2 | kRelay1Protect},
         20,
         false},
        {"eleven times nominal", {.rawLoad = Raw(1100)}, 1100, true},
    };
    for (const Case &c : cases) {
        const RecordSeries series = SeriesOf({c.record});
        // Asserted rather than expected, as the next lines read points[0] and its load.
        ASSERT_EQ(series.points.size(), 1u) << c.name;
        const RecordPoint &p = series.points[0];
        ASSERT_TRUE(p.decoded()) << c.name;
        EXPECT_EQ(*p.loadPercent, c.load) << c.name;
        EXPECT_EQ(p.overload(), c.overload) << c.name;
        EXPECT_EQ(series.overloads, c.overload ? 1 : 0) << c.name;
    }
}

// The fault flag leaves the overload judgement alone: Raw(40) stays no overload with the fault
// set, and Raw(1100) stays one.
TEST(RecordSeries, SensorFaultIsMarkedBesideTheLoadAndItsOverload)
{
    struct Case {
        const char *name;
        Record record;
        bool overload;
        bool sensorFault;
    };
    const Case cases[] = {
        {"a sound sensor", {.rawLoad = Raw(40)}, false, false},
        {"a fault at a working load", {.rawLoad = Raw(40), .flags = kSensorFault}, false, true},
        {"a fault with a wild load", {.rawLoad = Raw(1100), .flags = kSensorFault}, true, true},
        {"a fault on winch 2", {.rawLoad = Raw(60), .flags = kWinch2 | kSensorFault}, false, true},
        {"other flags only",
         {.rawLoad = Raw(60), .flags = kControlOccurred | kLockOccurred},
         false,
         false},
    };
    for (const Case &c : cases) {
        const RecordSeries series = SeriesOf({c.record});
        ASSERT_EQ(series.points.size(), 1u) << c.name;
        EXPECT_EQ(series.points[0].sensorFault, c.sensorFault) << c.name;
        EXPECT_EQ(series.points[0].overload(), c.overload) << c.name;
        EXPECT_EQ(series.sensorFaults, c.sensorFault ? 1 : 0) << c.name;
    }
    // A record that does not decode still tells its sensor's fault.
    const RecordSeries gap =
        SeriesOf({{.rawLoad = 1000, .flags = kWinch2 | kSensorFault}}, {.gNom = 0});
    ASSERT_EQ(gap.points.size(), 1u);
    EXPECT_FALSE(gap.points[0].decoded());
    EXPECT_TRUE(gap.points[0].sensorFault);
}

TEST(RecordSeries, RecordsThatDoNotDecodeAreGapsWithTheirErrorWhileTheOtherWinchDecodes)
{
    // Winch 2 without a nominal capacity: a zero divisor in every winch-2 record.
    const RecordSeries series = SeriesOf(
        {{.rawLoad = Raw(50)},
         {.rawLoad = 1000, .flags = kWinch2},
         {.rawLoad = 2000, .flags = kWinch2 | kRelay2Protect},
         {.day = 21, .month = 5, .hour = 8, .minute = 7, .second = 30, .rawLoad = Raw(120)}},
        {.gNom = 0});
    ASSERT_EQ(series.points.size(), 4u);
    EXPECT_EQ(series.gaps, 2);
    // Only the 120 percent record counts. The third record has its own winch's relay bit set, but
    // without a decoded load it is no overload.
    EXPECT_EQ(series.overloads, 1);
    // Raw 1000 is a load of zero, so dividing it by a capacity of 0 is 0/0, an invalid operation;
    // raw 2000 leaves a load above zero, which makes it a division by zero.
    const std::string invalid = FloatingPointError::invalidOperation().what();
    const std::string byZero = FloatingPointError::divisionByZero().what();
    EXPECT_EQ(series.points[1].error, invalid);
    EXPECT_EQ(series.points[2].error, byZero);
    for (int i : {1, 2}) {
        EXPECT_FALSE(series.points[i].decoded());
        EXPECT_FALSE(series.points[i].overload()) << "a gap has no load to judge";
        EXPECT_EQ(series.points[i].winch, 2);
    }
    EXPECT_EQ(series.points[0].loadPercent, 50);
    EXPECT_EQ(series.points[3].loadPercent, 120);
    EXPECT_EQ(series.points[3].dateText, "21-05 08:07:30");
    for (std::size_t i = 0; i < series.points.size(); ++i)
        EXPECT_EQ(series.points[i].index, static_cast<int>(i));
}

TEST(RecordSeries, FullRingIsInRecordingOrderStartingAtTheRingStart)
{
    // The recorder writes on through the last byte of the key and wraps to the first byte
    // after the header: record k of the recording starts 12 × k ring bytes after the start,
    // and its load is k mod 90 percent.
    constexpr std::size_t kRingBytes = kImageSize - kHeaderSize;
    // The 7 puts the record starts off the 12-byte grid that begins after the header, so reading
    // stored slots without regard to the ring start would give wrong loads.
    constexpr std::size_t kStart = kHeaderSize + kRecordSize * 5000 + 7;
    ImageBuilder b;
    b.blockCount(kMaxRecords).ringStart(static_cast<std::uint16_t>(kStart));
    for (int k = 0; k < kMaxRecords; ++k) {
        const std::uint16_t raw = Raw(k % 90);
        const std::size_t at = kStart - kHeaderSize + kRecordSize * static_cast<std::size_t>(k);
        // The load lies low byte first in bytes 8 and 9 of a record. Each address is wrapped by
        // itself, since a record may run over the end of the ring between two of its bytes.
        b.u8(kHeaderSize + (at + 8) % kRingBytes, static_cast<std::uint8_t>(raw & 0xFF));
        b.u8(kHeaderSize + (at + 9) % kRingBytes, static_cast<std::uint8_t>(raw >> 8));
    }
    const RecordSeries series = BuildRecordSeries(b, DeriveWinchScales(b));
    ASSERT_EQ(series.points.size(), static_cast<std::size_t>(kMaxRecords));
    EXPECT_EQ(series.gaps, 0);
    for (std::size_t k = 0; k < series.points.size(); ++k)
        ASSERT_EQ(series.points[k].loadPercent, static_cast<int>(k % 90)) << k;
}

TEST(RecordSeries, CoversOnlyTheRecordsTheBrowserCanShow)
{
    // 5452 is exactly kMaxRecords; a key that claims 6000 gives 5452 points.
    for (const std::uint16_t count : {0, 1, 5452, 6000}) {
        ImageBuilder b;
        b.blockCount(count);
        EXPECT_EQ(BuildRecordSeries(b, DeriveWinchScales(b)).points.size(),
                  std::min<std::size_t>(count, kMaxRecords))
            << count;
    }
}
