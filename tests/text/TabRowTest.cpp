/*
 * Checks how text from users and files is escaped before it goes into a tab-separated row. Each
 * case is run through EscapeText alone and then through WriteTabRow, which must escape its fields
 * the same way.
 */
#include "TabRow.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ostrevik
{
namespace
{

struct EscapeCase {
    const char *name;
    std::string text;
    std::string shown;
};

// GoogleTest finds this by argument type and prints the case name in place of the struct's raw
// bytes.
void PrintTo(const EscapeCase &c, std::ostream *os)
{
    *os << c.name;
}

class EscapeTextTest : public ::testing::TestWithParam<EscapeCase>
{
};

TEST_P(EscapeTextTest, UserTextKeepsTheRowAndTheTerminalWhole)
{
    const EscapeCase &c = GetParam();
    EXPECT_EQ(EscapeText(c.text), c.shown);
    // A row stays one line of as many fields as were given.
    std::ostringstream row;
    WriteTabRow(row, {c.text, c.text});
    EXPECT_EQ(row.str(), c.shown + "\t" + c.shown + "\n");
}

// Bytes that are not valid UTF-8 are shown one by one as \xNN, while a valid but unprintable
// character such as U+009B is shown whole. The NUL case gives its length, as a plain literal would
// end at the NUL. The c1_control literal is split because \x would also take the digits 31.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeTextTest,
    ::testing::Values(EscapeCase{"plain", "КБ-403 № 17, «Северный»", "КБ-403 № 17, «Северный»"},
                      EscapeCase{"empty", "", ""}, EscapeCase{"tab", "a\tb", "a\\tb"},
                      EscapeCase{"line_ends", "1\n2\r\n", "1\\n2\\r\\n"},
                      EscapeCase{"backslash", "C:\\keys\\t.512", "C:\\\\keys\\\\t.512"},
                      EscapeCase{"terminal_escape", "\x1b[31mred\x07", "\\x1b[31mred\\x07"},
                      EscapeCase{"nul_and_delete", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
                      EscapeCase{"not_utf8", "bad-\xff.512", "bad-\\xff.512"},
                      EscapeCase{"cp1251", "\xea\xeb\xfe\xf7", "\\xea\\xeb\\xfe\\xf7"},
                      EscapeCase{"cut_sequence", "\xd0", "\\xd0"},
                      EscapeCase{"overlong", "\xc0\xaf", "\\xc0\\xaf"},
                      EscapeCase{"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
                      EscapeCase{"c1_control",
                                 "a\xc2\x9b"
                                 "31m",
                                 "a\\u{009b}31m"},
                      EscapeCase{"line_separator", "a\xe2\x80\xa8z", "a\\u{2028}z"},
                      EscapeCase{"four_bytes", "\xf0\x9f\x8f\x97", "\xf0\x9f\x8f\x97"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace ostrevik
