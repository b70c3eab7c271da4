/*
 * Loads the brushes and bitmaps of the runtime directory through the chooser tools and checks what
 * arrives. Each test attaches a chooser to a button, then compares the number of entries and the
 * submenu titles with fixed lists, so adding or removing a bundled file means changing the numbers
 * here. The brushes are also looked up by name and examined channel by channel, down to single
 * values of the sculpting profiles.
 */
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include "model/SurfelInterface.h"
#include "resources/BitmapResourceTool.h"
#include "resources/BrushChooserTool.h"

typedef SurfelInterface S;

namespace
{

// Collects the titles in menu order and one level deep; actions without a submenu are plain
// entries and are skipped.
QStringList subMenuTitles(const QMenu* menu)
{
    QStringList titles;
    for (const QAction* action : menu->actions())
    {
        if (action->menu() != nullptr)
        {
            titles << action->menu()->title();
        }
    }
    return titles;
}

// Returns the first brush with exactly this name, or null if there is none, so callers have to
// check before use.
const Brush* findBrush(const BrushChooserTool& chooser, const QString& name)
{
    for (int i = 0; i < chooser.getNofBrushes(); ++i)
    {
        if (chooser.getBrush(i)->getName() == name)
        {
            return chooser.getBrush(i);
        }
    }
    return nullptr;
}

// The largest value of any component of a channel.
float peak(const BrushChannel* channel)
{
    // Starting at zero means that an empty channel, or one with only negative values, has a peak
    // of 0.
    float most = 0.0f;
    for (int c = 0; c < channel->getNOfComponents(); ++c)
    {
        const ChannelComponent* component = channel->getComponent(c);
        for (int i = 0; i < component->getNOfValues(); ++i)
        {
            most = std::max(most, component->getValues()[i]);
        }
    }
    return most;
}

} // namespace

TEST(BundledBrushes, PaintAndSculptOutOfTheBox)
{
    // The directory macro must expand to a string literal, because it is joined with the
    // neighbouring literal at compile time.
    BrushChooserTool chooser(QStringLiteral(TESSALY_RUNTIME_DIR "/Brushes"));
    QPushButton button;
    chooser.addMenuToPushButton(&button);
    ASSERT_EQ(chooser.getNofBrushes(), 10);
    EXPECT_EQ(subMenuTitles(chooser.getMenu()), (QStringList{"Colours", "Sculpt", "Textures"}));

    // The channel count covers the whole brush, while the alpha flag and the peak are checked for
    // the one listed property only.
    struct Expected
    {
        const char* name;
        int channels;
        int property;
        bool alpha;
        int size;
    };
    const Expected expected[] = {
        {"Soft Round", 1, S::DIFFUSE_COLOR, true, 32},
        {"Hard Round", 1, S::DIFFUSE_COLOR, true, 32},
        {"Soft Green", 1, S::DIFFUSE_COLOR, true, 32},
        {"Soft Yellow", 1, S::DIFFUSE_COLOR, true, 32},
        {"Striped", 1, S::DIFFUSE_COLOR, true, 32},
        {"Bump", 1, S::POSITION, false, 32},
        {"Ridge", 1, S::POSITION, true, 32},
        {"Glossy", 5, S::SHININESS, true, 32},
        // The textures keep their bitmaps' resolution.
        {"Checker", 1, S::DIFFUSE_COLOR, false, 64},
        {"Logo", 1, S::DIFFUSE_COLOR, false, 128},
    };
    for (const Expected& e : expected)
    {
        // Adds the brush's name to any failure below, which would otherwise not tell the rows
        // apart.
        SCOPED_TRACE(e.name);
        const Brush* brush = findBrush(chooser, QString::fromLatin1(e.name));
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->getSize(), QSize(e.size, e.size));
        EXPECT_EQ(brush->getNumOfUsedChannels(), e.channels);
        ASSERT_TRUE(brush->hasChannel(e.property));
        EXPECT_EQ(brush->hasAlphaChannel(e.property), e.alpha);
        EXPECT_GT(peak(brush->getChannel(e.property)), 0.3f) << "the channel is not blank";
    }
    const Brush* glossy = findBrush(chooser, "Glossy");
    // The table looks at the shininess of this brush only; these are three more of its five
    // channels.
    for (int property : {S::AMBIENT_COEFFICIENT, S::DIFFUSE_COEFFICIENT, S::SPECULAR_COEFFICIENT})
    {
        EXPECT_TRUE(glossy->hasChannel(property)) << property;
    }
    // The sculpting profiles rise towards the middle.
    const ChannelComponent* bump =
        findBrush(chooser, "Bump")->getChannel(S::POSITION)->getComponent(0);
    // The middle of a 32 by 32 bitmap against its corner.
    EXPECT_GT(bump->getValue(16, 16), 0.95f);
    EXPECT_LT(bump->getValue(0, 0), 0.05f);
    const ChannelComponent* ridge =
        findBrush(chooser, "Ridge")->getChannel(S::POSITION)->getComponent(0);
    // Here 5 is well away from the middle of the second axis, yet the value must stay above 0.9:
    // the ridge runs along that axis and falls off only along the first, as the value at (0, 5)
    // shows.
    EXPECT_GT(ridge->getValue(16, 5), 0.9f);
    EXPECT_LT(ridge->getValue(0, 5), 0.1f);
}

TEST(BundledBitmaps, AreListedByTheBrushBuildersChooser)
{
    // Both depths and both colour kinds are asked for, so the count below takes in grey and
    // coloured bitmaps alike.
    BitmapResourceTool tool(QStringLiteral(TESSALY_RUNTIME_DIR "/Bitmaps"),
                            BitmapUserData::DEPTH_8 | BitmapUserData::DEPTH_32 |
                                BitmapUserData::GRAYSCALE | BitmapUserData::COLOR);
    QPushButton button;
    tool.addMenuToPushButton(&button);
    EXPECT_EQ(tool.getNofBitmaps(), 7);
    EXPECT_EQ(subMenuTitles(tool.getMenu()), QStringList{"Masks"});
    int grey = 0;
    for (int i = 0; i < tool.getNofBitmaps(); ++i)
    {
        grey += tool.getBitmap(i)->isGrayscale() ? 1 : 0;
    }
    EXPECT_EQ(grey, 4) << "three masks and the noise";
}
