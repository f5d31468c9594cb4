/*
 * Scans an RTF text once, left to right, counting paragraph marks and bold switches while checking
 * brace balance and seven-bit bytes. Control words and symbols are consumed whole, so an escaped
 * brace does not change the depth.
 */
#include "RtfStructure.h"

#include <cctype>
#include <string>

namespace ostrevik
{

RtfStructure ScanRtf(std::string_view rtf)
{
    RtfStructure found;
    int depth = 0;
    const auto letter = [&](std::size_t i) {
        return i < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i]));
    };
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (static_cast<unsigned char>(c) >= 0x80)
            found.asciiOnly = false;
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // A close before its open fails for good: }{ ends at depth 0 yet is unbalanced.
            if (--depth < 0)
                found.groupsBalanced = false;
        } else if (c == '\\' && letter(i + 1)) {
            std::size_t end = i + 1;
            while (letter(end))
                ++end;
            const std::string_view word = rtf.substr(i + 1, end - i - 1);
            // An optional numeric parameter: \b0 switches bold off, \b and \b1 on.
            const std::size_t first = end < rtf.size() && rtf[end] == '-' ? end + 1 : end;
            std::size_t digits = first;
            bool zero = true;
            for (; digits < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[digits]));
                 ++digits)
                zero = zero && rtf[digits] == '0';
            // Without the digit test a bare \b would count as off, since zero starts true.
            const bool off = digits > first && zero;
            if (word == "par")
                ++found.paragraphMarks;
            else if (word == "b" && !off)
                ++found.boldOn;
            // The loop's ++i then lands just past the parameter: for \b0 at 0, digits is 3 and i
            // becomes 2.
            i = digits - 1;
        } else if (c == '\\') {
            // A control symbol: \\, \{, \} or \' with its two hex digits.
            ++i;
        }
    }
    if (depth != 0)
        found.groupsBalanced = false;
    return found;
}

} // namespace ostrevik
