#pragma once

#include "DumpCommand.h"

namespace ostrevik::dump
{

// The long-term report of a key, as the report window's first button writes it.
DumpCommand Report1Command();

} // namespace ostrevik::dump
