/*
 * Declares the command that prints a key's summary table.
 */
#pragma once

#include "DumpCommand.h"

namespace ostrevik::dump
{

DumpCommand SummaryCommand();

} // namespace ostrevik::dump
