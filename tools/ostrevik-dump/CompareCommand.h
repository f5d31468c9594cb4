/*
 * Declares the factory for the comparison's entry in the command table.
 */
#pragma once

#include "DumpCommand.h"

namespace ostrevik::dump
{

DumpCommand CompareCommand();

} // namespace ostrevik::dump
