#pragma once

#include "CommandArguments.h"
#include "DesignClassification.h"
#include "DumpCommand.h"

#include <chrono>
#include <string>

namespace ostrevik::dump
{

// The service-life assessment of a key for the design given on the command line.
DumpCommand LifeCommand();

// The design the options of "life" give: --crane-group and the others of each design,
// --crane-capacity, --prior and --f1, --made and --kind; a usage error for a bad one.
DesignClassification DesignOfOptions(const CommandArguments &args);

// The day --as-of names, YYYY-MM-DD; a usage error for any other text.
std::chrono::year_month_day AsOfDate(const std::string &text);

} // namespace ostrevik::dump
