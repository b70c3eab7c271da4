/*
 * Checks which image files of a directory tree a BitmapResourceTool lists, how it shows them in a
 * menu and what it signals when the selection changes. The fixture writes small images of
 * different depths and colour kinds, each with its own width, next to files that must be left out.
 * The tests build a tool on that directory, attach its menu to a push button and compare the
 * listed widths, ids and emitted signals with the expected ones. Thumbnail scaling is tested
 * apart, without any files.
 */
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "BrushTestImages.h"
#include "resources/BitmapResourceTool.h"

typedef BitmapUserData B;

namespace
{

// One image of each kind; the width tells them apart after loading.
class BitmapDirectory : public ::testing::Test
{
protected:
    // The values ascend, so the expected lists below can be written in the sorted order that
    // listedWidths() returns. Width 18 is taken too, by disguised.txt, and a further image needs a
    // width of its own.
    enum Width
    {
        Mono = 11,
        Grey8 = 12,
        Grey16 = 13,
        Colour32 = 14,
        Palette8 = 15,
        GreyIn32 = 16,
        SubColour = 17
    };

    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir.path()).mkpath("more"));
        QImage mono(Mono, 4, QImage::Format_Mono);
        mono.fill(1);
        save(mono, "mono.png");
        QImage grey(Grey8, 4, QImage::Format_Grayscale8);
        grey.fill(90);
        save(grey, "grey8.png");
        QImage grey16(Grey16, 4, QImage::Format_Grayscale16);
        grey16.fill(Qt::gray);
        save(grey16, "grey16.png");
        save(makeTestImage(Colour32, 4, 1), "colour.bmp");
        QImage palette(Palette8, 4, QImage::Format_Indexed8);
        // Red, green and blue entries make this image colour although it has 8 bits per pixel, so
        // the 8-bit grey filter must skip it.
        palette.setColorTable({qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)});
        palette.fill(1);
        save(palette, "palette.png");
        // A 32-bit file with grey pixels: the filter test expects it among the greys, so the
        // pixels decide and not the storage format.
        save(makeGreyImage(GreyIn32, 4, 70), "greyish.bmp");
        save(makeTestImage(SubColour, 4, 2), "more/inner.png");
        // The PNG signature is intact but no image data follows, so the file looks like a picture
        // and still fails to decode. It must not appear in any list.
        ASSERT_TRUE(writeAll(dir.filePath("broken.png"), "\x89PNG\r\n\x1a\n garbage"));
        ASSERT_TRUE(writeAll(dir.filePath("notes.txt"), "not an image"));
        // A picture with a misleading suffix is still read by its contents.
        ASSERT_TRUE(makeTestImage(18, 4, 3).save(dir.filePath("disguised.txt"), "PNG"));
        // Neither is opened: a pipe would block the reader, a link may lead anywhere.
        ASSERT_EQ(mkfifo(dir.filePath("pipe.png").toLocal8Bit().constData(), 0644), 0);
        ASSERT_TRUE(QFile::link(dir.filePath("colour.bmp"), dir.filePath("link.bmp")));
    }

    // A failed assertion returns from this helper only and SetUp() carries on, but gtest then
    // skips the test body because a fatal failure is on record.
    void save(const QImage& image, const char* name)
    {
        ASSERT_TRUE(image.save(dir.filePath(QString::fromLatin1(name))));
    }

    // Sorting makes the result independent of the order in which the directory is walked; the menu
    // test checks the order of ids.
    QList<int> listedWidths(const BitmapResourceTool& tool) const
    {
        QList<int> widths;
        for (int i = 0; i < tool.getNofBitmaps(); ++i)
        {
            widths << tool.getBitmap(i)->width();
        }
        std::sort(widths.begin(), widths.end());
        return widths;
    }

    QTemporaryDir dir;
};

} // namespace

TEST(BitmapThumbnails, LongerSideBecomesSixtyFourUnlessTheImageIsSmaller)
{
    struct Case
    {
        QSize image;
        QSize thumbnail;
    };
    // The shorter side is rounded and never drops below 1: 100 x 70 gives 70 * 64 / 100 = 44.8, so
    // 45; 128 x 3 gives 1.5, so 2; 1000 x 1 gives 0.064, which is raised to 1.
    const Case cases[] = {
        {{200, 50}, {64, 16}}, {{50, 200}, {16, 64}}, {{64, 64}, {64, 64}}, {{10, 30}, {10, 30}},
        {{65, 65}, {64, 64}},  {{100, 70}, {64, 45}}, {{128, 3}, {64, 2}},  {{1000, 1}, {64, 1}},
    };
    for (const Case& c : cases)
    {
        const QImage image = makeTestImage(c.image.width(), c.image.height(), 0);
        EXPECT_EQ(BitmapResourceTool::createThumbnail(image).size(), c.thumbnail)
            << c.image.width() << " x " << c.image.height();
    }
    const QImage small = makeTestImage(64, 20, 4);
    EXPECT_EQ(BitmapResourceTool::createThumbnail(small), small) << "used unscaled";
}

TEST_F(BitmapDirectory, DepthAndColourFiltersDecideWhatIsListed)
{
    struct Case
    {
        const char* what;
        int properties;
        QList<int> widths;
    };
    // An image must match a chosen depth and a chosen colour kind, so a mask lacking either group
    // lists nothing. The low four bits (0x0F) are the depths and the next two (0x30) the kinds: 58
    // is 0x3A, two depths plus both kinds.
    const Case cases[] = {
        {"8 and 32 bit, grey and colour (58)",
         B::DEPTH_8 | B::DEPTH_32 | B::GRAYSCALE | B::COLOR,
         {Grey8, Colour32, Palette8, GreyIn32, SubColour, 18}},
        {"everything", 0x3F, {Mono, Grey8, Grey16, Colour32, Palette8, GreyIn32, SubColour, 18}},
        {"8-bit grey", B::DEPTH_8 | B::GRAYSCALE, {Grey8}},
        // A black and white palette is not the grey ramp, so 1-bit images count as colour.
        {"grey of any depth", 0x0F | B::GRAYSCALE, {Grey8, Grey16, GreyIn32}},
        {"1-bit colour", B::DEPTH_1 | B::COLOR, {Mono}},
        {"1 and 16 bit", B::DEPTH_1 | B::DEPTH_16 | B::GRAYSCALE | B::COLOR, {Mono, Grey16}},
        {"no colour kind", 0x0F, {}},
        {"no depth", B::GRAYSCALE | B::COLOR, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BitmapResourceTool tool(dir.path(), c.properties);
        QPushButton button;
        tool.addMenuToPushButton(&button);
        EXPECT_EQ(listedWidths(tool), c.widths);
        // With nothing to choose from, the button is disabled.
        EXPECT_EQ(button.isEnabled(), !c.widths.isEmpty());
    }
}

TEST_F(BitmapDirectory, TheMenuShowsThumbnailsOnlyWithSubMenusAndIds)
{
    // Written before the tool is constructed, so that "more" holds two images, inner.png with id 0
    // and wide.png with id 1.
    ASSERT_TRUE(makeTestImage(300, 150, 5).save(dir.filePath("more/wide.png")));
    BitmapResourceTool tool(dir.path(), 58);
    // The spy is attached before the menu is built, because the first bitmap is selected and
    // signalled at that point.
    QSignalSpy changed(&tool, &BitmapResourceTool::bitmapChanged);
    QPushButton button;
    tool.addMenuToPushButton(&button);
    EXPECT_EQ(button.menu(), tool.getMenu());
    EXPECT_EQ(tool.getMenu()->title(), QStringLiteral("Bitmaps"));
    EXPECT_TRUE(tool.getMenu()->isTearOffEnabled());

    QMenu* more = nullptr;
    int entries = 0;
    for (QAction* action : tool.getMenu()->actions())
    {
        if (action->menu() != nullptr)
        {
            more = action->menu();
            continue;
        }
        EXPECT_TRUE(action->text().isEmpty());
        EXPECT_FALSE(action->icon().isNull());
        ++entries;
    }
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->title(), QStringLiteral("more"));
    ASSERT_EQ(more->actions().size(), 2);
    // Five images at the top level and two in the sub-menu make seven; mono.png and grey16.png are
    // filtered out by 58.
    EXPECT_EQ(entries + 2, tool.getNofBitmaps());
    // The sub-directory is walked first: its images have the first ids.
    QAction* wide = more->actions().at(1);
    EXPECT_EQ(wide->data().toInt(), 1);
    // 300 x 150 shrinks by 64 / 300 to 64 x 32.
    EXPECT_EQ(wide->icon().availableSizes().first(), QSize(64, 32));
    EXPECT_EQ(tool.getBitmap(1)->size(), QSize(300, 150)) << "the list keeps the full image";

    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(tool.getSelectedBitmapID(), 0);
    EXPECT_EQ(changed.at(0).at(0).value<const QImage*>(), tool.getBitmap(0));
    wide->trigger();
    EXPECT_EQ(tool.getSelectedBitmap(), tool.getBitmap(1));
    EXPECT_EQ(changed.last().at(0).value<const QImage*>(), tool.getBitmap(1));

    // An id past the end is clamped to the last bitmap, here 6 of 0 to 6.
    tool.setBitmapSelected(1000);
    EXPECT_EQ(tool.getSelectedBitmapID(), tool.getNofBitmaps() - 1);
}

TEST_F(BitmapDirectory, ChangingFiltersOrDirectoryRebuildsTheList)
{
    BitmapResourceTool tool(dir.path(), 58);
    QPushButton button;
    tool.addMenuToPushButton(&button);
    const int all = tool.getNofBitmaps();
    // Attached after the menu was built, so the initial selection is not counted and the two
    // changes below give exactly two signals.
    QSignalSpy changed(&tool, &BitmapResourceTool::bitmapChanged);
    tool.setBitmapProperties(B::DEPTH_8 | B::GRAYSCALE);
    EXPECT_EQ(tool.getBitmapProperties(), B::DEPTH_8 | B::GRAYSCALE);
    EXPECT_EQ(tool.getNofBitmaps(), 1);
    EXPECT_LT(1, all);
    // A directory that does not exist counts as an empty one: the list is cleared, the button
    // disabled and a null image signalled, so receivers of bitmapChanged must accept null.
    tool.handleBitmapDirectoryChanged(dir.filePath("absent"));
    EXPECT_EQ(tool.getNofBitmaps(), 0);
    EXPECT_EQ(tool.getSelectedBitmap(), nullptr);
    EXPECT_FALSE(button.isEnabled());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).value<const QImage*>(), nullptr);
    // Selecting in an empty list emits nothing, as there is no bitmap to clamp to.
    tool.setBitmapSelected(0);
    EXPECT_EQ(changed.count(), 2);
}
