// The window as the user finds it: every menu, entry, separator, shortcut, icon, object name and
// enabled state, every tool bar, and the window's slots, read from the built window and compared
// with what it must show as the scene changes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

#include "DialogFixture.h"
#include "model/Scene.h"
#include "services/Configuration.h"
#include "tools/CoreTools.h"
#include "tools/SelectionTool.h"

namespace
{

// The states the window passes through, in this order.
enum State
{
    // The value of each state is its column in the states strings below and its index in
    // stateNames. A new state therefore needs a place in both, and its character in each row.
    NoScene,
    Loaded,
    SecondSelection, // surfels in selection 2 only
    FirstSelection,  // and in selection 1
    LastObjectDeleted,
    // Not a state but their number, which sizes the table of names.
    nofStates
};

const char* const stateNames[nofStates] = {"no scene", "loaded", "selection 2", "selection 1",
                                           "last object deleted"};

// One entry of the menus: its path of menu texts, shortcuts, icon, object name, and in each
// state '1' enabled, '0' disabled or '-' not there.
struct Entry
{
    // The texts are joined with slashes and keep their ampersands, since these mark the key that
    // opens the entry. "---" is a separator.
    const char* path;
    const char* shortcut;
    const char* icon; // "", "icon" or "icon, disabled look"
    // For an entry that opens a submenu this is the name of the menu, not of the action.
    const char* objectName;
    // One character per state, in the order of the enum. An action whose text changes takes
    // several rows that fill each other's gaps: the three Undo rows read 00---, --11- and ----1,
    // so exactly one of them applies in each state.
    const char* states;
};

// Every entry in the order the window shows it. "*" stands for the ten positions of a camera
// positions menu; "undo" and "redo" for the platform's keys of those commands.
// clang-format off
const Entry entries[] = {
    {"&File", "", "", "", "11111"},
    {"&Edit", "", "", "", "11111"},
    {"&Camera", "", "", "", "01111"},
    {"&Select", "", "", "Select", "01111"},
    {"&Plugins", "", "", "Plugins", "11111"},
    {"&View", "", "", "", "11111"},
    {"---", "", "", "", "11111"},
    {"&Help", "", "", "", "11111"},

    {"&File/&Open Scene", "Ctrl+O", "icon", "Open Scene", "11111"},
    {"&File/Open &Recent", "", "", "Open Recent", "01111"},
    {"&File/Open &Recent/&1 plate.tly", "", "", "", "-1111"},
    {"&File/Open &Recent/---", "", "", "", "11111"},
    {"&File/Open &Recent/Clear Menu", "", "", "Clear Menu", "11111"},
    {"&File/&Add Scene", "", "icon", "Add Scene", "11111"},
    {"&File/Close", "", "", "&Close", "01111"},
    {"&File/&Save", "Ctrl+S", "icon, disabled look", "Save", "00111"},
    {"&File/Save &as...", "", "icon, disabled look", "Save As", "01111"},
    {"&File/---", "", "", "", "11111"},
    {"&File/Export image...", "", "", "", "11111"},
    {"&File/---", "", "", "", "11111"},
    {"&File/Quit", "Ctrl+Q", "", "Quit", "11111"},

    {"&Edit/&Undo", "undo", "icon, disabled look", "Undo", "00---"},
    {"&Edit/&Undo Selection", "undo", "icon, disabled look", "Undo", "--11-"},
    {"&Edit/&Undo Delete Object", "undo", "icon, disabled look", "Undo", "----1"},
    {"&Edit/&Redo", "redo", "icon, disabled look", "Redo", "00000"},
    {"&Edit/---", "", "", "", "11111"},
    {"&Edit/&Cut", "Ctrl+X", "", "Cut", "00010"},
    {"&Edit/Cut O&bject", "Ctrl+Shift+X", "", "Cut Object", "01110"},
    {"&Edit/C&opy", "Ctrl+C", "", "Copy", "00010"},
    {"&Edit/Co&py Object", "Ctrl+Shift+C", "", "Copy Object", "01110"},
    {"&Edit/&Paste", "Ctrl+V", "", "Paste", "00000"},
    {"&Edit/---", "", "", "", "11111"},
    {"&Edit/&Delete Object", "Ctrl+Del", "", "Delete Object", "01110"},
    {"&Edit/---", "", "", "", "11111"},
    {"&Edit/&Surfel Properties...", "", "", "Surfel Properties...", "11111"},
    {"&Edit/S&ettings...", "", "", "Settings", "11111"},

    {"&Camera/Camera Positions", "", "", "Camera Positions", "11111"},
    {"&Camera/Camera Positions/Store", "", "", "Store", "11111"},
    {"&Camera/Camera Positions/Store/*", "Ctrl+", "", "Store Position ", "01111"},
    {"&Camera/Camera Positions/Restore", "", "", "Restore", "11111"},
    {"&Camera/Camera Positions/Restore/*", "", "", "Restore Position ", "00000"},
    {"&Camera/&Animate...", "", "", "Animate", "11111"},

    {"&Select/&All Visible", "Ctrl+A", "", "All Visible", "01111"},
    {"&Select/&Active Object", "Alt+A", "", "Active Object", "01111"},
    {"&Select/&None", "Ctrl+Shift+A", "", "None", "01111"},
    {"&Select/&Invert", "Ctrl+Shift+I", "", "Invert", "01111"},

    {"&Plugins/Colour", "", "", "", "11111"},
    {"&Plugins/Colour/Greyscale", "", "", "", "01110"},
    {"&Plugins/Colour/Predator", "", "", "", "01110"},

    {"&View/&Statistics...", "", "", "Statistics", "11111"},
    {"&View/&Brush...", "", "", "Brush...", "11111"},
    {"&View/---", "", "", "", "11111"},
    {"&View/&Fit to View", "Ctrl+F", "icon, disabled look", "Fit to View", "01111"},
    {"&View/Preview Renderer", "Space", "icon", "Enable Preview Renderer", "11111"},
    {"&View/&Tool Settings", "", "icon, disabled look", "Tool Settings", "11111"},

    {"&Help/&About", "F1", "", "&About", "11111"},
    {"&Help/About &Qt", "", "", "About &Qt", "11111"},
    {"&Help/---", "", "", "", "11111"},
    {"&Help/What's &This", "Shift+F1", "icon", "What's This", "11111"},
};
// clang-format on

const char* onOff(bool on)
{
    return on ? "on" : "off";
}

// Describes an icon by whether it exists and whether it brings its own picture for the disabled
// state. An icon without one reports no sizes for that mode.
QString iconLook(const QAction* action)
{
    const QIcon icon = action->icon();
    if (icon.isNull())
    {
        return QString();
    }
    return icon.availableSizes(QIcon::Disabled).isEmpty() ? QStringLiteral("icon")
                                                          : QStringLiteral("icon, disabled look");
}

// The portable form spells the keys the same way on each platform, so they can be compared with
// the table. Several bindings are joined with commas, and no binding gives an empty string.
QString keysText(const QList<QKeySequence>& sequences)
{
    QStringList keys;
    for (const QKeySequence& key : sequences)
    {
        keys << key.toString(QKeySequence::PortableText);
    }
    return keys.join(QStringLiteral(", "));
}

QString shortcuts(const QAction* action)
{
    return keysText(action->shortcuts());
}

// Undo and redo keys differ between platforms, so the table holds a word for them and Qt supplies
// the keys. Other texts are taken as they are.
QString expectedKeys(const QString& shortcut)
{
    if (shortcut == QLatin1String("undo"))
    {
        return keysText(QKeySequence::keyBindings(QKeySequence::Undo));
    }
    if (shortcut == QLatin1String("redo"))
    {
        return keysText(QKeySequence::keyBindings(QKeySequence::Redo));
    }
    return shortcut;
}

// Puts an entry into one line of text. Both the table and the real menus go through here, so they
// can be compared as strings and a mismatch shows all columns at once.
QString row(const QString& path, const QString& shortcut, const QString& icon,
            const QString& objectName, bool enabled)
{
    return QStringList{path, shortcut, icon, objectName, onOff(enabled)}.join(
        QStringLiteral(" | "));
}

// The entry as the window has it.
QString row(const QString& path, const QAction* action)
{
    // A separator has blank columns and counts as enabled, whatever its action says. Its row in
    // the table must therefore have 1 in each state where it exists.
    if (action->isSeparator())
    {
        return row(path, QString(), QString(), QString(), true);
    }
    // A submenu is known by the name of its menu, an ordinary entry by that of its action.
    const QString name =
        action->menu() != nullptr ? action->menu()->objectName() : action->objectName();
    return row(path, shortcuts(action), iconLook(action), name, action->isEnabled());
}

// Adds one row per visible entry and goes down into submenus straight after the row that opens
// them. The table has to list its entries in the same order, depth first.
void describe(const QMenu* menu, const QString& path, QStringList* rows)
{
    for (const QAction* action : menu->actions())
    {
        // The recent files menu keeps its unused entries hidden.
        if (!action->isVisible())
        {
            continue;
        }
        // The path grows with each level, so a recent file ends up as "&File/Open &Recent/&1
        // plate.tly".
        const QString entry = path + QLatin1Char('/') +
                              (action->isSeparator() ? QStringLiteral("---") : action->text());
        *rows << row(entry, action);
        if (action->menu() != nullptr)
        {
            describe(action->menu(), entry, rows);
        }
    }
}

class MenuTablesTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The icons are read from the program's own tree.
        previousDirectory = QDir::currentPath();
        QDir::setCurrent(QStringLiteral(TESSALY_RUNTIME_DIR));
        // The plugin directory is set before a test starts its window; the entries under Plugins
        // depend on it.
        Configuration::getInstance()->setPluginDirectory(TESSALY_PLUGIN_DIR);
    }
    void TearDown() override
    {
        // The base class cleans up first, while the working directory is still the one the window
        // ran in. The old directory is then restored, because it belongs to the whole process and
        // the next test relies on it.
        DialogTest::TearDown();
        QDir::setCurrent(previousDirectory);
    }

    // The menu bar's entries, then each menu's, as the window has them.
    QStringList menus() const
    {
        // Two passes over the menu bar: first a row for each menu title, then the contents of each
        // menu. This is the order in which the table is laid out.
        QStringList rows;
        for (const QAction* top : window->menuBar()->actions())
        {
            rows << row(top->isSeparator() ? QStringLiteral("---") : top->text(), top);
        }
        for (const QAction* top : window->menuBar()->actions())
        {
            if (top->menu() != nullptr)
            {
                describe(top->menu(), top->text(), &rows);
            }
        }
        return rows;
    }

    // Builds from the table the rows that menus() should return in the given state. Entries marked
    // as absent are left out rather than listed as disabled.
    static QStringList expected(State state)
    {
        QStringList rows;
        for (const Entry& entry : entries)
        {
            const char look = entry.states[state];
            const QString path = QString::fromUtf8(entry.path);
            if (look == '-')
            {
                continue;
            }
            // Most rows stand for one entry; those ending in an asterisk go on to the loop below
            // and become ten.
            if (!path.endsWith(QLatin1Char('*')))
            {
                rows << row(path, expectedKeys(entry.shortcut), entry.icon, entry.objectName,
                            look == '1');
                continue;
            }
            // Position 1 on the key 1, ..., Position 10 on the key 0.
            for (int slot = 1; slot <= 10; ++slot)
            {
                // The asterisk gives way to the position number. Slot 10 of the Store menu becomes
                // "Position 10" with the object name "Store Position 10", and 10 % 10 = 0 makes
                // its key Ctrl+0. The Restore rows have no prefix for the key, so theirs are the
                // bare digits.
                const QString number = QString::number(slot);
                rows << row(path.chopped(1) + QStringLiteral("Position ") + number,
                            entry.shortcut + QString::number(slot % 10), entry.icon,
                            entry.objectName + number, look == '1');
            }
        }
        return rows;
    }

    void expectMenus(State state)
    {
        SCOPED_TRACE(stateNames[state]);
        const QStringList found = menus();
        const QStringList wanted = expected(state);
        // Runs to the end of the longer list and fills the shorter one with empty strings, so
        // missing and surplus entries are reported instead of read out of range. One extra entry
        // shifts all rows after it, so the first mismatch is the one to look at.
        for (qsizetype i = 0; i < std::max(found.size(), wanted.size()); ++i)
        {
            EXPECT_EQ(i < found.size() ? found[i] : QString(),
                      i < wanted.size() ? wanted[i] : QString())
                << "entry " << i;
        }
        // The shortcut that is in no menu.
        QAction* toggle = window->findChild<QAction*>("Toggle Selection Visualization");
        // The action is in no menu, so the rows above cannot cover it. It has to be attached to
        // the window itself, or its shortcut would not work.
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(window->actions().contains(toggle));
        EXPECT_EQ(shortcuts(toggle), "Ctrl+B");
        EXPECT_TRUE(toggle->isEnabled());
    }

    QString previousDirectory;
};

} // namespace

TEST_F(MenuTablesTest, EveryEntryInEveryStateOfTheScene)
{
    ASSERT_TRUE(startWindow());
    // The states are reached one after the other from here on. Each builds on the scene and the
    // selections the last one left, so the blocks cannot change places.
    expectMenus(NoScene);

    const QString path = dataPath("plate.tly");
    // Ten surfels in the object give the sizes that the selection checks below expect.
    writeScene(path, QStringLiteral("Tessaly Scene (*.tly)"), {"plate"}, 10);
    window->setCurrentFileFilter(QStringLiteral("Tessaly Scene (*.tly)"));
    window->load(path);
    ASSERT_EQ(Scene::getInstance()->getNofObjects(), 1u);
    expectMenus(Loaded);
    EXPECT_EQ(objectNames(), QStringList{"plate"});

    SelectionTool* selection = CoreTools::getInstance()->getSelectionTool();
    // The active selection is counted from 0, so 1 means SELECTION_2. Filling it alone must leave
    // Cut and Copy disabled, as the third column of the table says.
    selection->setActiveSelection(1);
    selection->selectAllActiveObject(true);
    ASSERT_EQ(selection->getSelectionSize(SurfelInterface::SELECTION_2), 10);
    expectMenus(SecondSelection);

    // With surfels in SELECTION_1 as well, Cut and Copy become available. They are the only rows
    // that differ between this state and the one before.
    selection->setActiveSelection(0);
    selection->selectAllActiveObject(true);
    ASSERT_EQ(selection->getSelectionSize(SurfelInterface::SELECTION_1), 10);
    expectMenus(FirstSelection);

    // An emptied scene is not the same as no scene: Camera, Select, Close and Save stay enabled
    // here, while entries that need an object go off.
    window->handleDeleteObject();
    ASSERT_EQ(Scene::getInstance()->getNofObjects(), 0u);
    expectMenus(LastObjectDeleted);
    EXPECT_TRUE(objectNames().isEmpty());
}

namespace
{

// Expected twice: as the help of the Open Scene action and as that of its tool bar button.
const char* const openHelp =
    "<img src=\"Resources/FileOpenIcon.png\"> Click this button to open a <em>new file</em>. "
    "<br><br>You can also select the <b>Open command</b> from the File menu.";
const char* const saveHelp =
    "<img src=\"Resources/FileSaveIcon.png\"> Click this button to save the file you are "
    "editing. <br><br>You will be prompted for a file name.<br><br>You can also select the "
    "<b>Save command</b> from the File menu.<br><br>";

// The texts expected of one action. They are told apart because the short text for buttons and
// tips may differ from the one in the menu.
struct ActionTexts
{
    const char* objectName; // empty: found by its menu text
    // Compared with the icon text as it stands, and with the tool tip and status tip after its
    // ampersands are removed.
    const char* text;
    const char* menuText;
    const char* whatsThis;
};

// An empty last column demands that the action has no help text, so help added to such an action
// has to be entered here as well.
const ActionTexts actionTexts[] = {
    {"Open Scene", "Open Scene", "&Open Scene", openHelp},
    {"Add Scene", "Add Scene", "&Add Scene", ""},
    {"&Close", "&Close", "Close", ""},
    {"Save", "Save File", "&Save", saveHelp},
    {"Save As", "Save File As...", "Save &as...", saveHelp},
    {"", "Export image buffer into image file", "Export image...",
     "Export the image buffer into an image file of user specified format"},
    {"Quit", "&Quit", "Quit", ""},
    {"Cut", "Cut", "&Cut", ""},
    {"Cut Object", "Cut Object", "Cut O&bject", ""},
    {"Copy", "Copy", "C&opy", ""},
    {"Copy Object", "Copy Object", "Co&py Object", ""},
    {"Paste", "Paste", "&Paste", ""},
    {"Delete Object", "Delete Object", "&Delete Object", ""},
    {"Surfel Properties...", "Surfel Properties...", "&Surfel Properties...",
     "Choose the supported properties for the Surfels."},
    {"Settings", "Settings...", "S&ettings...", "Configure Tessaly."},
    {"Animate", "Animate...", "&Animate...", ""},
    {"Statistics", "Statistics...", "&Statistics...", ""},
    {"Brush...", "Show Available Brushes", "&Brush...", "View the available brushes."},
    {"Enable Preview Renderer", "Enable Preview Renderer", "Preview Renderer", ""},
    {"Tool Settings", "Tool Settings", "&Tool Settings",
     "Activate the current tool settings, if available."},
    {"Toggle Selection Visualization", "Toggle Selection Visualization",
     "Toggle Selection Visualization", ""},
};

// Looks through all actions below the window, by object name where the table gives one and
// otherwise by menu text. The first match is returned, or null if there is none.
QAction* findAction(const QWidget* window, const ActionTexts& texts)
{
    for (QAction* action : window->findChildren<QAction*>())
    {
        // The first character decides whether there is a name to search for; an empty one would
        // match the first unnamed action.
        if (*texts.objectName != '\0' ? action->objectName() == QLatin1String(texts.objectName)
                                      : action->text() == QLatin1String(texts.menuText))
        {
            return action;
        }
    }
    return nullptr;
}

// Gives each entry of a tool bar one name, using the first rule that fits: separator, combo box,
// named action, named widget, action text. A combo box is listed under the widget's name, which is
// how "object chooser" gets into the list.
QStringList actionNames(const QToolBar* bar)
{
    QStringList names;
    for (QAction* action : bar->actions())
    {
        const QWidget* widget = bar->widgetForAction(action);
        names << (action->isSeparator()                    ? QStringLiteral("---")
                  : qobject_cast<const QComboBox*>(widget) ? widget->objectName()
                  : !action->objectName().isEmpty()        ? action->objectName()
                  : widget != nullptr                      ? widget->objectName()
                                                           : action->text());
    }
    return names;
}

} // namespace

TEST_F(MenuTablesTest, EveryActionCarriesItsTextsAndHelp)
{
    ASSERT_TRUE(startWindow());
    for (const ActionTexts& texts : actionTexts)
    {
        SCOPED_TRACE(texts.menuText);
        QAction* action = findAction(window, texts);
        ASSERT_NE(action, nullptr);
        // For the action found by its menu text this checks that it really has no object name.
        EXPECT_EQ(action->objectName(), texts.objectName);
        // The icon text is set apart from the menu text: Save shows "Save File" on buttons but
        // "&Save" in the menu.
        EXPECT_EQ(action->iconText(), texts.text);
        // Tips are read: the text without its mnemonic.
        EXPECT_EQ(action->toolTip(), QString(texts.text).remove('&'));
        EXPECT_EQ(action->statusTip(), QString(texts.text).remove('&'));
        EXPECT_EQ(action->text(), texts.menuText);
        EXPECT_EQ(action->whatsThis(), texts.whatsThis);
        // As its parent, the window owns the action and deletes it along with itself.
        EXPECT_EQ(action->parent(), window);
    }
    QAction* preview = window->findChild<QAction*>("Enable Preview Renderer");
    EXPECT_TRUE(preview->isCheckable());
    // The entry must start out showing what the configuration holds, whichever value that is.
    EXPECT_EQ(preview->isChecked(), Configuration::getInstance()->isPreviewRendererEnabled());
}

TEST_F(MenuTablesTest, TheToolBarsHoldTheirButtonsAndTheObjectChooser)
{
    ASSERT_TRUE(startWindow());
    // The entries are compared in order, so moving a button within its bar counts as a change. The
    // double space in "Bitmap  Manager Tool" is part of the name.
    const struct
    {
        const char* objectName;
        const char* title;
        Qt::ToolBarArea area;
        QStringList entries;
    } bars[] = {
        {"file operations",
         "File Operations",
         Qt::TopToolBarArea,
         {"Open Scene", "Save", "Undo", "Redo", "What's This"}},
        {"Resource Tool Bar",
         "Resource Tool Bar",
         Qt::TopToolBarArea,
         {"Color Chooser Tool", "Bitmap  Manager Tool", "Brush Chooser Tool"}},
        {"Tools",
         "Tools",
         Qt::LeftToolBarArea,
         {"Color Picker Tool", "Selection Tool", "Navigation Tool"}},
        {"Miscellaneous Stuff",
         "Miscellaneous Stuff",
         Qt::TopToolBarArea,
         {"Fit to View", "Enable Preview Renderer", "Tool Settings", "object chooser"}},
    };
    const QList<QToolBar*> found = window->findChildren<QToolBar*>();
    // Counting first catches an additional bar, which the loop over the known ones would not
    // notice.
    EXPECT_EQ(found.size(), static_cast<qsizetype>(std::size(bars)));
    for (const auto& bar : bars)
    {
        SCOPED_TRACE(bar.objectName);
        QToolBar* toolBar = window->findChild<QToolBar*>(bar.objectName);
        ASSERT_NE(toolBar, nullptr);
        EXPECT_EQ(toolBar->windowTitle(), bar.title);
        EXPECT_EQ(window->toolBarArea(toolBar), bar.area);
        EXPECT_EQ(actionNames(toolBar), bar.entries);
        EXPECT_EQ(toolBar->palette().color(QPalette::Button), QColor(220, 205, 180));
    }
    QComboBox* chooser = window->findChild<QComboBox*>("object chooser");
    ASSERT_NE(chooser, nullptr);
    EXPECT_FALSE(chooser->isEditable());
    EXPECT_EQ(chooser->minimumWidth(), 120);

    // The toolkit's What's This button, with the program's picture, and the help of the buttons
    // it explains.
    QToolBar* fileBar = window->findChild<QToolBar*>("file operations");
    QAction* whatsThis = window->findChild<QAction*>("What's This");
    ASSERT_NE(whatsThis, nullptr);
    auto* whatsThisButton = qobject_cast<QToolButton*>(fileBar->widgetForAction(whatsThis));
    ASSERT_NE(whatsThisButton, nullptr);
    EXPECT_FALSE(whatsThisButton->icon().isNull());
    // The help must also reach the button made for the action, since that is the widget the user
    // clicks on in What's This mode.
    QWidget* open = fileBar->widgetForAction(window->findChild<QAction*>("Open Scene"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->whatsThis(), openHelp);
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    whatsThisButton->click();
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    // The mode is shared by the whole application, so it is left again before other tests run.
    QWhatsThis::leaveWhatsThisMode();
}

TEST_F(MenuTablesTest, TheWindowHasTheSlotsOfItsCommandsInOrder)
{
    // Signatures in the normalised form Qt's meta-object system uses: a const reference parameter
    // appears as the plain type, while a pointer to const keeps its const.
    const QStringList wanted = {
        "handleToolChanged(const ToolInterface*)",
        "handleMainRendererChanged()",
        "handlePreviewRendererChanged()",
        "load()",
        "load(QString)",
        "add()",
        "add(QString)",
        "save()",
        "saveAs()",
        "close()",
        "handleSelectAllVisible()",
        "handleSelectAllActiveObject()",
        "handleSelectNone()",
        "handleSelectInvert()",
        "handleConfiguration()",
        "handleToolSettings()",
        "handleImageExport()",
        "handleAnimation()",
        "handleStatistics()",
        "handleSurfelProperties()",
        "handleViewBrush()",
        "handleCut()",
        "handleCutObject()",
        "handleCopy()",
        "handleCopyObject()",
        "handlePaste()",
        "handleDeleteObject()",
        "handleEnablePreviewRenderer()",
        "about()",
        "aboutQt()",
        "handleObjectModified()",
        "handleObjectRenamed()",
        "handleObjectAdded()",
        "handleObjectRemoved()",
        "handleObjectMoved()",
        "handleObjectChosen(QString)",
        "handleSelectionChanged(SurfelInterface::Flag)",
        "handlePreviewRendererEnabled(bool)",
        "handleToggleSelectionVisualization()",
    };
    ASSERT_EQ(wanted.size(), 39);
    // The static meta-object describes the class itself, so no window has to be built for this
    // test.
    const QMetaObject& meta = TessalyWindow::staticMetaObject;
    QStringList found;
    // Starting at the offset skips what is inherited. Without it the slots of QWidget, its own
    // close() among them, would come first and upset the order.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
    {
        const QMetaMethod method = meta.method(i);
        // Signals and slots that are not public are passed over, so those can be added without
        // touching the list.
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Public)
        {
            found << QString::fromLatin1(method.methodSignature());
        }
    }
    // The window's own slots beyond these come after them.
    EXPECT_EQ(found.mid(0, wanted.size()), wanted);
}

// Each command slot does what its entry does.
TEST_F(MenuTablesTest, TheSlotsDriveTheirCommands)
{
    ASSERT_TRUE(startWindow());
    const QString path = dataPath("two.tly");
    writeScene(path, QStringLiteral("Tessaly Scene (*.tly)"), {"a", "b"}, 10);
    window->setCurrentFileFilter(QStringLiteral("Tessaly Scene (*.tly)"));
    window->load(path);
    SelectionTool* selection = CoreTools::getInstance()->getSelectionTool();
    // The active object has ten surfels, and all of them go into selection 1. Inverting then
    // brings the count back to zero, and Cut, which depends on that selection, follows both
    // changes.
    window->handleSelectAllActiveObject();
    EXPECT_EQ(selection->getSelectionSize(SurfelInterface::SELECTION_1), 10);
    EXPECT_TRUE(window->findChild<QAction*>("Cut")->isEnabled());
    window->handleSelectInvert();
    EXPECT_EQ(selection->getSelectionSize(SurfelInterface::SELECTION_1), 0);
    EXPECT_FALSE(window->findChild<QAction*>("Cut")->isEnabled());
    // Selected again first, because clearing a selection that is already empty would prove
    // nothing.
    window->handleSelectAllActiveObject();
    window->handleSelectNone();
    EXPECT_EQ(selection->getSelectionSize(SurfelInterface::SELECTION_1), 0);

    // Nothing has been copied so far. Copying fills the clipboard and enables Paste, pasting takes
    // the scene from two objects to three, and cutting brings it back to two.
    window->handleCopyObject();
    EXPECT_TRUE(window->findChild<QAction*>("Paste")->isEnabled());
    window->handlePaste();
    EXPECT_EQ(Scene::getInstance()->getNofObjects(), 3u);
    window->handleCutObject();
    EXPECT_EQ(Scene::getInstance()->getNofObjects(), 2u);

    window->handleStatistics();
    QWidget* statistics = nullptr;
    // The command returns while its window stays open, so that window is searched for by title
    // among the visible top-level widgets. A match is kept while the loop goes on.
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        statistics =
            widget->isVisible() && widget->windowTitle() == "Statistics" ? widget : statistics;
    }
    EXPECT_NE(statistics, nullptr);
}

// The Select menu needs a main renderer that can tell the selection tool what is visible.
TEST_F(WindowTest, TheSelectMenuWaitsForARendererThatCanSelect)
{
    // The usual renderer is swapped for another before the window starts, so the window comes up
    // with one that cannot serve the selection tool.
    ASSERT_TRUE(QFile::remove(renderers + "/RecordingRendererA.so"));
    ASSERT_TRUE(QFile::copy(TESSALY_FIXTURE_DIR "/RecordingRendererSlow.so",
                            renderers + "/RecordingRendererSlow.so"));
    ASSERT_TRUE(startWindow());
    writeScene(dataPath("one.tly"), QStringLiteral("Tessaly Scene (*.tly)"), {"A"});
    window->setCurrentFileFilter(QStringLiteral("Tessaly Scene (*.tly)"));
    window->load(dataPath("one.tly"));
    // With a scene loaded, a missing scene can no longer be the reason for the disabled menu
    // below.
    ASSERT_TRUE(window->isScenePresent());
    QMenu* select = nullptr;
    QMenu* camera = nullptr;
    for (QAction* entry : window->menuBar()->actions())
    {
        // Keeps what was found when an entry does not match, so both menus are picked up in one
        // pass.
        select = entry->text() == "&Select" ? entry->menu() : select;
        camera = entry->text() == "&Camera" ? entry->menu() : camera;
    }
    ASSERT_NE(select, nullptr);
    ASSERT_NE(camera, nullptr);
    // The menu title and its first entry must both be off. The Camera menu, which also waits for a
    // scene, is on and shows that the renderer makes the difference.
    EXPECT_FALSE(select->menuAction()->isEnabled());
    EXPECT_FALSE(select->actions().first()->isEnabled());
    EXPECT_TRUE(camera->menuAction()->isEnabled());
}
