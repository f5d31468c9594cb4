/*
 * Checks the CSV helpers by tables of text and expected result, so a new quoting or trimming rule
 * needs only another row.
 */
#include "CsvText.h"

#include <gtest/gtest.h>

namespace ostrevik
{
namespace
{

struct FieldCase {
    const char *text;
    const char *field;
};

TEST(CsvTextTest, FieldsAreQuotedExactlyWhereRfc4180NeedsIt)
{
    // A comma, a quote, a line feed or a carriage return brings quotes around the field, and inner
    // quotes are doubled; spaces at the ends stay as they are, without quotes.
    const FieldCase cases[] = {
        {"", ""},
        {"Норма", "Норма"},
        {"21-05 08:07:30", "21-05 08:07:30"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {" padded ", " padded "},
    };
    for (const FieldCase &c : cases)
        EXPECT_EQ(CsvField(c.text), c.field) << "text: " << c.text;
}

TEST(CsvTextTest, RecordJoinsQuotedFieldsAndEndsInCrlf)
{
    // The empty third field leaves two commas side by side, with no quotes between them.
    const std::string fields[] = {"0001", "x,y", "", "q\""};
    EXPECT_EQ(CsvRecord(fields), "0001,\"x,y\",,\"q\"\"\"\r\n");
}

TEST(CsvTextTest, TrimSpacesDropsPaddingOnBothSidesOnly)
{
    const FieldCase cases[] = {
        {"Норма ", "Норма"}, {"Нет ", "Нет"}, {"  a b  ", "a b"},
        {"   ", ""},         {"", ""},        {"Было", "Было"},
    };
    for (const FieldCase &c : cases)
        EXPECT_EQ(TrimSpaces(c.text), c.field) << "text: '" << c.text << "'";
}

} // namespace
} // namespace ostrevik
