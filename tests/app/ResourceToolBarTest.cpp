/*
 * Checks that a resource tool bar builds its three tools, registers them with the
 * CoreResourceTools singleton and withdraws them when it is destroyed. The first test uses a tool
 * bar on its own: it points the shared Configuration at a temporary brush directory before the bar
 * exists, and destroys both singletons at the end. The second test looks at the bar inside the
 * application window, which the WindowTest fixture starts.
 */
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

#include "ResourceToolBar.h"
#include "WindowFixture.h"
#include "model/SurfelInterface.h"
#include "resources/BitmapManagerDialogImpl.h"
#include "resources/BitmapManagerTool.h"
#include "resources/Brush.h"
#include "resources/BrushChooserTool.h"
#include "resources/ColorChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "services/Configuration.h"

namespace
{

// Writes one brush of 4 by 4 pixels with a single filled channel. The ASSERT leaves only this
// helper, so the calling test runs on after a failed save.
void saveBrush(const QString& directory, const QString& name)
{
    Brush brush(name, QSize(4, 4));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    brush.setChannel(SurfelInterface::DIFFUSE_COLOR, 1.0f, &image);
    ASSERT_EQ(brush.save(directory), 1);
}

} // namespace

TEST(ResourceToolBar, HoldsAndRegistersTheColourAndBrushChoosers)
{
    QTemporaryDir brushes;
    saveBrush(brushes.path(), QStringLiteral("Dot"));
    // Set before the bar is built, so that its brush chooser starts with the one brush "Dot", on
    // which the name and the count below depend.
    Configuration::getInstance()->setBrushDirectory(brushes.path());
    {
        // The inner block ends the bar's life before the checks at the end of the test.
        ResourceToolBar toolBar;
        EXPECT_EQ(toolBar.windowTitle(), QStringLiteral("Resource Tool Bar"));
        toolBar.initialize();
        // A second set-up replaces the tools and their buttons.
        toolBar.initialize();
        // The search covers the whole subtree, so a button left over from the first call would
        // raise the count to 2.
        EXPECT_EQ(toolBar.findChildren<QToolButton*>("Color Chooser Tool").size(), 1);
        // Both spaces belong to the object name; the search compares it exactly.
        EXPECT_EQ(toolBar.findChildren<QToolButton*>("Bitmap  Manager Tool").size(), 1);
        EXPECT_EQ(toolBar.findChildren<QToolButton*>("Brush Chooser Tool").size(), 1);
        // The brush builder sits between the colours and the brushes.
        QStringList order;
        for (QAction* action : toolBar.actions())
        {
            // Actions for which the bar has no widget are left out of the order.
            if (QWidget* widget = toolBar.widgetForAction(action))
            {
                order << widget->objectName();
            }
        }
        EXPECT_EQ(order, (QStringList{"Color Chooser Tool", "Bitmap  Manager Tool",
                                      "Brush Chooser Tool"}));
        CoreResourceTools* tools = CoreResourceTools::getInstance();
        EXPECT_EQ(tools->getColorChooserTool(), toolBar.getColorChooserTool());
        ASSERT_EQ(tools->getBitmapManagerTool(), toolBar.getBitmapManagerTool());
        // The comparison above would also hold for two null pointers.
        ASSERT_NE(tools->getBitmapManagerTool(), nullptr);

        // The builder finds the registered choosers: it shows the selected brush.
        toolBar.getBitmapManagerTool()->getToolButton()->click();
        BitmapManagerDialogImpl* builder = toolBar.getBitmapManagerTool()->getDialog();
        ASSERT_NE(builder, nullptr);
        EXPECT_TRUE(builder->isVisible());
        EXPECT_EQ(builder->findChild<QLineEdit*>("brushNameLineEdit")->text(),
                  QStringLiteral("Dot"));
        ASSERT_EQ(tools->getBrushChooserTool(), toolBar.getBrushChooserTool());
        BrushChooserTool* chooser = tools->getBrushChooserTool();
        EXPECT_EQ(chooser->getBrushDirectory(), brushes.path());
        EXPECT_EQ(chooser->getNofBrushes(), 1);

        // A new brush directory in the settings reaches the chooser.
        QTemporaryDir other;
        saveBrush(other.path(), QStringLiteral("One"));
        saveBrush(other.path(), QStringLiteral("Two"));
        // Attached after both brushes are saved, so it counts one signal for the change of
        // directory, not one for each of the two brushes.
        QSignalSpy changed(chooser, &BrushChooserTool::brushChanged);
        Configuration::getInstance()->setBrushDirectory(other.path());
        EXPECT_EQ(chooser->getNofBrushes(), 2);
        EXPECT_EQ(changed.count(), 1);
    }
    EXPECT_EQ(CoreResourceTools::getInstance()->getBrushChooserTool(), nullptr)
        << "deleted with the tool bar";
    EXPECT_EQ(CoreResourceTools::getInstance()->getColorChooserTool(), nullptr);
    EXPECT_EQ(CoreResourceTools::getInstance()->getBitmapManagerTool(), nullptr);
    // Singletons outlive a test in the same process; the configuration would carry the path of a
    // deleted temporary directory into the next one.
    CoreResourceTools::destroyInstance();
    Configuration::destroyInstance();
}

TEST_F(WindowTest, TheResourceToolBarSitsBetweenFileAndMiscellaneous)
{
    ASSERT_TRUE(startWindow());
    QList<QToolBar*> bars = window->findChildren<QToolBar*>();
    QStringList titles;
    for (QToolBar* bar : bars)
    {
        titles << bar->windowTitle();
    }
    // The tool manager's bar follows the resource tools.
    EXPECT_EQ(titles, (QStringList{"File Operations", "Resource Tool Bar", "Tools",
                                   "Miscellaneous Stuff"}));
    // Index 1 is the second title in the list above; the cast yields null if that bar is of
    // another class.
    auto* resources = qobject_cast<ResourceToolBar*>(bars.at(1));
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(window->toolBarArea(resources), Qt::TopToolBarArea);
    EXPECT_EQ(CoreResourceTools::getInstance()->getColorChooserTool(),
              resources->getColorChooserTool());
    EXPECT_EQ(CoreResourceTools::getInstance()->getBrushChooserTool(),
              resources->getBrushChooserTool());
    EXPECT_EQ(CoreResourceTools::getInstance()->getBitmapManagerTool(),
              resources->getBitmapManagerTool());
}
