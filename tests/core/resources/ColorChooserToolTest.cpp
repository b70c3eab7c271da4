/*
 * Checks how the colour chooser stores a foreground and a background colour, paints both on its
 * icon and tool bar button, and changes them through a modal dialog. Presses on the button become
 * choose signals, which the tool answers by opening the dialog and, if it is accepted, storing and
 * announcing the result. As the dialog blocks its caller, a test must queue the answer before it
 * triggers the dialog.
 */
#include <QApplication>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include "resources/ColorChooserButton.h"
#include "resources/ColorChooserTool.h"

namespace
{

// Answers the next colour dialog: picks the colour, or cancels when it is invalid.
void answerColorDialog(const QColor& color)
{
    // The zero timer cannot fire until an event loop runs, here the dialog's own loop inside the
    // call under test. The colour is captured by value because this function has returned by then.
    QTimer::singleShot(0,
                       [color]
                       {
                           auto* dialog =
                               qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
                           ASSERT_NE(dialog, nullptr);
                           if (color.isValid())
                           {
                               dialog->setCurrentColor(color);
                               dialog->accept();
                           }
                           else
                           {
                               dialog->reject();
                           }
                       });
}

} // namespace

TEST(ColorChooser, TheIconShowsTheForegroundOverTheBackground)
{
    ColorChooserTool tool;
    EXPECT_EQ(tool.getFGColor(), 0xFF000000u);
    EXPECT_EQ(tool.getBGColor(), 0xFFFFFFFFu);
    QSignalSpy fg(&tool, &ColorChooserTool::fgColorChanged);
    QSignalSpy bg(&tool, &ColorChooserTool::bgColorChanged);
    QToolBar toolBar;
    QToolButton* button = tool.addButtonToToolBar(&toolBar);
    EXPECT_EQ(button->objectName(), QStringLiteral("Color Chooser Tool"));
    EXPECT_EQ(button->text(), QStringLiteral("Color Chooser Tool"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Choose a color from a palette"));

    tool.setFGColor(0xFF102030u);
    tool.setBGColor(0xFFC0B0A0u);
    // Asserted rather than expected, since at(0) on an empty spy would be out of range.
    ASSERT_EQ(fg.count(), 1);
    EXPECT_EQ(fg.at(0).at(0).value<QRgb>(), 0xFF102030u);
    ASSERT_EQ(bg.count(), 1);
    EXPECT_EQ(bg.at(0).at(0).value<QRgb>(), 0xFFC0B0A0u);

    // The button's icon is rendered at the size of the tool's pixmap so that the same pixel
    // coordinates apply to both images.
    for (const QImage& icon :
         {tool.getIcon().toImage(), button->icon().pixmap(tool.getIcon().size()).toImage()})
    {
        EXPECT_EQ(icon.pixel(9, 9), 0xFF102030u) << "inside the foreground square";
        EXPECT_EQ(icon.pixel(16, 16), 0xFFC0B0A0u) << "background where it is not covered";
        EXPECT_EQ(icon.pixel(4, 4), 0xFF000000u) << "outlined in black";
        EXPECT_EQ(icon.pixel(18, 12), 0xFF000000u);
    }
}

TEST(ColorChooser, LeftAndRightButtonsAskForTheTwoColours)
{
    ColorChooserButton button;
    QSignalSpy fg(&button, &ColorChooserButton::chooseFGColor);
    QSignalSpy bg(&button, &ColorChooserButton::chooseBGColor);
    QSignalSpy clicked(&button, &QToolButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::RightButton);
    QTest::mouseClick(&button, Qt::MiddleButton);
    EXPECT_EQ(fg.count(), 1);
    EXPECT_EQ(bg.count(), 1);
    EXPECT_EQ(clicked.count(), 0) << "no ordinary click";
    EXPECT_FALSE(button.isDown());

    button.setCheckable(true);
    button.setChecked(true);
    // Spy counts accumulate, so staying at 1 means the checked button emitted nothing.
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::RightButton);
    EXPECT_EQ(fg.count(), 1) << "nothing happens while toggled on";
    EXPECT_EQ(bg.count(), 1);
}

TEST(ColorChooser, AChosenColourIsOpaqueAndACancelledDialogChangesNothing)
{
    ColorChooserTool tool;
    QToolBar toolBar;
    QToolButton* button = tool.addButtonToToolBar(&toolBar);
    QSignalSpy fg(&tool, &ColorChooserTool::fgColorChanged);
    QSignalSpy bg(&tool, &ColorChooserTool::bgColorChanged);

    // 200, 10, 20 is C8 0A 14 in hex, and the alpha of 40 must come back as FF.
    answerColorDialog(QColor(200, 10, 20, 40));
    // Puts the button in the pressed state by hand, as the handler is called directly without a
    // mouse press; it must be released once the dialog ends.
    button->setDown(true);
    tool.handleChooseFGColor();
    EXPECT_EQ(tool.getFGColor(), 0xFFC80A14u);
    EXPECT_EQ(fg.count(), 1);
    EXPECT_FALSE(button->isDown());

    answerColorDialog(QColor());
    button->setDown(true);
    tool.handleChooseBGColor();
    EXPECT_EQ(tool.getBGColor(), 0xFFFFFFFFu);
    EXPECT_EQ(bg.count(), 0);
    EXPECT_FALSE(button->isDown());

    // A right press on the real button opens the dialog for the background.
    answerColorDialog(QColor(1, 2, 3));
    // The press alone opens the dialog and returns after it closes, so the new colour can be read
    // at once with no release event.
    QTest::mousePress(button, Qt::RightButton);
    EXPECT_EQ(tool.getBGColor(), 0xFF010203u);
    EXPECT_EQ(bg.count(), 1);
}

namespace
{

// Parent widget that counts the context menu events its child leaves unaccepted, which Qt passes
// up to the parent.
class ContextMenuCounter : public QWidget
{
public:
    int requests = 0;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        ++requests;
        event->accept();
    }
};

} // namespace

TEST(ColorChooser, ARightClickIsNotAlsoAContextMenuRequest)
{
    // In the main window the tool bar answers a context menu request with its own menu.
    ContextMenuCounter parent;
    ColorChooserButton* button = new ColorChooserButton(&parent);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QSignalSpy bg(button, &ColorChooserButton::chooseBGColor);
    // Through the window, where the toolkit turns right clicks into context menu requests.
    QTest::mouseClick(parent.windowHandle(), Qt::RightButton, Qt::NoModifier,
                      button->geometry().center());
    // Proves the click reached the button; without it, zero requests could also mean a missed
    // click.
    EXPECT_EQ(bg.count(), 1);
    EXPECT_EQ(parent.requests, 0);
}
