#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevik::dump
{

// The text of each page of a PDF as a reader lays it out (poppler's physical layout), one
// line of the page a line; none for bytes that are no PDF poppler can read. Built where
// poppler's C++ library is (Linux), the only place a report check compares a PDF's text.
std::optional<std::vector<std::string>> PdfPageTexts(std::string_view pdf);

} // namespace ostrevik::dump
