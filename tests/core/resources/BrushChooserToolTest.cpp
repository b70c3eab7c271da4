/*
 * Runs the brush chooser against a real temporary directory and checks its menus, ids, selection,
 * signals and the files it writes. SetUp() fills the directory with five brushes that load and
 * several entries that must be skipped; each test then builds a chooser on it, and most add the
 * tool button next. Ids follow the walk through the directories, sub-directories first, and tie
 * together a brush, its menu entry and the selection. A spy on brushChanged shows when the chooser
 * announces a selection and with which brush. The last test covers the registry that hands out the
 * chooser tools.
 */
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "BrushTestImages.h"
#include "model/SurfelInterface.h"
#include "resources/BrushChooserTool.h"
#include "resources/CoreResourceTools.h"

typedef SurfelInterface S;

namespace
{

// A brush directory as users keep one: brushes at the top and in a sub-directory "soft", and
// beside them files that are not brushes, broken brushes and an empty sub-directory.
class BrushChooser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir root(dir.path());
        ASSERT_TRUE(root.mkpath("soft"));
        ASSERT_TRUE(root.mkpath("empty"));
        // Alpha, Beta, the two soft ones and "Broken Bitmaps" below make the five brushes that the
        // tests count on.
        saveBrush(dir.path(), "Alpha", 1);
        saveBrush(dir.path(), "Beta", 2);
        saveBrush(dir.filePath("soft"), "Soft One", 3);
        saveBrush(dir.filePath("soft"), "Soft Two", 4);
        ASSERT_TRUE(writeAll(dir.filePath("notes.txt"), "not a brush"));
        // The last letter of the magic is wrong.
        ASSERT_TRUE(writeAll(dir.filePath("broken.kvb"), "KVLRBDFX\n4 4\n0\n"));
        // Two channels are announced, but the text ends after the property number of the first.
        ASSERT_TRUE(writeAll(dir.filePath("truncated.kvb"), "KVLRBDFT\n4 4\n2\n8 "));
        ASSERT_TRUE(writeAll(dir.filePath("soft/garbage.kvb"), QByteArray(300, '\xff')));
        // Has the right ending and magic but no size, and a name like that of a channel's bitmap.
        ASSERT_TRUE(writeAll(dir.filePath("BetaDiff.Color.bmp.kvb"), "KVLRBDFT"));
        // A brush whose bitmaps are broken still loads (without channels); a pipe would
        // block a reader for ever and a link may point anywhere, so neither is opened.
        ASSERT_TRUE(writeAll(dir.filePath("soft/Broken Bitmaps.kvb"),
                             "KVLRBDFT\n4 4\n1\n8 junk.bmp alpha junk.bmp\n"));
        ASSERT_TRUE(writeAll(dir.filePath("soft/junk.bmp"), "BM not really"));
        ASSERT_EQ(mkfifo(dir.filePath("pipe.kvb").toLocal8Bit().constData(), 0644), 0);
        // Points to a brush that loads, so following the link would show up as a sixth brush.
        ASSERT_TRUE(QFile::link(dir.filePath("Alpha.kvb"), dir.filePath("link.kvb")));
    }

    // Returns nothing because ASSERT needs a void function. A failed save is recorded, but SetUp()
    // itself goes on.
    static void saveBrush(const QString& directory, const char* name, int seed)
    {
        Brush brush(QString::fromLatin1(name), QSize(8, 8));
        const QImage image = makeTestImage(8, 8, seed);
        brush.setChannel(S::DIFFUSE_COLOR, 1.0f, &image);
        brush.setAlphaChannel(S::DIFFUSE_COLOR, &image);
        brush.setChannel(S::POSITION, 1.0f, &image);
        ASSERT_EQ(brush.save(directory), 1);
    }

    // The brush entries of a menu (not its sub-menus), by text.
    static QStringList entryTexts(const QMenu* menu)
    {
        QStringList texts;
        for (QAction* action : menu->actions())
        {
            // An action that opens a sub-menu is recognised by having a menu; separators carry no
            // brush either.
            if (action->menu() == nullptr && !action->isSeparator())
            {
                texts << action->text();
            }
        }
        return texts;
    }

    // Gives null when no sub-menu has the title.
    static QMenu* subMenu(const QMenu* menu, const QString& title)
    {
        for (QAction* action : menu->actions())
        {
            if (action->menu() != nullptr && action->menu()->title() == title)
            {
                return action->menu();
            }
        }
        return nullptr;
    }

    // Takes the first action with this text, sub-menus included, or gives null. It looks at one
    // menu only and does not descend.
    static QAction* entry(const QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions())
        {
            if (action->text() == text)
            {
                return action;
            }
        }
        return nullptr;
    }

    // Both members outlive the choosers, which are locals of the tests. The directory is removed
    // with the fixture.
    QTemporaryDir dir;
    QToolBar toolBar;
};

} // namespace

TEST_F(BrushChooser, NumbersBrushesAcrossSubMenusInWalkOrder)
{
    BrushChooserTool chooser(dir.path());
    // Connected before the button is added, so that the first selection, made while adding it, is
    // counted.
    QSignalSpy changed(&chooser, &BrushChooserTool::brushChanged);
    QToolButton* button = chooser.addButtonToToolBar(&toolBar);

    ASSERT_EQ(chooser.getNofBrushes(), 5) << "only the brushes that load are listed";
    QMenu* menu = chooser.getMenu();
    EXPECT_EQ(menu->title(), QStringLiteral("Brushes"));
    EXPECT_TRUE(menu->isTearOffEnabled());
    QMenu* soft = subMenu(menu, "soft");
    ASSERT_NE(soft, nullptr);
    EXPECT_TRUE(soft->isTearOffEnabled());
    // A directory without brushes still gets its sub-menu.
    EXPECT_NE(subMenu(menu, "empty"), nullptr);
    // The entries are in the order of their names, not in the order SetUp() wrote them.
    EXPECT_EQ(entryTexts(soft), (QStringList{"Broken Bitmaps", "Soft One", "Soft Two"}));
    EXPECT_EQ(entryTexts(menu), (QStringList{"Alpha", "Beta"}));

    // Sub-directories come first; their ids continue into the main menu.
    const std::pair<const char*, QMenu*> expected[] = {{"Broken Bitmaps", soft},
                                                       {"Soft One", soft},
                                                       {"Soft Two", soft},
                                                       {"Alpha", menu},
                                                       {"Beta", menu}};
    // Ids 0 to 2 fall to the sub-menu and 3 and 4 to the main menu. The id must agree in three
    // places: the chooser's list, the brush itself and the data of its menu entry.
    for (int id = 0; id < 5; ++id)
    {
        SCOPED_TRACE(id);
        const Brush* brush = chooser.getBrush(id);
        EXPECT_EQ(brush->getName(), QString::fromLatin1(expected[id].first));
        EXPECT_EQ(brush->getMenuId(), id);
        EXPECT_EQ(brush->getPopupMenu(), expected[id].second);
        EXPECT_EQ(entry(expected[id].second, brush->getName())->data().toInt(), id);
    }
    EXPECT_EQ(chooser.getBrush(1)->getDirectory(), dir.filePath("soft"));
    // Id 0 is "Broken Bitmaps": its definition could be read, but its one bitmap could not.
    EXPECT_EQ(chooser.getBrush(0)->getNumOfUsedChannels(), 0);

    EXPECT_EQ(chooser.getSelectedBrushID(), 0);
    EXPECT_EQ(chooser.getSelectedBrush(), chooser.getBrush(0));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->menu(), menu);
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(button->objectName(), QStringLiteral("Brush Chooser Tool"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Choose a brush"));
    ASSERT_EQ(changed.count(), 1);
    // The argument travels in a QVariant and has to be taken out with the exact type, const
    // Brush*.
    EXPECT_EQ(changed.at(0).at(0).value<const Brush*>(), chooser.getBrush(0));

    // Choosing an entry of the sub-menu selects its brush.
    entry(soft, "Soft Two")->trigger();
    EXPECT_EQ(chooser.getSelectedBrushID(), 2);
    EXPECT_EQ(changed.last().at(0).value<const Brush*>(), chooser.getBrush(2));
}

TEST_F(BrushChooser, SelectingPastTheEndTakesTheLastBrush)
{
    // Removed before the chooser is built, which leaves four brushes with the ids 0 to 3.
    ASSERT_TRUE(QFile::remove(dir.filePath("Beta.kvb")));
    BrushChooserTool chooser(dir.path());
    chooser.addButtonToToolBar(&toolBar);
    ASSERT_EQ(chooser.getNofBrushes(), 4);
    QSignalSpy changed(&chooser, &BrushChooserTool::brushChanged);
    // 100 is beyond the last id and is cut to 3; the signal is still sent once.
    chooser.setBrushSelected(100);
    EXPECT_EQ(chooser.getSelectedBrushID(), 3);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<const Brush*>(), chooser.getBrush(3));
    chooser.setBrushSelected(1);
    EXPECT_EQ(chooser.getSelectedBrush(), chooser.getBrush(1));
    // The handler for menu entries does not cut to the last brush as setBrushSelected() does: 7 is
    // ignored and brush 1 stays selected.
    chooser.handleBrushSelected(7);
    EXPECT_EQ(chooser.getSelectedBrushID(), 1) << "an unknown id changes nothing";
}

TEST_F(BrushChooser, WithoutBrushesNothingIsSelectedAndTheButtonIsOff)
{
    QTemporaryDir empty;
    ASSERT_TRUE(writeAll(empty.filePath("readme.txt"), "no brushes here"));
    // An existing directory without brushes and one that does not exist must behave alike.
    for (const QString& directory : {empty.path(), dir.filePath("missing")})
    {
        SCOPED_TRACE(directory.toStdString());
        BrushChooserTool chooser(directory);
        QSignalSpy changed(&chooser, &BrushChooserTool::brushChanged);
        QToolButton* button = chooser.addButtonToToolBar(&toolBar);
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(chooser.getSelectedBrushID(), -1);
        EXPECT_EQ(chooser.getSelectedBrush(), nullptr);
        // The absence of a brush is announced as well, once and with a null pointer, so that
        // listeners can drop an earlier brush.
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).value<const Brush*>(), nullptr);
        // With nothing to select there is no last brush to fall back on, and no further signal.
        chooser.setBrushSelected(3);
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST_F(BrushChooser, DisplayParametersShowNamesWhenNothingElseWouldShow)
{
    BrushChooserTool chooser(dir.path());
    chooser.addButtonToToolBar(&toolBar);
    QSignalSpy changed(&chooser, &BrushChooserTool::brushChanged);

    struct Case
    {
        unsigned width, height;
        bool bitmaps, names, alpha;
        // Differs from names in the third case: with both bitmaps and names off the entries would
        // be blank, so the chooser turns the names on.
        bool expectNames;
        bool rebuilds;
    };
    // The cases build on each other, as all run on one chooser. The first repeats the current
    // values and so must not rebuild the menu.
    const Case cases[] = {
        {32, 32, true, true, true, true, false}, // the defaults: nothing happens
        {16, 8, true, false, true, false, true},
        {16, 8, false, false, false, true, true},
        {24, 12, true, true, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        // The spy keeps counting over all cases, so only the difference belongs to this one. A
        // rebuild sends the signal exactly once.
        const int before = changed.count();
        chooser.setDisplayParameters(c.width, c.height, c.bitmaps, c.names, c.alpha);
        EXPECT_EQ(changed.count() - before, c.rebuilds ? 1 : 0);
        unsigned width, height;
        bool bitmaps, names, alpha;
        chooser.getDisplayParameters(&width, &height, &bitmaps, &names, &alpha);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(bitmaps, c.bitmaps);
        EXPECT_EQ(names, c.expectNames);
        EXPECT_EQ(alpha, c.alpha);

        // Looked up again after each change, because a rebuild may replace the entries. Without
        // names the texts are empty, so the first entry with an empty text is taken.
        const QAction* alphaEntry = entry(chooser.getMenu(), names ? "Alpha" : "");
        ASSERT_NE(alphaEntry, nullptr);
        EXPECT_EQ(alphaEntry->icon().isNull(), !c.bitmaps);
        if (c.bitmaps)
        {
            const QList<QSize> sizes = alphaEntry->icon().availableSizes();
            ASSERT_FALSE(sizes.isEmpty());
            // The preview has seven tiles side by side: 16 x 8 per tile gives an icon of 112 x 8.
            EXPECT_EQ(sizes.first(), QSize(int(7 * c.width), int(c.height)));
        }
    }
}

TEST_F(BrushChooser, AnAddedBrushIsListedSavedAndSelected)
{
    BrushChooserTool chooser(dir.path());
    chooser.addButtonToToolBar(&toolBar);
    QSignalSpy changed(&chooser, &BrushChooserTool::brushChanged);

    Brush* made = new Brush(QStringLiteral("New Dot"), QSize(4, 4));
    const QImage image = makeTestImage(4, 4, 8);
    made->setChannel(S::SHININESS, 1.0f, &image);
    EXPECT_EQ(chooser.addAndSelectBrush(made), 1);
    EXPECT_EQ(chooser.getNofBrushes(), 6);
    // Five brushes with the ids 0 to 4 were there, so the new one gets 5.
    EXPECT_EQ(made->getMenuId(), 5);
    // This brush was not loaded from anywhere, so it goes to the main menu and its file to the top
    // directory.
    EXPECT_EQ(made->getPopupMenu(), chooser.getMenu());
    EXPECT_EQ(entry(chooser.getMenu(), "New Dot")->data().toInt(), 5);
    EXPECT_TRUE(QFile::exists(dir.filePath("New Dot.kvb")));
    EXPECT_EQ(chooser.getSelectedBrush(), made);
    EXPECT_EQ(changed.last().at(0).value<const Brush*>(), made);

    // A copy of a brush of the sub-directory goes into its sub-menu and its directory.
    Brush* copy = new Brush(chooser.getBrush(1));
    // Renamed before it is added, since the file is named after the brush and would otherwise
    // replace "Soft One".
    copy->setName(QStringLiteral("Soft Copy"));
    EXPECT_EQ(chooser.addAndSelectBrush(copy), 1);
    // The new entry is appended at the end and not sorted in.
    EXPECT_EQ(entryTexts(subMenu(chooser.getMenu(), "soft")),
              (QStringList{"Broken Bitmaps", "Soft One", "Soft Two", "Soft Copy"}));
    EXPECT_TRUE(QFile::exists(dir.filePath("soft/Soft Copy.kvb")));
    EXPECT_EQ(chooser.getSelectedBrushID(), 6);

    // A rebuild finds both on disk.
    chooser.handleBrushDirectoryChanged(dir.path());
    // The five from SetUp() and the two just saved. As the directory is read again, this shows
    // that both files can be loaded.
    EXPECT_EQ(chooser.getNofBrushes(), 7);
}

TEST_F(BrushChooser, AnUpdatedBrushShowsItsNewPreview)
{
    BrushChooserTool chooser(dir.path());
    chooser.addButtonToToolBar(&toolBar);
    // In the walk order id 3 is "Alpha", the first brush after the three of the sub-directory.
    Brush* brush = chooser.getBrush(3);
    QAction* item = entry(chooser.getMenu(), "Alpha");
    // 224 x 32 is the whole strip at the default tile size: seven tiles of 32. The image is taken
    // now, before the icon is replaced.
    const QImage before = item->icon().pixmap(QSize(224, 32)).toImage();
    brush->removeAllChannels();
    QSignalSpy changed(&chooser, &BrushChooserTool::brushChanged);
    chooser.updateBrushBitmap(brush);
    // Read through the same action as before: the update changes the existing entry.
    const QImage after = item->icon().pixmap(QSize(224, 32)).toImage();
    EXPECT_NE(before, after);
    EXPECT_EQ(after.pixel(5, 5), 0xFF000000u) << "no channel left: a black tile";
    ASSERT_EQ(changed.count(), 1);
    // The signal names the selected brush, here id 0, and not the updated one with id 3.
    EXPECT_EQ(changed.at(0).at(0).value<const Brush*>(), chooser.getSelectedBrush());
}

TEST_F(BrushChooser, APushButtonGetsTheMenuAndIsEnabledOnlyWithBrushes)
{
    BrushChooserTool chooser(dir.path());
    QPushButton button;
    chooser.addMenuToPushButton(&button);
    EXPECT_EQ(button.menu(), chooser.getMenu());
    EXPECT_TRUE(button.isEnabled());
    // The button stays attached over a change of directory and is switched off when the new one
    // holds no brushes.
    chooser.handleBrushDirectoryChanged(dir.filePath("empty"));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(chooser.getBrushDirectory(), dir.filePath("empty"));
}

TEST(CoreResourceTools, ForgetsChoosersThatWereDeleted)
{
    CoreResourceTools* tools = CoreResourceTools::getInstance();
    EXPECT_EQ(tools, CoreResourceTools::getInstance());
    // The tools are null until one has been set.
    EXPECT_EQ(tools->getBitmapManagerTool(), nullptr);
    auto chooser = std::make_unique<BrushChooserTool>(QStringLiteral("/nonexistent"));
    auto colours = std::make_unique<ColorChooserTool>();
    // Only the bare pointers are handed over; the test keeps the ownership and deletes both tools
    // further down.
    tools->setBrushChooserTool(chooser.get());
    tools->setColorChooserTool(colours.get());
    EXPECT_EQ(tools->getBrushChooserTool(), chooser.get());
    EXPECT_EQ(tools->getColorChooserTool(), colours.get());
    chooser.reset();
    colours.reset();
    EXPECT_EQ(tools->getBrushChooserTool(), nullptr);
    EXPECT_EQ(tools->getColorChooserTool(), nullptr);
    // Ends the shared instance, so that a later test starts with a new one.
    CoreResourceTools::destroyInstance();
}
