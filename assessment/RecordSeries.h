#pragma once

#include "KeyImage.h"
#include "WinchScale.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrevik
{

// One operational record as the record chart shows it.
struct RecordPoint {
    int index = 0;
    // Empty when the record's load cannot be computed (a zero divisor in its winch's
    // calibration): the chart leaves a gap there and `error` tells why.
    std::optional<std::int32_t> loadPercent;
    int winch = 1;
    bool relayProtect = false;
    // The load sensor reported a fault ("Ошибка" in the block browser): the load it gave,
    // however high, is no measurement.
    bool sensorFault = false;
    std::string dateText;
    std::string error;

    bool decoded() const { return loadPercent.has_value(); }
    // Above the nominal capacity, or the relay of the record's winch in protection.
    bool overload() const { return decoded() && (*loadPercent > 100 || relayProtect); }
};

struct RecordSeries {
    std::vector<RecordPoint> points; // recording order, point i is block i of the browser
    int overloads = 0;
    int gaps = 0;
    int sensorFaults = 0;
};

// Every record the browser can show, decoded once: `loaded` is the image as read from the
// file (a full ring is put into recording order here), `scales` its values from the load.
RecordSeries BuildRecordSeries(const KeyImage &loaded, const WinchScales &scales);

} // namespace ostrevik
