#pragma once

#include "DumpCommand.h"

namespace ostrevik::dump
{

// The service-life assessment of a key for the design given on the command line.
DumpCommand LifeCommand();

} // namespace ostrevik::dump
