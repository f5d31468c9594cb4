/*
 * Settles which text separates decimals in the output: the command-line option wins, and the
 * environment's locale is the fallback.
 */
#include "NumericLocale.h"

#include "CommandError.h"

#include <clocale>

namespace ostrevik::dump
{

std::string LocaleDecimalSeparator()
{
    std::string separator = ".";
    if (std::setlocale(LC_NUMERIC, "") != nullptr) {
        const char *point = std::localeconv()->decimal_point;
        if (point != nullptr && *point != '\0')
            separator = point;
    }
    // The empty name above switched the whole process to the user's locale; "C" undoes that for
    // later C library number formatting. The separator is already copied by then.
    std::setlocale(LC_NUMERIC, "C");
    return separator;
}

std::string DecimalSeparatorOf(const CommandArguments &args)
{
    std::string separator = args.option("--decimal-separator").value_or(LocaleDecimalSeparator());
    // A separator that breaks the row layout would make the output unreadable.
    if (separator.empty() || separator.find_first_of("\t\r\n") != std::string::npos)
        throw CommandError::usage("--decimal-separator needs a text without tabs or line breaks");
    return separator;
}

} // namespace ostrevik::dump
