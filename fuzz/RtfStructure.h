#pragma once

#include <string_view>

namespace ostrevik
{

// What an RTF reader sees of a report file's structure: whether the text stays within
// seven-bit ASCII and its groups balance, and how many paragraph marks and bold switches
// it holds. A report text that smuggled in a control word of its own shows here.
struct RtfStructure {
    bool asciiOnly = true;
    bool groupsBalanced = true;
    int paragraphMarks = 0;
    int boldOn = 0;
};

RtfStructure ScanRtf(std::string_view rtf);

} // namespace ostrevik
