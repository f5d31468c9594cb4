/*
 * Declares the factory for the calibration listing's entry in the command table.
 */
#pragma once

#include "DumpCommand.h"

namespace ostrevik::dump
{

DumpCommand CalibrationCommand();

} // namespace ostrevik::dump
