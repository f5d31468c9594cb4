#pragma once

#include "DumpCommand.h"

namespace ostrevik::dump
{

// Checks a saved report against the key it names: an RTF report 1 or 2 is made again from
// the key, with the file's own name, signature and date, and compared line by line; of a
// PDF, and of report 3, only the key is checked.
DumpCommand ReportCheckCommand();

} // namespace ostrevik::dump
