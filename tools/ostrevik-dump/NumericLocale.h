#pragma once

#include <string>

namespace ostrevik::dump
{

// The decimal separator of the user's LC_NUMERIC locale, "." when the environment names
// none or one that is not installed. The process stays in the "C" numeric locale.
std::string LocaleDecimalSeparator();

} // namespace ostrevik::dump
