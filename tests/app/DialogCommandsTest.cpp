/*
 * Checks that menu entries open their dialogs and sit in the expected places, and that the base
 * forms report buttons nobody handles. The window tests walk the real menu bar, the first of them
 * guided by a table of expected texts and captions. The last test needs no main window: it builds
 * the forms directly, clicks a button and collects Qt's log output in a global list through a
 * temporary message handler.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <functional>
#include <memory>

#include "AnimationDialogImpl.h"
#include "BrushViewerImpl.h"
#include "ConfigurationDialogImpl.h"
#include "DialogFixture.h"
#include "ImageExportDialogImpl.h"
#include "StatisticsDialogImpl.h"
#include "SurfelPropertiesDialogImpl.h"

namespace
{

// One row of expectations. The menu and text fields find the action, the caption finds the window
// it opens, and the other fields are compared with the action's properties.
struct Entry
{
    const char* menu;
    const char* text; // without "&"
    const char* objectName;
    const char* tip;
    const char* whatsThis;
    const char* caption;
};

const Entry entries[] = {
    {"File", "Export image...", "", "Export image buffer into image file",
     "Export the image buffer into an image file of user specified format", "Export Image"},
    {"Edit", "Surfel Properties...", "Surfel Properties...", "Surfel Properties...",
     "Choose the supported properties for the Surfels.", "Surfel Properties"},
    {"Edit", "Settings...", "Settings", "Settings...", "Configure Tessaly.", "Tessaly Settings"},
    {"Camera", "Animate...", "Animate", "Animate...", "", "Animation"},
    {"View", "Statistics...", "Statistics", "Statistics...", "", "Statistics"},
    {"View", "Brush...", "Brush...", "Show Available Brushes", "View the available brushes.",
     "Brush Viewer"},
};

// Returns the first visible window with this title, or null. The visibility check matters because
// a closed dialog that still exists remains among the top-level widgets. Captions have to be
// unique among the windows shown.
QWidget* shownWindow(const QString& caption)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        if (widget->isVisible() && widget->windowTitle() == caption)
        {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

// Each entry opens its dialog, a single window without parent that the entry shows again.
TEST_F(DialogTest, EachMenuEntryOpensItsDialog)
{
    ASSERT_TRUE(startWindow());
    const QString path = dataPath("scene.tly");
    writeScene(path, QStringLiteral("Tessaly Scene (*.tly)"), {"a"});
    window->setCurrentFileFilter(QStringLiteral("Tessaly Scene (*.tly)"));
    // A scene has to be loaded first: the Camera menu is disabled without one, and each action is
    // required to be enabled before it is triggered.
    window->load(path);
    for (const Entry& entry : entries)
    {
        SCOPED_TRACE(entry.text);
        QAction* action = menuEntry(entry.menu, entry.text);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->objectName(), entry.objectName);
        EXPECT_EQ(action->statusTip(), entry.tip);
        EXPECT_EQ(action->whatsThis(), entry.whatsThis);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        QWidget* dialog = shownWindow(entry.caption);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->parentWidget(), nullptr);
        // The same pointer after closing and triggering again shows that the entry keeps its
        // dialog, so closing must not delete it.
        dialog->close();
        action->trigger();
        EXPECT_EQ(shownWindow(entry.caption), dialog);
    }
}

TEST_F(DialogTest, TheEntriesSitInTheirPlacesAndTheCameraMenuWaitsForAScene)
{
    ASSERT_TRUE(startWindow());
    QStringList menus;
    for (QAction* top : window->menuBar()->actions())
    {
        menus << top->text();
    }
    EXPECT_LT(menus.indexOf("&Edit"), menus.indexOf("&Camera"));
    EXPECT_LT(menus.indexOf("&Camera"), menus.indexOf("&Select"));
    QAction* camera = window->menuBar()->actions().at(menus.indexOf("&Camera"));
    EXPECT_FALSE(camera->isEnabled());
    // Unlike menuEntry(), this keeps the "&", so the mnemonics are checked too. Separators become
    // "---", and a menu that is not found gives an empty list.
    const auto texts = [this](const char* menu)
    {
        QStringList list;
        for (QAction* top : window->menuBar()->actions())
        {
            if (top->text() == menu)
            {
                for (QAction* action : top->menu()->actions())
                {
                    list << (action->isSeparator() ? "---" : action->text());
                }
            }
        }
        return list;
    };
    const QStringList file = texts("&File");
    // Compares only the last four entries; whatever comes before them in the menu is left open.
    EXPECT_EQ(file.mid(file.size() - 4), QStringList({"---", "Export image...", "---", "Quit"}));
    const QStringList edit = texts("&Edit");
    EXPECT_EQ(edit.mid(edit.size() - 4),
              QStringList({"&Delete Object", "---", "&Surfel Properties...", "S&ettings..."}));
    EXPECT_EQ(texts("&View").mid(0, 3), QStringList({"&Statistics...", "&Brush...", "---"}));
    EXPECT_EQ(texts("&Camera").last(), "&Animate...");
}

namespace
{

// Global because qInstallMessageHandler() takes a plain function pointer, which cannot carry
// captured state.
QStringList messages;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    messages << message;
}

} // namespace

// A form's buttons reach its handlers; one that no subclass provides says so.
TEST(DialogForms, AHandlerNoSubclassProvidesSaysSo)
{
    // Each row's factory hands over a new form that the caller owns; the loop puts it into a
    // unique_ptr at once.
    struct Form
    {
        std::function<QDialog*()> make;
        const char* button;
        const char* line;
    };
    const Form forms[] = {
        {[] { return new ConfigurationDialogBase(); }, "buttonApply",
         "ConfigurationDialogBase::clickedApply(): Not implemented yet!"},
        {[] { return new SurfelPropertiesDialogBase(); }, "buttonApply",
         "SurfelPropertiesDialogBase::clickedApply(): Not implemented yet!"},
        {[] { return new ImageExportDialogBase(); }, "buttonOk",
         "ImageExportDialogBase::clickedOkay(): Not implemented yet!"},
        {[] { return new AnimationDialogBase(); }, "animatePushButton",
         "AnimationDialogBase::clickedAnimate(): Not implemented yet!"},
    };
    for (const Form& form : forms)
    {
        SCOPED_TRACE(form.line);
        std::unique_ptr<QDialog> dialog(form.make());
        // The list is cleared after the form is built and the handler covers only the click, so
        // messages from construction do not count. The previous handler is restored before the
        // check, so a failing comparison cannot leave this one installed for later tests.
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
        childOf<QPushButton>(dialog.get(), form.button)->click();
        qInstallMessageHandler(previous);
        // Compares the whole list, so a second message from the same click would fail too.
        EXPECT_EQ(messages, QStringList({form.line}));
    }
}
