#include <gtest/gtest.h>

#include "BrushTestImages.h"
#include "resources/BrushChannel.h"

namespace
{

float luminanceOf(QRgb pixel)
{
    return (0.3f * float(qRed(pixel)) + 0.59f * float(qGreen(pixel)) +
            0.11f * float(qBlue(pixel))) *
           0.003921569f;
}

} // namespace

TEST(BrushChannel, ColourComponentsHoldTheChannelsOverTwoHundredFiftyFive)
{
    const QImage image = makeTestImage(8, 6, 1);
    const BrushChannel channel(QSize(8, 6), 3, 2.0f, &image);
    ASSERT_EQ(channel.getNOfComponents(), 3);
    EXPECT_EQ(channel.getScale(), 2.0f);
    for (int y = 0; y < 6; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            const QRgb pixel = image.pixel(x, y);
            EXPECT_FLOAT_EQ(channel.getComponent(0)->getValue(x, y), qRed(pixel) / 255.0f);
            EXPECT_FLOAT_EQ(channel.getComponent(1)->getValue(x, y), qGreen(pixel) / 255.0f);
            EXPECT_FLOAT_EQ(channel.getComponent(2)->getValue(x, y), qBlue(pixel) / 255.0f);
        }
    }
}

TEST(BrushChannel, OneOrTwoComponentsTakeTheLuminanceInTheFirstOnly)
{
    const QImage image = makeTestImage(5, 4, 2);
    for (int count : {1, 2})
    {
        SCOPED_TRACE(count);
        const BrushChannel channel(QSize(5, 4), count, 1.0f, &image);
        ASSERT_EQ(channel.getNOfComponents(), count);
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 5; ++x)
            {
                EXPECT_EQ(channel.getComponent(0)->getValue(x, y), luminanceOf(image.pixel(x, y)));
                if (count == 2)
                {
                    // The position's second component is the mapper's, not the bitmap's.
                    EXPECT_EQ(channel.getComponent(1)->getValue(x, y), 0.0f);
                }
            }
        }
    }
}

TEST(BrushChannel, PaletteImagesAreReadThroughTheirColourTable)
{
    QImage image(2, 1, QImage::Format_Indexed8);
    image.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    image.setPixel(0, 0, 0);
    image.setPixel(1, 0, 1);
    const BrushChannel channel(QSize(2, 1), 3, 1.0f, &image);
    EXPECT_EQ(channel.getComponent(0)->getValue(0, 0), 1.0f);
    EXPECT_EQ(channel.getComponent(2)->getValue(0, 0), 0.0f);
    EXPECT_EQ(channel.getComponent(0)->getValue(1, 0), 0.0f);
    EXPECT_EQ(channel.getComponent(2)->getValue(1, 0), 1.0f);
}

TEST(BrushChannel, TheBitmapStaysAtItsOwnResolutionWhileComponentsTakeTheBrushSize)
{
    const QImage image = makeGreyImage(40, 20, 128);
    const BrushChannel channel(QSize(4, 3), 1, 1.0f, &image);
    EXPECT_EQ(channel.getBitmap()->size(), QSize(40, 20));
    EXPECT_EQ(channel.getComponent(0)->getNOfValues(), 12);
    EXPECT_FLOAT_EQ(channel.getComponent(0)->getValue(3, 2), 128 * 0.003921569f);
}

TEST(BrushChannel, ComponentIndicesOutsideTheChannelGiveNull)
{
    const QImage image = makeTestImage(2, 2, 0);
    const BrushChannel channel(QSize(2, 2), 3, 1.0f, &image);
    EXPECT_EQ(channel.getComponent(-1), nullptr);
    EXPECT_EQ(channel.getComponent(3), nullptr);
    const BrushChannel empty;
    EXPECT_EQ(empty.getSize(), QSize(-1, -1));
    EXPECT_EQ(empty.getNOfComponents(), 0);
    EXPECT_EQ(empty.getComponent(0), nullptr);
    EXPECT_TRUE(empty.getBitmap()->isNull());
}

TEST(BrushChannel, ACopyIsBuiltFromTheBitmapAndNotFromWrittenValues)
{
    const QImage image = makeTestImage(3, 3, 4);
    BrushChannel original(QSize(3, 3), 2, 0.5f, &image);
    const float computed = original.getComponent(0)->getValue(1, 1);
    original.getComponent(0)->setValue(1, 1, 42.0f);
    original.getComponent(1)->setValue(1, 1, 7.0f);
    const BrushChannel copy(&original);
    EXPECT_EQ(copy.getSize(), QSize(3, 3));
    EXPECT_EQ(copy.getNOfComponents(), 2);
    EXPECT_EQ(copy.getScale(), 0.5f);
    EXPECT_EQ(copy.getComponent(0)->getValue(1, 1), computed);
    EXPECT_EQ(copy.getComponent(1)->getValue(1, 1), 0.0f);
    EXPECT_EQ(*copy.getBitmap(), image);
}

TEST(BrushChannel, OnlyPlainNamesStayInsideTheDirectory)
{
    const std::pair<const char*, bool> cases[] = {
        {"Soft_DotPosition.bmp", true},
        {"a.b.bmp", true},
        {"Wait...Diff.Color.bmp", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../up.bmp", false},
        {"sub/in.bmp", false},
        {"/etc/passwd", false},
        {"back\\slash.bmp", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(BrushChannel::isPlainFileName(QString::fromLatin1(c.first)), c.second) << c.first;
    }
}
