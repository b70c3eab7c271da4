/*
 * Checks that a zero-padded number appended to a base name can be read back, and that text without
 * such a number gives a negative result.
 */
#include <gtest/gtest.h>

#include "StringTools.h"

TEST(StringTools, SequenceNumbersRoundTrip)
{
    EXPECT_EQ(StringTools::appendSequenceNumber("Bunny", 2, 5), "Bunny00002");
    EXPECT_EQ(StringTools::appendSequenceNumber("frame", 0, 5), "frame00000");
    // The width is a minimum: six digits are kept whole, and the round trip below reads them back.
    EXPECT_EQ(StringTools::appendSequenceNumber("x", 123456, 5), "x123456");
    for (int n : {0, 2, 99999, 123456})
    {
        EXPECT_EQ(
            StringTools::getSequenceNumber(StringTools::appendSequenceNumber("Bunny", n, 5), 5, 5),
            n);
    }
}

TEST(StringTools, MissingSequenceNumbersAreNegative)
{
    struct Case
    {
        const char* text;
        int baseLength;
    };
    // The rows cover no digits at all, too few digits, a letter among or after them, empty text,
    // and a base length beyond the text or below zero.
    const Case cases[] = {{"Bunny", 5},       {"Bunny", 3}, {"Bunny0002", 5},   {"Bunny0000a", 5},
                          {"Bunny00002x", 5}, {"", 0},      {"Bunny00002", 20}, {"Bunny00002", -1}};
    for (const Case& c : cases)
    {
        EXPECT_LT(StringTools::getSequenceNumber(c.text, 5, c.baseLength), 0) << c.text;
    }
    EXPECT_EQ(StringTools::getSequenceNumber("Bun00007", 5, 3), 7);
}
