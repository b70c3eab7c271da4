// The settings a user made are there again at the next start; what no longer makes sense falls
// back to the defaults and is said in the status bar.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>

#include "AnimationDialogImpl.h"
#include "ConfigurationDialogImpl.h"
#include "DialogFixture.h"
#include "ImageExportDialogImpl.h"
#include "resources/BrushChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "services/Configuration.h"

namespace
{

// The note on the stored settings, which the status bar shows once "Ready" has gone.
QString settingsNote(TessalyWindow* window)
{
    // Fails if start-up left any other text in the bar. The next step uses up "Ready", so this
    // helper is good for one call per start of the window.
    EXPECT_EQ(window->statusBar()->currentMessage(), "Ready");
    // The status bar drops its temporary message here. Whatever it holds afterwards was put up in
    // answer to that, and an empty string means that there was no note.
    window->statusBar()->clearMessage();
    return window->statusBar()->currentMessage();
}

// The zeros differ from the 32 and 48 expected below, so a call that filled in nothing would show.
struct BrushDisplay
{
    unsigned width = 0;
    unsigned height = 0;
    bool bitmaps = false;
    bool names = false;
    bool alpha = false;
};

// Returns a copy of the values at the moment of the call, so it has to be taken again after each
// restart.
BrushDisplay brushDisplay()
{
    BrushDisplay display;
    // The three flags are all plain bools: the compiler would not notice two of them changing
    // places, so their order has to follow getDisplayParameters().
    CoreResourceTools::getInstance()->getBrushChooserTool()->getDisplayParameters(
        &display.width, &display.height, &display.bitmaps, &display.names, &display.alpha);
    return display;
}

} // namespace

// Changes settings by three routes, the dialog, the configuration itself and the window's
// geometry, then restarts twice: once keeping them and once with a reset.
TEST_F(DialogTest, SettingsFromTheDialogAndTheWindowsPlaceSurviveARestart)
{
    ASSERT_TRUE(startWindow());
    // An empty store gives this note, so the values found after the restart can only come from the
    // changes made below.
    EXPECT_EQ(settingsNote(window), "No saved settings yet: Tessaly starts with its defaults");
    auto* dialog = open<ConfigurationDialogImpl>("Edit", "Settings...");
    ASSERT_NE(dialog, nullptr);
    childOf<QLineEdit>(dialog, "fieldOfViewLineEdit")->setText("45");
    childOf<QCheckBox>(dialog, "mainShadingCheckBox")->setChecked(false);
    childOf<QSpinBox>(dialog, "guiBitmapWidthSpinBox")->setValue(48);
    childOf<QCheckBox>(dialog, "guiUseAlphaMasksCheckBox")->setChecked(false);
    childOf<QPushButton>(dialog, "buttonOk")->click();
    // Shows that OK took the fields over at once. A failure after the restart then points to
    // storing or reading, not to the dialog.
    ASSERT_EQ(Configuration::getInstance()->getViewFrustum().fieldOfView, 45.0f);
    // The direction comes back with length one: (0, 3, 4) has length 5, so y becomes 3/5 = 0.6 and
    // z becomes 4/5 = 0.8.
    Configuration::getInstance()->setLightDirection(Vector3D(0, 3, 4));
    // Of this geometry only the size, 700 by 600, is compared after the restart, not the position.
    window->setGeometry(40, 50, 700, 600);
    QToolBar* misc = window->findChild<QToolBar*>("Miscellaneous Stuff");
    window->addToolBar(Qt::BottomToolBarArea, misc);

    ASSERT_TRUE(restartWindow());
    Configuration* configuration = Configuration::getInstance();
    EXPECT_EQ(configuration->getViewFrustum().fieldOfView, 45.0f);
    EXPECT_FALSE(configuration->isMainShadingEnabled());
    // Only the main renderer's shading was switched off. The preview's flag, like the brush height
    // and names below, was left alone and must not follow its neighbour.
    EXPECT_TRUE(configuration->isPreviewShadingEnabled());
    EXPECT_FLOAT_EQ(configuration->getLightDirection().y, 0.6f);
    EXPECT_FLOAT_EQ(configuration->getLightDirection().z, 0.8f);
    const BrushDisplay display = brushDisplay();
    EXPECT_EQ(display.width, 48u);
    EXPECT_EQ(display.height, 32u);
    EXPECT_FALSE(display.alpha);
    EXPECT_TRUE(display.names);
    EXPECT_EQ(window->size(), QSize(700, 600));
    EXPECT_EQ(window->toolBarArea(window->findChild<QToolBar*>("Miscellaneous Stuff")),
              Qt::BottomToolBarArea);
    EXPECT_EQ(configuration->getBrushDirectory(), brushes.path());
    // Everything was taken up: nothing to say.
    EXPECT_EQ(settingsNote(window), QString());

    // Starting afresh forgets them.
    ASSERT_TRUE(restartWindow(true));
    // 30 and 32 are the defaults that 45 and 48 had replaced. Seeing both again shows that the
    // reset reached the configuration as well as the brush chooser.
    EXPECT_EQ(Configuration::getInstance()->getViewFrustum().fieldOfView, 30.0f);
    EXPECT_TRUE(Configuration::getInstance()->isMainShadingEnabled());
    EXPECT_EQ(brushDisplay().width, 32u);
    EXPECT_EQ(settingsNote(window), "Settings reset: Tessaly starts with its defaults");
}

// Two directories are changed and one of them vanishes, so the other shows that the fallback is
// decided for each directory by itself.
TEST_F(WindowTest, ARemovedDirectoryFallsBackToItsDefault)
{
    // Both objects have to live until after the restart, since QTemporaryDir deletes its folder
    // when it is destroyed and the tool directory must still exist then.
    QTemporaryDir tools;
    QTemporaryDir brushes;
    Configuration::getInstance()->setToolDirectory(tools.path());
    Configuration::getInstance()->setBrushDirectory(brushes.path());
    ASSERT_TRUE(startWindow());
    // Kept for the expected note, which names the lost folder although the configuration has gone
    // over to "Brushes" by then.
    const QString gone = brushes.path();
    ASSERT_TRUE(brushes.remove());

    ASSERT_TRUE(restartWindow());
    EXPECT_EQ(Configuration::getInstance()->getBrushDirectory(), "Brushes");
    EXPECT_EQ(Configuration::getInstance()->getToolDirectory(), tools.path());
    EXPECT_EQ(settingsNote(window), "Saved settings not used: the brush directory \"" + gone +
                                        "\" is gone (now \"Brushes\")");
}

TEST_F(WindowTest, TheRendererTypesComeBackWhileTheyAreInstalled)
{
    // The plug-in has to be in place before the window starts, or "B" would not be among the
    // available types.
    ASSERT_TRUE(QFile::copy(TESSALY_FIXTURE_DIR "/RecordingRendererB.so",
                            renderers + "/RecordingRendererB.so"));
    ASSERT_TRUE(startWindow());
    Configuration* configuration = Configuration::getInstance();
    QStringList available = configuration->getAvailableRendererTypes();
    // Sorted so that the order in which the plug-ins are found does not matter.
    available.sort();
    ASSERT_EQ(available, (QStringList{"A", "B"}));
    // "B" is chosen because the manager picks "A" when left to itself. With "A" a restart that
    // forgot the choice would look just the same.
    configuration->setMainRendererType("B");
    configuration->setPreviewRendererType("B");

    ASSERT_TRUE(restartWindow());
    EXPECT_EQ(Configuration::getInstance()->getMainRendererType(), "B");
    EXPECT_EQ(Configuration::getInstance()->getPreviewRendererType(), "B");
    EXPECT_EQ(settingsNote(window), QString());

    // Once B is gone, the renderer manager's own choice stands.
    ASSERT_TRUE(QFile::remove(renderers + "/RecordingRendererB.so"));
    ASSERT_TRUE(restartWindow());
    EXPECT_EQ(Configuration::getInstance()->getMainRendererType(), "A");
    EXPECT_EQ(Configuration::getInstance()->getPreviewRendererType(), "A");
    // Two rejected settings share one note, joined by a semicolon, with the main renderer first.
    EXPECT_EQ(settingsNote(window), "Saved settings not used: the main renderer \"B\" is not "
                                    "installed (now \"A\"); the preview renderer \"B\" is not "
                                    "installed (now \"A\")");
}

// Values that a hand edit, another version or a broken file left behind.
TEST_F(WindowTest, StoredValuesThatMakeNoSenseKeepTheirDefaults)
{
    ASSERT_TRUE(startWindow());
    // Some values are of the wrong type, others are numbers that cannot be used. A light direction
    // of z = -1 has nothing in x and y, so z = 0 leaves a vector without length; x = 1e38 is a
    // valid float, but its square, 1e76, is far beyond the float range; and "nan" converts to a
    // number without an error.
    const struct
    {
        const char* key;
        QVariant value;
        // The rest of the note after its fixed beginning. Numbers and flags are reported by their
        // group, vanished folders with the old path and what replaces it.
        const char* named;
    } cases[] = {
        {"View/fieldOfView", "wide", "the view frustum"},
        {"View/fieldOfView", 180.0, "the view frustum"},
        {"View/nearPlane", 0.0, "the view frustum"},
        {"View/farPlane", 5.0, "the view frustum"},
        {"Lighting/y", "nan", "the light direction"},
        {"Lighting/z", 0.0, "the light direction"},
        {"Lighting/x", 1e38, "the light direction"},
        {"Renderers/mainShading", "maybe", "the main renderer's shading"},
        {"BrushChooser/width", 2, "the brush chooser's display"},
        {"BrushChooser/showNames", "yes", "the brush chooser's display"},
        {"Window/geometry", QByteArray("not a geometry"), "the window's size and place"},
        {"Window/state", QByteArray("not a state"), "the tool bars' places"},
        {"FileDialogs/scenes", "/no/such/folder",
         "the folder of the file dialogs \"/no/such/folder\" is gone (now the data directory)"},
        {"FileDialogs/images", "/no/such/folder",
         "the folder of the image export \"/no/such/folder\" is gone (now the working "
         "directory)"},
        {"FileDialogs/animation", "/no/such/folder",
         "the folder of the animation \"/no/such/folder\" is gone (now the working "
         "directory)"},
        {"Directories/data", "", "the data directory \"\" is gone (now \"Models\")"},
    };
    // The restart at the top of each round stores the running window's good values over the one
    // spoilt in the round before. Without it the notes would pile up from case to case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        // A whole set of settings as the window stores them, with one value spoilt.
        ASSERT_TRUE(restartWindow());
        QSettings().setValue(c.key, c.value);
        // Deleted directly and not through restartWindow(), which saves the running window's
        // settings and would put a good value back over the spoilt one.
        delete window;
        window = nullptr;
        ASSERT_TRUE(startWindow());
        Configuration* configuration = Configuration::getInstance();
        // The other stored values equal the defaults, so these five checks hold in every round,
        // whichever key was spoilt.
        EXPECT_EQ(configuration->getViewFrustum().fieldOfView, 30.0f);
        EXPECT_EQ(configuration->getViewFrustum().farPlane, 100000.0f);
        EXPECT_EQ(configuration->getLightDirection().z, -1.0f);
        EXPECT_TRUE(configuration->isMainShadingEnabled());
        EXPECT_EQ(brushDisplay().width, 32u);
        // Compared as a whole, so a second complaint about a healthy setting would fail the test
        // too.
        EXPECT_EQ(settingsNote(window), QStringLiteral("Saved settings not used: ") + c.named);
    }
}

TEST_F(WindowTest, TheFileDialogsStartInTheFolderUsedLast)
{
    ASSERT_TRUE(startWindow());
    // A folder of its own below the data directory, because the dialogs start in the data
    // directory anyway and that would prove nothing.
    QDir(data.path()).mkdir("scans");
    const QString scans = dataPath("scans");
    writeScene(scans + "/one.tly", QStringLiteral("Tessaly Scene (*.tly)"), {"One"});
    answerFileDialog(QStringLiteral("Tessaly Scene (*.tly)"), scans + "/one.tly");
    window->load();
    ASSERT_EQ(window->getCurrentFileName(), scans + "/one.tly");

    ASSERT_TRUE(restartWindow());
    // An empty name stands for a cancelled dialog. It is enough here, as only the folder in which
    // the dialog opened is wanted.
    answerFileDialog(QStringLiteral("Tessaly Scene (*.tly)"), QString());
    window->load();
    EXPECT_EQ(dialogDirectory, scans);
}

TEST_F(DialogTest, TheImageExportAndAnimationFoldersSurviveARestart)
{
    ASSERT_TRUE(startWindow());
    QDir(data.path()).mkdir("pictures");
    QDir(data.path()).mkdir("frames");
    auto* exporter = open<ImageExportDialogImpl>("File", "Export image...");
    ASSERT_NE(exporter, nullptr);
    // Only a file name is entered; the folder to remember is taken from it, here "pictures"
    // without "shot.png".
    childOf<QLineEdit>(exporter, "fileNameLineEdit")->setText(dataPath("pictures/shot.png"));
    auto* animation = open<AnimationDialogImpl>("Camera", "Animate...");
    ASSERT_NE(animation, nullptr);
    QLineEdit* directory = childOf<QLineEdit>(animation, "directoryLineEdit");
    directory->setText(dataPath("frames"));
    // Setting the text from code does not count as finishing an edit, so the slot is called by
    // hand. It is looked up by name at run time: renaming it means changing this string too.
    QMetaObject::invokeMethod(animation, "handleDirectoryChanged");

    ASSERT_TRUE(restartWindow());
    EXPECT_EQ(window->getDialogCommands()->getImageFolder(), dataPath("pictures"));
    // The export's file dialog starts in that folder while no name is given.
    exporter = open<ImageExportDialogImpl>("File", "Export image...");
    ASSERT_NE(exporter, nullptr);
    QString browsed;
    // The answer has to be prepared before the click, which does not return until the dialog is
    // closed. It notes the folder shown and then rejects, so no name is chosen.
    dialogs.answer<QFileDialog>(
        [&browsed](QFileDialog* dialog)
        {
            browsed = dialog->directory().absolutePath();
            dialog->reject();
        });
    childOf<QPushButton>(exporter, "browsePushButton")->click();
    EXPECT_EQ(browsed, dataPath("pictures"));
    animation = open<AnimationDialogImpl>("Camera", "Animate...");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(childOf<QLineEdit>(animation, "directoryLineEdit")->text(), dataPath("frames"));
    // Frame 3 is padded to five digits, "anim00003". The check stops at the dot and leaves the
    // image format open.
    EXPECT_TRUE(animation->getFrameFileName(3).startsWith(dataPath("frames/anim00003.")));
    EXPECT_EQ(settingsNote(window), QString());
}
