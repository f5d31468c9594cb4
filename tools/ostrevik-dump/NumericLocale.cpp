#include "NumericLocale.h"

#include "CommandError.h"

#include <clocale>
#include <optional>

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
    const std::optional<std::string> given = args.option("--decimal-separator");
    if (!given)
        return LocaleDecimalSeparator();
    // Any other text reads as part of the number: "5" made a share of 6.1 % print as 651.
    if (*given != "," && *given != ".")
        throw CommandError::usage("--decimal-separator принимает \",\" или \".\"");
    return *given;
}

} // namespace ostrevik::dump
