#pragma once

#include <string>

namespace ostrevik
{

// Appends the code point as UTF-8: what the report readers make of the code page's bytes, of
// RTF's \u escapes and of a PDF's UTF-16 strings.
void AppendUtf8(std::string &out, char32_t c);

} // namespace ostrevik
