/*
 * Checks the image files in the resource directory as they lie on disk, without the application.
 * Two tables drive parameterized tests, one for size and visible content, one for each normal icon
 * against its disabled version, and every row becomes a test named after its file. All images pass
 * through loadResource(), which gives them one pixel format, so the pixel helpers and comparisons
 * treat them alike. The splash screen and the lamp cursor have tests of their own for what their
 * use requires.
 */
#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>

namespace
{

// The background flag demands at least one fully transparent pixel when set; when it is not set,
// transparency is not checked at all.
struct ExpectedImage
{
    const char* fileName;
    QSize size;
    bool transparentBackground;
};

// A new image needs only a row here. File names are relative to the resource directory, which is
// how the last row can step out of it.
const ExpectedImage expectedImages[] = {
    {"TessalyIcon.png", QSize(64, 64), true},
    {"FileOpenIcon.png", QSize(32, 32), true},
    {"FileSaveIcon.png", QSize(32, 32), true},
    {"FileSaveIcon_disabled.png", QSize(32, 32), true},
    {"FitToViewIcon.png", QSize(32, 32), true},
    {"FitToViewIcon_disabled.png", QSize(32, 32), true},
    {"PreviewRendererIcon.png", QSize(32, 32), true},
    {"ToolSettingsIcon.png", QSize(32, 32), true},
    {"ToolSettingsIcon_disabled.png", QSize(32, 32), true},
    {"WhatsThisIcon.png", QSize(32, 32), true},
    {"UndoIcon.png", QSize(32, 32), true},
    {"UndoIcon_disabled.png", QSize(32, 32), true},
    {"RedoIcon.png", QSize(32, 32), true},
    {"RedoIcon_disabled.png", QSize(32, 32), true},
    {"ColorChooserIcon.png", QSize(32, 32), true},
    {"BrushChooserToolIcon.png", QSize(32, 32), true},
    {"BrushChooserToolIcon_disabled.png", QSize(32, 32), true},
    {"BitmapManagerToolIcon.png", QSize(32, 32), true},
    {"BitmapManagerToolIcon_disabled.png", QSize(32, 32), true},
    {"splash.png", QSize(420, 240), false},
    {"NavigationIcon.png", QSize(32, 32), true},
    {"NavigationIcon_disabled.png", QSize(32, 32), true},
    {"BuilderIcon.png", QSize(32, 32), true},
    {"BuilderIcon_disabled.png", QSize(32, 32), true},
    {"ColorPickerToolIcon.png", QSize(32, 32), true},
    {"ColorPickerToolIcon_disabled.png", QSize(32, 32), true},
    {"EllipseIcon.png", QSize(32, 32), true},
    {"EllipseIcon_disabled.png", QSize(32, 32), true},
    {"LassoIcon.png", QSize(32, 32), true},
    {"LassoIcon_disabled.png", QSize(32, 32), true},
    {"PolygonIcon.png", QSize(32, 32), true},
    {"PolygonIcon_disabled.png", QSize(32, 32), true},
    {"RectangleIcon.png", QSize(32, 32), true},
    {"RectangleIcon_disabled.png", QSize(32, 32), true},
    {"BrushIcon.png", QSize(32, 32), true},
    {"BrushIcon_disabled.png", QSize(32, 32), true},
    {"DaubIcon.png", QSize(32, 32), true},
    {"DaubIcon_disabled.png", QSize(32, 32), true},
    {"SieveIcon.png", QSize(32, 32), true},
    {"SieveIcon_disabled.png", QSize(32, 32), true},
    {"LampIcon.png", QSize(32, 32), true},
    {"LampIcon_disabled.png", QSize(32, 32), true},
    {"LampCursor.png", QSize(32, 32), true},
    {"UnfolderIcon.png", QSize(32, 32), true},
    {"UnfolderIcon_disabled.png", QSize(32, 32), true},
    // Beside the resources, where the parameterization's dialog reads it.
    {"../Icons/DefaultPixmap.png", QSize(128, 128), false},
};

struct DisabledPair
{
    const char* normal;
    const char* disabled;
};

// Both files of each pair are also rows of the table above, which checks their size; this table
// adds only the comparison of the two.
const DisabledPair disabledPairs[] = {
    {"FileSaveIcon.png", "FileSaveIcon_disabled.png"},
    {"FitToViewIcon.png", "FitToViewIcon_disabled.png"},
    {"ToolSettingsIcon.png", "ToolSettingsIcon_disabled.png"},
    {"BrushChooserToolIcon.png", "BrushChooserToolIcon_disabled.png"},
    {"BitmapManagerToolIcon.png", "BitmapManagerToolIcon_disabled.png"},
    {"NavigationIcon.png", "NavigationIcon_disabled.png"},
    {"BuilderIcon.png", "BuilderIcon_disabled.png"},
    {"ColorPickerToolIcon.png", "ColorPickerToolIcon_disabled.png"},
    {"EllipseIcon.png", "EllipseIcon_disabled.png"},
    {"LassoIcon.png", "LassoIcon_disabled.png"},
    {"PolygonIcon.png", "PolygonIcon_disabled.png"},
    {"RectangleIcon.png", "RectangleIcon_disabled.png"},
    {"BrushIcon.png", "BrushIcon_disabled.png"},
    {"DaubIcon.png", "DaubIcon_disabled.png"},
    {"SieveIcon.png", "SieveIcon_disabled.png"},
    {"LampIcon.png", "LampIcon_disabled.png"},
    {"UnfolderIcon.png", "UnfolderIcon_disabled.png"},
};

// Readable test names in ctest instead of a byte dump.
void PrintTo(const ExpectedImage& image, std::ostream* stream)
{
    *stream << image.fileName;
}

// GoogleTest finds PrintTo() by argument-dependent lookup, so it has to stay in the namespace of
// the type it prints.
void PrintTo(const DisabledPair& pair, std::ostream* stream)
{
    *stream << pair.disabled;
}

// A file that is missing or cannot be decoded gives a null image, and the conversion leaves it
// null, so callers test isNull() before they look at pixels.
QImage loadResource(const char* fileName)
{
    return QImage(QStringLiteral(TESSALY_RESOURCE_DIR "/") + QString::fromLatin1(fileName))
        .convertToFormat(QImage::Format_ARGB32);
}

// The predicate is a plain function pointer, so a lambda passed here must not capture anything.
int countPixels(const QImage& image, bool (*accept)(QRgb))
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            count += accept(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Weighted by coverage, so faint antialiased edges count little.
double meanSaturation(const QImage& image)
{
    // An opaque pixel of saturation 0.8 beside a grey one of alpha 0.25 gives 0.8 / 1.25 = 0.64,
    // where a plain average would give 0.4.
    double weighted = 0.0;
    double coverage = 0.0;
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor colour = QColor::fromRgba(image.pixel(x, y));
            weighted += colour.alphaF() * colour.hsvSaturationF();
            coverage += colour.alphaF();
        }
    }
    // A fully transparent image has no coverage to divide by and counts as colourless.
    return coverage > 0.0 ? weighted / coverage : 0.0;
}

// GoogleTest accepts only letters, digits and underscores in parameter names, and they must be
// unique within a suite. The last row of the image table becomes "___Icons_DefaultPixmap_png"; two
// files that differ only in punctuation would clash.
std::string testName(const char* fileName)
{
    std::string name(fileName);
    for (char& character : name)
    {
        // The cast matters where char is signed: isalnum() is undefined for negative values other
        // than EOF.
        if (!std::isalnum(static_cast<unsigned char>(character)))
        {
            character = '_';
        }
    }
    return name;
}

} // namespace

class ResourceImageTest : public ::testing::TestWithParam<ExpectedImage>
{
};

TEST_P(ResourceImageTest, IsWrittenWithItsSizeAndSomethingVisible)
{
    const ExpectedImage& expected = GetParam();
    // Asked separately, so that a missing file is reported differently from one that exists but
    // cannot be decoded.
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(TESSALY_RESOURCE_DIR "/") +
                                  QString::fromLatin1(expected.fileName)));
    const QImage image = loadResource(expected.fileName);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), expected.size);
    // The faintest coverage counts as visible here; the test only rules out a picture that is
    // entirely transparent.
    EXPECT_GT(countPixels(image, [](QRgb pixel) { return qAlpha(pixel) > 0; }), 0);
    if (expected.transparentBackground)
    {
        EXPECT_GT(countPixels(image, [](QRgb pixel) { return qAlpha(pixel) == 0; }), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Resources, ResourceImageTest, ::testing::ValuesIn(expectedImages),
                         [](const ::testing::TestParamInfo<ExpectedImage>& info)
                         { return testName(info.param.fileName); });

class DisabledIconTest : public ::testing::TestWithParam<DisabledPair>
{
};

TEST_P(DisabledIconTest, DiffersFromTheNormalIconAndIsGreyer)
{
    const QImage normal = loadResource(GetParam().normal);
    const QImage disabled = loadResource(GetParam().disabled);
    ASSERT_FALSE(normal.isNull());
    ASSERT_FALSE(disabled.isNull());
    EXPECT_NE(normal, disabled);
    // The comparison is strict, so the normal icon has to carry some colour: a purely grey one has
    // a mean of 0, and nothing lies below that.
    EXPECT_LT(meanSaturation(disabled), meanSaturation(normal));
}

INSTANTIATE_TEST_SUITE_P(Resources, DisabledIconTest, ::testing::ValuesIn(disabledPairs),
                         [](const ::testing::TestParamInfo<DisabledPair>& info)
                         { return testName(info.param.disabled); });

TEST(SplashTest, LeavesTheStatusStripPlainForWhiteText)
{
    const QImage splash = loadResource("splash.png");
    ASSERT_EQ(splash.size(), QSize(420, 240));
    // qRgb() sets full alpha, so a pixel of the right colour that is not opaque also counts as
    // different.
    const QRgb background = qRgb(0x85, 0x98, 0xB5);
    int otherPixels = 0;
    // The lowest 40 rows, 200 to 239, over the full width: a single differing pixel among these
    // 16800 fails the test.
    for (int y = splash.height() - 40; y < splash.height(); ++y)
    {
        for (int x = 0; x < splash.width(); ++x)
        {
            otherPixels += splash.pixel(x, y) != background ? 1 : 0;
        }
    }
    EXPECT_EQ(otherPixels, 0);
}

// The cursor's hot spot is the picture's centre, so the drawing must be centred on it.
TEST(LampCursorTest, IsCentredOnItsHotSpot)
{
    const QImage cursor = loadResource("LampCursor.png");
    ASSERT_EQ(cursor.size(), QSize(32, 32));
    // The hot spot itself must be fully opaque, while the corner shows that the picture does not
    // fill its square.
    EXPECT_EQ(qAlpha(cursor.pixel(16, 16)), 255);
    EXPECT_EQ(qAlpha(cursor.pixel(0, 0)), 0);
    // The bounds start inside out, so the first visible pixel sets all four of them.
    int left = 32, right = -1, top = 32, bottom = -1;
    for (int y = 0; y < 32; ++y)
    {
        for (int x = 0; x < 32; ++x)
        {
            if (qAlpha(cursor.pixel(x, y)) > 0)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // The sum of the two edges is twice the middle, so 32 stands for a centre at 16 and the
    // tolerance of 2 for one pixel. Edges at 4 and 27 give 31 and pass; 5 and 30 give 35 and fail.
    EXPECT_LE(std::abs((left + right) - 32), 2);
    EXPECT_LE(std::abs((top + bottom) - 32), 2);
}
