/*
 * Checks how long the dialog behind a tool bar button lives: the first readBrushBitmaps() creates
 * it, later reads and clicks reuse it, and it dies with the tool. A brush is first saved to a
 * temporary directory and a chooser for that directory is registered with the CoreResourceTools
 * singleton, so the dialog has a brush to show. The singletons are torn down at the end to leave
 * no state for other tests.
 */
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "BrushTestImages.h"
#include "model/SurfelInterface.h"
#include "resources/BitmapManagerDialogImpl.h"
#include "resources/BitmapManagerTool.h"
#include "resources/CoreResourceTools.h"
#include "services/Configuration.h"

TEST(BitmapManagerTool, ItsButtonOpensTheOneBuilder)
{
    QTemporaryDir brushes;
    Brush brush(QStringLiteral("Dot"), QSize(4, 4));
    const QImage image = makeTestImage(4, 4, 1);
    brush.setChannel(SurfelInterface::DIFFUSE_COLOR, 1.0f, &image);
    ASSERT_EQ(brush.save(brushes.path()), 1);
    BrushChooserTool chooser(brushes.path());
    chooser.handleBrushDirectoryChanged(brushes.path());
    // The singleton is given the address of a local object, so destroyInstance() below runs while
    // chooser is still in scope.
    CoreResourceTools::getInstance()->setBrushChooserTool(&chooser);

    // QPointer turns null when its object is destroyed, so it can still be tested after the block,
    // where a raw pointer would dangle.
    QPointer<BitmapManagerDialogImpl> builder;
    {
        // Declared before the tool bar, the tool is destroyed after it and so outlives the button
        // that the bar owns.
        BitmapManagerTool tool;
        CoreResourceTools::getInstance()->setBitmapManagerTool(&tool);
        QToolBar toolBar;
        QToolButton* button = tool.addButtonToToolBar(&toolBar);
        EXPECT_EQ(button->parentWidget(), &toolBar);
        EXPECT_EQ(button->objectName(), QStringLiteral("Bitmap  Manager Tool"));
        EXPECT_EQ(button->text(), QStringLiteral("Bitmap Manager Tool"));
        EXPECT_EQ(button->toolTip(), QStringLiteral("Choose a set of bitmaps as brush"));
        EXPECT_TRUE(button->whatsThis().endsWith(
            QStringLiteral("Choose and combine the resource bitmaps.")));
        EXPECT_EQ(tool.getToolButton(), button);
        EXPECT_EQ(tool.getDialog(), nullptr) << "made on first use";

        tool.readBrushBitmaps();
        builder = tool.getDialog();
        ASSERT_NE(builder, nullptr);
        EXPECT_FALSE(builder->isVisible());
        tool.readBrushBitmaps();
        EXPECT_EQ(tool.getDialog(), builder) << "never a second one";

        button->click();
        EXPECT_EQ(tool.getDialog(), builder);
        EXPECT_TRUE(builder->isVisible());
        // "Dot" is the name of the one brush saved above, which shows that the dialog picked it
        // up.
        EXPECT_EQ(builder->findChild<QLineEdit*>("brushNameLineEdit")->text(),
                  QStringLiteral("Dot"));
        builder->close();
        button->click();
        EXPECT_TRUE(builder->isVisible()) << "closing only hides it";
    }
    EXPECT_TRUE(builder.isNull()) << "it goes with the tool";
    // The tool must also vanish from the singleton, which would otherwise hand out a dangling
    // pointer.
    EXPECT_EQ(CoreResourceTools::getInstance()->getBitmapManagerTool(), nullptr);
    CoreResourceTools::destroyInstance();
    Configuration::destroyInstance();
}
