/*
 * Builds the points of the record chart by decoding each browsable block once, from a copy of the
 * image in recording order. A record whose decoding raises FloatingPointError still gets a point,
 * so point i stays block i and the chart shows a gap there.
 */
#include "RecordSeries.h"

#include "DecodedBlock.h"
#include "FloatingPointError.h"
#include "RingOrder.h"

namespace ostrevik
{

RecordSeries BuildRecordSeries(const KeyImage &loaded, const WinchScales &scales)
{
    const KeyImage records = UnrollRing(loaded);
    const int count = BrowsableBlockCount(loaded);
    RecordSeries series;
    series.points.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        RecordPoint point;
        point.index = index;
        // Byte 11 holds the record's flags. They are read outside the try so that the sensor fault
        // and the winch are known even when DecodeBlock throws.
        const std::uint8_t flags =
            records.byteAt(kHeaderSize + kRecordSize * static_cast<std::size_t>(index) + 11);
        point.sensorFault = (flags & kSensorFault) != 0;
        try {
            DecodedBlock block = DecodeBlock(records, scales, index);
            point.loadPercent = block.LoadPercent;
            point.winch = block.WinchNumber;
            point.relayProtect = block.RelayProtect;
            point.dateText = std::move(block.texts[DecodedBlock::Date]);
        } catch (const FloatingPointError &error) {
            point.winch = (flags & kWinch2) ? 2 : 1;
            point.error = error.what();
            ++series.gaps;
        }
        // A gap has no load and so is never an overload, but a faulty sensor's record can count in
        // both totals.
        if (point.overload())
            ++series.overloads;
        if (point.sensorFault)
            ++series.sensorFaults;
        series.points.push_back(std::move(point));
    }
    return series;
}

} // namespace ostrevik
