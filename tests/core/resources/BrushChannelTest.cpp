/*
 * Checks how a channel turns a bitmap into float components at the brush's size while keeping the
 * bitmap itself. Each test builds an image, hands its address to the constructor with a size, a
 * component count and a scale, and reads values back by component and position. Three components
 * carry red, green and blue; with one or two, the first carries the luminance. The later tests
 * cover component indices out of range, copying, and the file names a bitmap may have.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "BrushTestImages.h"
#include "resources/BrushChannel.h"

TEST(BrushChannel, ColourComponentsHoldTheChannelsOverTwoHundredFiftyFive)
{
    const QImage image = makeTestImage(8, 6, 1);
    // Image and channel have the same size, so each value can be compared with exactly one pixel.
    // The scale of 2 is stored but does not enter the values: they stay the colour over 255.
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
    // Luminance weighs red 0.3, green 0.59 and blue 0.11, over 255.
    const struct
    {
        QRgb pixel;
        // For (100, 50, 20) the sum is 30 + 29.5 + 2.2 = 61.7, and 61.7 / 255 = 0.24196.
        float luminance;
    } pixels[] = {
        {qRgb(255, 0, 0), 0.3f},
        {qRgb(0, 255, 0), 0.59f},
        {qRgb(0, 0, 255), 0.11f},
        {qRgb(255, 255, 255), 1.0f},
        {qRgb(100, 50, 20), 0.24196078f},
        {qRgb(10, 200, 30), 0.48745098f},
        {qRgb(0, 0, 0), 0.0f},
    };
    // One pixel per table row, and a channel of the same width, so that no scaling mixes
    // neighbouring colours.
    const int width = int(std::size(pixels));
    QImage image(width, 1, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x)
    {
        image.setPixel(x, 0, pixels[x].pixel);
    }
    for (int count : {1, 2})
    {
        SCOPED_TRACE(count);
        const BrushChannel channel(QSize(width, 1), count, 1.0f, &image);
        ASSERT_EQ(channel.getNOfComponents(), count);
        for (int x = 0; x < width; ++x)
        {
            // A small tolerance, since the weighted sum is rounded in float.
            EXPECT_NEAR(channel.getComponent(0)->getValue(x, 0), pixels[x].luminance, 1e-6f)
                << std::hex << pixels[x].pixel;
            if (count == 2)
            {
                // The position's second component is the mapper's, not the bitmap's.
                EXPECT_EQ(channel.getComponent(1)->getValue(x, 0), 0.0f);
            }
        }
    }
}

TEST(BrushChannel, PaletteImagesAreReadThroughTheirColourTable)
{
    QImage image(2, 1, QImage::Format_Indexed8);
    image.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    // For an indexed image setPixel() takes an index into the colour table, not a colour.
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
    // 4 x 3 gives 12 values, whatever the 40 x 20 of the bitmap. The bitmap has one grey
    // throughout, so the last value is 128 / 255 = 0.50196 however the scaling picks its pixels.
    EXPECT_EQ(channel.getComponent(0)->getNOfValues(), 12);
    EXPECT_NEAR(channel.getComponent(0)->getValue(3, 2), 0.50196078f, 1e-6f);
}

TEST(BrushChannel, ComponentIndicesOutsideTheChannelGiveNull)
{
    const QImage image = makeTestImage(2, 2, 0);
    const BrushChannel channel(QSize(2, 2), 3, 1.0f, &image);
    EXPECT_EQ(channel.getComponent(-1), nullptr);
    // With three components the valid indices are 0 to 2, so this is the first one past the end.
    EXPECT_EQ(channel.getComponent(3), nullptr);
    const BrushChannel empty;
    // The same as a default QSize, which Qt treats as invalid.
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
    // 42 and 7 lie outside the range of 0 to 1 that a bitmap can give, so a copied value could not
    // pass for a computed one.
    original.getComponent(0)->setValue(1, 1, 42.0f);
    original.getComponent(1)->setValue(1, 1, 7.0f);
    const BrushChannel copy(&original);
    EXPECT_EQ(copy.getSize(), QSize(3, 3));
    EXPECT_EQ(copy.getNOfComponents(), 2);
    EXPECT_EQ(copy.getScale(), 0.5f);
    EXPECT_EQ(copy.getComponent(0)->getValue(1, 1), computed);
    // The second component is not filled from the bitmap, so the 7 is gone and it starts at zero
    // again.
    EXPECT_EQ(copy.getComponent(1)->getValue(1, 1), 0.0f);
    EXPECT_EQ(*copy.getBitmap(), image);
}

TEST(BrushChannel, OnlyPlainNamesStayInsideTheDirectory)
{
    // Dots are harmless within a name; only the complete names "." and ".." are refused. A
    // backslash is refused even where the platform does not use it as a separator.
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
