/*
 * Declares the factory that the command table lists when OSTREVIK_DUMP_QT is defined.
 */
#pragma once

#include "DumpCommand.h"

namespace ostrevik::dump
{

DumpCommand ArchiveCommand();

} // namespace ostrevik::dump
