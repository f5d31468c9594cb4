#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ostrevik
{

// One RFC 4180 field: quoted, with its quotes doubled, when it holds a comma, a quote
// or a line break; as it is otherwise.
std::string CsvField(std::string_view text);

// The fields as one RFC 4180 record, ended by CRLF.
std::string CsvRecord(std::span<const std::string> fields);

// The text without the spaces that pad it to the width of its alternatives.
std::string_view TrimSpaces(std::string_view text);

} // namespace ostrevik
