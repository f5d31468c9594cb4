#pragma once

#include "CraneHistory.h"
#include "KeyImage.h"

namespace ostrevik::samplegen
{

void WriteCalibration(KeyImage &image, int winch, const Calibration &values);

// The key as the recorder leaves it at the reading: the header with the history's
// counters and, when the lifts outnumber the record area, the newest of them in a full
// ring whose RingStart points at the oldest.
KeyImage BuildSampleImage(const CraneHistory &history);

} // namespace ostrevik::samplegen
