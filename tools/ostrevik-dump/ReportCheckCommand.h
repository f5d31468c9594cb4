#pragma once

#include "DumpCommand.h"

namespace ostrevik::dump
{

// Checks a saved report against the key it names: report 1, 2 or 3 is made again from the
// key and what the report's metadata says it was made of, and compared line by line with the
// RTF's paragraphs or the PDF's text (where poppler is: Linux), the user's name, signature
// and date left out; elsewhere of a PDF, and of report 3 whose earlier readout is not at
// hand, only the key is checked.
DumpCommand ReportCheckCommand();

} // namespace ostrevik::dump
