/*
 * Checks the reader that takes brush definition text apart into integers, words and the leading
 * magic. Each test gives the reader a text with setData() and then reads from the front; every
 * successful read moves on, so the order of the reads matters. Malformed or oversized input has to
 * show as a false result.
 */
#include <gtest/gtest.h>

#include "resources/BrushDefinitionReader.h"

TEST(BrushDefinitionReader, IntegersAreReadLikePercentI)
{
    struct Case
    {
        const char* text;
        bool read;
        int value;
    };
    // The prefix picks the base: 0x1F is 31 and 010 is octal 8. The largest and smallest int are
    // read, and one past the largest is refused. The smallest is written as a difference because
    // 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"32", true, 32},
        {"  \n\t-7", true, -7},
        {"+5", true, 5},
        {"0x1F", true, 31},
        {"010", true, 8},
        {"0", true, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"99999999999999999999", false, 0},
        {"-", false, 0},
        {"abc", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        BrushDefinitionReader reader;
        reader.setData(c.text);
        int value = 0;
        EXPECT_EQ(reader.readInt(&value), c.read);
        // After a failed read the value is not looked at, so nothing is promised about it.
        if (c.read)
        {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(BrushDefinitionReader, WordsMustFitTheirBuffer)
{
    BrushDefinitionReader reader;
    // A limit of 128 leaves room for 127 characters; the last place is for the terminator.
    const QByteArray fits(127, 'a');
    const QByteArray tooLong(128, 'b');
    reader.setData(" " + fits + "\n" + tooLong + " ");
    QByteArray word;
    ASSERT_TRUE(reader.readWord(128, &word));
    EXPECT_EQ(word, fits);
    EXPECT_FALSE(reader.readWord(128, &word));
    EXPECT_FALSE(reader.readWord(128, &word)) << "nothing is left after the long word";
}

TEST(BrushDefinitionReader, TheMagicIsComparedWithoutSkippingAnything)
{
    const std::pair<const char*, bool> cases[] = {
        {"KVLRBDFT\n1 1", true}, {" KVLRBDFT", false}, {"KVLRBDF", false}, {"kvlrbdft", false}};
    for (const auto& c : cases)
    {
        BrushDefinitionReader reader;
        reader.setData(c.first);
        EXPECT_EQ(reader.readMagic("KVLRBDFT"), c.second) << c.first;
    }
}

TEST(BrushDefinitionReader, AHugeFileIsReadOnlyUpToTheLimit)
{
    BrushDefinitionReader reader;
    // The blanks leave room for one more byte, so the limit falls between the digits of "12".
    reader.setData(QByteArray(BrushDefinitionReader::maximumFileSize - 1, ' ') + "12 34");
    int value = 0;
    ASSERT_TRUE(reader.readInt(&value));
    EXPECT_EQ(value, 1) << "the digit after the limit is not seen";
    EXPECT_FALSE(reader.readInt(&value));
}
