#pragma once

#include <initializer_list>
#include <iosfwd>
#include <string_view>

namespace ostrevik::dump
{

// Writes the fields joined by tabs and a line end. Every field keeps its place, so an
// empty last field leaves the line ending in a tab and each row has the same columns.
void WriteTabRow(std::ostream &out, std::initializer_list<std::string_view> fields);

} // namespace ostrevik::dump
