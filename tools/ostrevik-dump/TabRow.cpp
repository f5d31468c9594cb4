/*
 * Writes one row: a tab precedes each field but the first, and no fields give a bare line end.
 */
#include "TabRow.h"

#include <ostream>

namespace ostrevik::dump
{

void WriteTabRow(std::ostream &out, std::initializer_list<std::string_view> fields)
{
    bool first = true;
    for (std::string_view field : fields) {
        if (!first)
            out << '\t';
        out << field;
        first = false;
    }
    out << '\n';
}

} // namespace ostrevik::dump
