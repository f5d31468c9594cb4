/*
 * Pins the exact texts of PadNumber, which fills with zeros up to a least width, and of
 * FactorText, which keeps the first six characters of a number and puts in the caller's separator.
 */
#include "NumberText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ostrevik;

TEST(PadNumber, PadsButNeverCuts)
{
    const struct {
        std::int64_t value;
        int width;
        const char *text;
    } cases[] = {{7, 4, "0007"},      {0, 2, "00"},    {1100, 3, "1100"},    {5, 4, "0005"},
                 {65535, 4, "65535"}, {99, 3, "099"},  {100, 3, "100"},      {12, 5, "00012"},
                 {-5, 3, "-5"},       {0, 5, "00000"}, {123456, 5, "123456"}};
    for (const auto &c : cases)
        EXPECT_EQ(PadNumber(c.value, c.width), c.text) << c.value << "/" << c.width;
}

TEST(FactorText, FirstSixCharactersOfTheGeneralText)
{
    // The cut drops digits without rounding and may end in a bare separator: 65344.5 reads
    // 65344,5, and its first six characters are "65344,".
    const struct {
        float value;
        const char *separator;
        const char *text;
    } cases[] = {
        {30.15625f, ".", "30.156"},
        {0.165693685412407f, ".", "0.1656"},
        {0.165693685412407f, ",", "0,1656"},
        {0.5f, ".", "0.5"},
        {0.5f, ",", "0,5"},
        {1.0f, ".", "1"},
        {1.953125f, ".", "1.9531"},
        {0.015625f, ".", "0.0156"},
        {0.1f, ".", "0.1000"}, // the float nearest 0.1 widens to 0.100000001490116
        {65344.5f, ",", "65344,"},
        {230397.0f, ".", "230397"},
        {0.0f, ",", "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FactorText(c.value, c.separator), c.text) << c.value;
}

TEST(FactorText, SeparatorMayBeSeveralBytes)
{
    // The literal is split because a hex escape takes in every hex digit that follows, so the 5
    // would otherwise become part of \xAB.
    EXPECT_EQ(FactorText(1.5f, "\xD9\xAB"), "1\xD9\xAB"
                                            "5");
}
