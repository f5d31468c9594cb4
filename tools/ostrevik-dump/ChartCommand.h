#pragma once

#include "DumpCommand.h"

namespace ostrevik::dump
{

// The load spectrum or the record history of a key as a PNG or PDF picture, drawn as the
// chart window draws it.
DumpCommand ChartCommand();

} // namespace ostrevik::dump
