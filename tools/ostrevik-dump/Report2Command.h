#pragma once

#include "DumpCommand.h"

namespace ostrevik::dump
{

// The block-range report of a key, as the report window's second button writes it.
DumpCommand Report2Command();

} // namespace ostrevik::dump
