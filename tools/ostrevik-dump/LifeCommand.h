#pragma once

#include "DumpCommand.h"

#include <chrono>
#include <string>

namespace ostrevik::dump
{

// The service-life assessment of a key for the design given on the command line.
DumpCommand LifeCommand();

// The day --as-of names, YYYY-MM-DD; a usage error for any other text.
std::chrono::year_month_day AsOfDate(const std::string &text);

} // namespace ostrevik::dump
