/*
 * Declares the factory for the block listing's entry in the command table.
 */
#pragma once

#include "DumpCommand.h"

namespace ostrevik::dump
{

DumpCommand BlocksCommand();

} // namespace ostrevik::dump
