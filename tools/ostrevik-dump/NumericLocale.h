#pragma once

#include "CommandArguments.h"

#include <string>

namespace ostrevik::dump
{

// The decimal separator of the user's LC_NUMERIC locale, "." when the environment names
// none or one that is not installed. The process stays in the "C" numeric locale.
std::string LocaleDecimalSeparator();

// --decimal-separator, else the locale's. Throws CommandError (usage) for a separator that
// would break the row layout.
std::string DecimalSeparatorOf(const CommandArguments &args);

} // namespace ostrevik::dump
