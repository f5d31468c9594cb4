#include "NumericLocale.h"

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
    std::setlocale(LC_NUMERIC, "C");
    return separator;
}

} // namespace ostrevik::dump
