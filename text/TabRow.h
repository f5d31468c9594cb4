#pragma once

#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace ostrevik
{

// User text (file names, crane names, sources, messages) made safe for one field of a
// tab-separated line and for a terminal: "\t", "\n", "\r" and "\\" for a tab, line end,
// carriage return and backslash, "\xNN" for other control bytes and bytes that are not
// UTF-8, "\u{NNNN}" for the C1 controls and the line separators; everything else as it is.
std::string EscapeText(std::string_view text);

// Writes the fields, each escaped, joined by tabs and a line end. Every field keeps its
// place, so an empty last field leaves the line ending in a tab and each row has the same
// columns.
void WriteTabRow(std::ostream &out, std::initializer_list<std::string_view> fields);
void WriteTabRow(std::ostream &out, std::span<const std::string> fields);
void WriteTabRow(std::ostream &out, std::span<const std::string_view> fields);

} // namespace ostrevik
