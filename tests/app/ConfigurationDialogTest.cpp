/*
 * Drives the settings dialog through its widgets and checks which edits reach the configuration,
 * and when. Light edits and the renderer type act at once, while directories, frustum and brush
 * display wait for Apply or OK, and Cancel puts the light back. SetUp() seeds the configuration,
 * starts the window and opens the dialog; the tests then find widgets by object name and compare
 * them with the Configuration singleton or with counts of its change signals. Handlers for message
 * boxes and file choosers are registered before the click that opens them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "ConfigurationDialogImpl.h"
#include "DialogFixture.h"
#include "plugins/RendererConfigurationInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "resources/BrushChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "services/Configuration.h"

namespace
{

class ConfigurationDialogTest : public DialogTest
{
public:
    // The light and the frustum are both set before the dialog opens, so the form starts from
    // them. The light already has length 1 (0.36 + 0.64), so normalizing it changes nothing but
    // rounding. A fatal failure here keeps the test body from running, so tests may use the dialog
    // without checking it.
    void SetUp() override
    {
        DialogTest::SetUp();
        Configuration* c = Configuration::getInstance();
        // More digits than the dialog shows: shown unchanged, they must not count as edits.
        c->setLightDirection(Vector3D(0.0f, 0.6f, -0.8f));
        ASSERT_TRUE(startWindow());
        c->setViewFrustum({30.0f, 1.2345678f, 10.0f, 100000.0f});
        dialog = open<ConfigurationDialogImpl>("Edit", "Settings...");
        ASSERT_NE(dialog, nullptr);
    }

    template <typename T> T* child(const char* name) const { return childOf<T>(dialog, name); }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    void click(const char* button) const { child<QPushButton>(button)->click(); }
    // Types the text into the edit and presses Return there, as a user does.
    void enter(const char* name, const QString& text) const
    {
        QLineEdit* field = edit(name);
        field->setFocus();
        // With everything selected, the typed keys replace the old text instead of being added to
        // it.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // The renderer pages in a tab.
    static QList<QWidget*> pages(QWidget* tab)
    {
        // Direct children only: widgets nested inside a page are left out, so the size of the list
        // is the number of pages.
        return tab->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // Imitates a drag, so the slider emits its pressed, moved and released signals. A plain
    // setValue() would emit only valueChanged.
    static void moveSlider(QSlider* slider, int position)
    {
        slider->setSliderDown(true);
        slider->setSliderPosition(position);
        slider->setSliderDown(false);
    }

    ConfigurationDialogImpl* dialog = nullptr;
};

// Allows for rounding when a vector is normalized along two different paths. Where a saved value
// has to come back untouched, the tests use exact equality instead.
bool near(const Vector3D& a, const Vector3D& b)
{
    return std::abs(a.x - b.x) < 1e-6f && std::abs(a.y - b.y) < 1e-6f &&
           std::abs(a.z - b.z) < 1e-6f;
}

// Every setting the dialog may change, counted.
struct SettingSpies
{
    // Must stay the first member: members are initialized in declaration order, and the spies
    // below use this pointer.
    Configuration* c = Configuration::getInstance();
    // Tests address this array by position, for example index 2 for the tool directory, so keep
    // the order. QSignalSpy cannot be copied; the elements are built in place from the
    // temporaries.
    QSignalSpy directories[6] = {QSignalSpy(c, &Configuration::pluginDirectoryChanged),
                                 QSignalSpy(c, &Configuration::rendererPluginDirectoryChanged),
                                 QSignalSpy(c, &Configuration::toolDirectoryChanged),
                                 QSignalSpy(c, &Configuration::bitmapDirectoryChanged),
                                 QSignalSpy(c, &Configuration::brushDirectoryChanged),
                                 QSignalSpy(c, &Configuration::dataDirectoryChanged)};
    QSignalSpy mainShading{c, &Configuration::mainShadingChanged};
    QSignalSpy previewShading{c, &Configuration::previewShadingChanged};
    QSignalSpy frustum{c, &Configuration::viewFrustumChanged};
    QSignalSpy light{c, &Configuration::lightDirectionChanged};

    // Sums all six spies. Zero proves that no directory changed, but a count of 1 does not tell
    // which one did.
    int directoryChanges() const
    {
        int n = 0;
        for (const QSignalSpy& spy : directories)
        {
            n += static_cast<int>(spy.count());
        }
        return n;
    }
};

} // namespace

TEST_F(ConfigurationDialogTest, TheFormShowsTheSettings)
{
    EXPECT_EQ(dialog->objectName(), "ConfigurationDialogBase");
    EXPECT_EQ(dialog->windowTitle(), "Tessaly Settings");
    EXPECT_EQ(dialog->size(), QSize(485, 280));
    EXPECT_FALSE(dialog->isSizeGripEnabled());
    QTabWidget* tabs = child<QTabWidget>("TabWidget");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
    {
        titles << tabs->tabText(i);
    }
    EXPECT_EQ(titles, QStringList({"Directories", "Renderer General", "Main Renderer",
                                   "Preview Renderer", "Lighting", "GUI"}));
    Configuration* c = Configuration::getInstance();
    EXPECT_EQ(edit("toolsLineEdit")->text(), c->getToolDirectory());
    EXPECT_EQ(edit("brushesLineEdit")->text(), c->getBrushDirectory());
    // The form shows six significant digits, so 1.2345678 appears as 1.23457 while the
    // configuration keeps the longer value.
    EXPECT_EQ(edit("aspectRatioLineEdit")->text(), "1.23457");
    EXPECT_EQ(edit("farPlaneLineEdit")->text(), "100000");
    EXPECT_EQ(edit("lightDirectionYLineEdit")->text(), "0.6");
    // The sliders work in thousandths: -0.8 is position -800, and the lower end -1000 stands for
    // -1.
    EXPECT_EQ(child<QSlider>("lightDirectionZSlider")->value(), -800);
    EXPECT_EQ(child<QSlider>("lightDirectionZSlider")->minimum(), -1000);
    QComboBox* types = child<QComboBox>("mainRendererTypesComboBox");
    EXPECT_EQ(types->currentText(), c->getMainRendererType());
    EXPECT_TRUE(types->isEnabled());
    EXPECT_EQ(child<QSpinBox>("guiBitmapWidthSpinBox")->minimum(), 4);
    EXPECT_EQ(child<QSpinBox>("guiBitmapWidthSpinBox")->value(), 32);
    // The renderer's own page, in its tab.
    EXPECT_EQ(pages(child<QWidget>("mainRendererConfigurationTab")).size(), 1);
    EXPECT_EQ(pages(child<QWidget>("previewRendererConfigurationTab")).size(), 1);
    for (const char* button : {"buttonHelp", "buttonApply", "buttonOk", "buttonCancel"})
    {
        EXPECT_TRUE(child<QPushButton>(button)->autoDefault()) << button;
    }
}

// A light edit takes effect at once and stays in the dialog: Return does not press OK.
TEST_F(ConfigurationDialogTest, ALightEditIsClampedAndTheLightNormalized)
{
    // The 2.5 is clamped to 1, slider position 1000. The light becomes (1, 0.6, -0.8) divided by
    // its length, the square root of 2, or about (0.707, 0.424, -0.566), so from here on the form
    // and the configuration hold different numbers.
    enter("lightDirectionXLineEdit", "2.5");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(edit("lightDirectionXLineEdit")->text(), "1");
    EXPECT_EQ(child<QSlider>("lightDirectionXSlider")->value(), 1000);
    EXPECT_TRUE(near(Configuration::getInstance()->getLightDirection(),
                     Vector3D(1.0f, 0.6f, -0.8f).normalized()));
    // The other components are not refreshed to their normalized values.
    EXPECT_EQ(edit("lightDirectionYLineEdit")->text(), "0.6");

    enter("lightDirectionZLineEdit", "-7");
    EXPECT_EQ(edit("lightDirectionZLineEdit")->text(), "-1");
    EXPECT_EQ(child<QSlider>("lightDirectionZSlider")->value(), -1000);

    // Text that is no number leaves the light alone, and the edit is refilled from the configured,
    // normalized y rather than from the 0.6 it showed before.
    const Vector3D before = Configuration::getInstance()->getLightDirection();
    enter("lightDirectionYLineEdit", "up");
    EXPECT_EQ(edit("lightDirectionYLineEdit")->text(), FormDialog::formatNumber(before.y));
    EXPECT_EQ(Configuration::getInstance()->getLightDirection(), before);
}

TEST_F(ConfigurationDialogTest, CancelTakesTheLightBack)
{
    const Vector3D shown = Configuration::getInstance()->getLightDirection();
    struct Close
    {
        const char* name;
        std::function<void(ConfigurationDialogTest&)> close;
    };
    const Close closes[] = {
        {"Cancel", [](ConfigurationDialogTest& t) { t.click("buttonCancel"); }},
        {"Escape", [](ConfigurationDialogTest& t) { QTest::keyClick(t.dialog, Qt::Key_Escape); }},
    };
    for (const Close& close : closes)
    {
        SCOPED_TRACE(close.name);
        // Closing only hides the dialog, so the same object is shown again for the second way of
        // closing and must start from restored values.
        dialog->show();
        moveSlider(child<QSlider>("lightDirectionYSlider"), -500);
        EXPECT_EQ(edit("lightDirectionYLineEdit")->text(), "-0.5");
        // The drag has already changed the configuration, with no button pressed; this is what
        // closing has to take back.
        EXPECT_FALSE(near(Configuration::getInstance()->getLightDirection(), shown));
        close.close(*this);
        EXPECT_FALSE(dialog->isVisible());
        // Exact comparison: the light from before the drag has to return as it was, not a newly
        // normalized one.
        EXPECT_EQ(Configuration::getInstance()->getLightDirection(), shown);
        EXPECT_EQ(edit("lightDirectionYLineEdit")->text(), "0.6");
        EXPECT_EQ(child<QSlider>("lightDirectionYSlider")->value(), 600);
    }
}

TEST_F(ConfigurationDialogTest, ApplyWithoutEditsChangesNoSettingButAppliesPagesAndBrushDisplay)
{
    // Created after the dialog has opened, so signals sent during SetUp() are not counted.
    SettingSpies spies;
    RendererConfigurationInterface* page =
        RendererManager::getInstance()->getMainRenderer()->getRendererConfiguration();
    QSignalSpy pageApplied(page, &RendererConfigurationInterface::configurationApplied);
    child<QSpinBox>("guiBitmapWidthSpinBox")->setValue(48);
    child<QCheckBox>("guiShowBitmapsCheckBox")->setChecked(false);
    child<QCheckBox>("guiShowNamesCheckBox")->setChecked(false);
    click("buttonApply");
    EXPECT_EQ(spies.directoryChanges(), 0);
    EXPECT_EQ(spies.mainShading.count(), 0);
    EXPECT_EQ(spies.previewShading.count(), 0);
    EXPECT_EQ(spies.frustum.count(), 0);
    EXPECT_EQ(spies.light.count(), 0);
    // At least once, not exactly once: the page has to be applied even though no setting was
    // edited.
    EXPECT_GE(pageApplied.count(), 1);
    unsigned width = 0;
    unsigned height = 0;
    bool bitmaps = true;
    bool names = true;
    bool alpha = true;
    // The call fills all five values, but only the width is compared.
    CoreResourceTools::getInstance()->getBrushChooserTool()->getDisplayParameters(
        &width, &height, &bitmaps, &names, &alpha);
    EXPECT_EQ(width, 48u);
    // Something has to show: the names come back.
    EXPECT_TRUE(child<QCheckBox>("guiShowNamesCheckBox")->isChecked());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ConfigurationDialogTest, ANonNumberInAFrustumEditIsRestoredAtApply)
{
    SettingSpies spies;
    // The bad near plane and the good field of view go into the same Apply. The first falls back
    // to the configured 10, the second is taken, and the frustum is set once as a whole.
    edit("nearPlaneLineEdit")->setText("near");
    edit("fieldOfViewLineEdit")->setText("45");
    click("buttonApply");
    EXPECT_EQ(edit("nearPlaneLineEdit")->text(), "10");
    ASSERT_EQ(spies.frustum.count(), 1);
    const MyGeomkit::viewFrustum frustum = Configuration::getInstance()->getViewFrustum();
    EXPECT_EQ(frustum.fieldOfView, 45.0f);
    EXPECT_EQ(frustum.nearPlane, 10.0f);
    // The unedited aspect ratio must not be read back from its shortened text, which would turn
    // 1.2345678 into 1.23457.
    EXPECT_EQ(frustum.aspectRatio, 1.2345678f);

    // This time the only edit is invalid, so the frustum stays as it is and the count remains 1,
    // yet OK still closes the dialog.
    edit("farPlaneLineEdit")->setText("far");
    click("buttonOk");
    EXPECT_EQ(spies.frustum.count(), 1);
    EXPECT_EQ(edit("farPlaneLineEdit")->text(), "100000");
    EXPECT_EQ(spies.directoryChanges(), 0);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ConfigurationDialogTest, ADirectoryThatCannotBeUsedIsRefusedAndNothingIsApplied)
{
    SettingSpies spies;
    Configuration* c = Configuration::getInstance();
    const QString tools = c->getToolDirectory();
    // Leaves a plain file behind, for the case of a path that exists but is not a directory.
    QFile file(dataPath("not a folder"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case
    {
        const char* edit;
        QString text;
        const char* reason;
    };
    const Case cases[] = {
        {"toolsLineEdit", dataPath("missing"), "does not exist"},
        {"pluginsLineEdit", dataPath("not a folder"), "does not exist"},
        {"rendererPluginLineEdit", QString(), "does not exist"},
    };
    for (const Case& refused : cases)
    {
        SCOPED_TRACE(refused.edit);
        dialog->show();
        edit(refused.edit)->setText(refused.text);
        // A valid edit beside the refused directory: it must not be applied either, so directories
        // have to be checked before any setting is written.
        edit("fieldOfViewLineEdit")->setText("50");
        QString text;
        // Registered before the click, since the box appears while click() is still running. The
        // lambda writes to a local by reference, which therefore has to outlive the click.
        dialogs.answer<QMessageBox>(
            [&text](QMessageBox* box)
            {
                text = box->text();
                box->accept();
            });
        click("buttonOk");
        // The expected piece is the path, its closing quote and the reason, so the message has to
        // name the directory that was refused.
        EXPECT_TRUE(text.contains(refused.text + "\" " + refused.reason)) << text.toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(spies.directoryChanges(), 0);
        EXPECT_EQ(spies.frustum.count(), 0);
        // Drops the refused text. Otherwise the first case's missing tool directory would still be
        // in the form during the next round.
        click("buttonCancel");
    }
    EXPECT_EQ(c->getToolDirectory(), tools);

    // A directory that exists is taken.
    dialog->show();
    QDir().mkpath(dataPath("tools"));
    edit("toolsLineEdit")->setText(dataPath("tools"));
    click("buttonApply");
    EXPECT_EQ(c->getToolDirectory(), dataPath("tools"));
    // Index 2 is the tool directory's spy; together with the total of 1 below it shows that no
    // other directory was signalled.
    EXPECT_EQ(spies.directories[2].count(), 1);
    EXPECT_EQ(spies.directoryChanges(), 1);
}

TEST_F(ConfigurationDialogTest, BrowseFillsTheEditAndApplySetsTheDirectory)
{
    QDir().mkpath(dataPath("bitmaps"));
    QString name;
    QString caption;
    dialogs.answer<QFileDialog>(
        [&](QFileDialog* chooser)
        {
            name = chooser->objectName();
            caption = chooser->windowTitle();
            chooser->selectFile(dataPath("bitmaps"));
            // QFileDialog::accept() is a protected slot, so it is called by name through the
            // meta-object system.
            QMetaObject::invokeMethod(chooser, "accept");
        });
    click("browseBitmapsButton");
    EXPECT_EQ(name, "BitmapDirBrowser");
    EXPECT_EQ(caption, "Select bitmap directory");
    EXPECT_EQ(edit("bitmapsLineEdit")->text(), dataPath("bitmaps"));
    // Browsing changes only the edit; the configuration keeps its old directory until Apply.
    EXPECT_NE(Configuration::getInstance()->getBitmapDirectory(), dataPath("bitmaps"));
    click("buttonApply");
    EXPECT_EQ(Configuration::getInstance()->getBitmapDirectory(), dataPath("bitmaps"));

    // A chooser that is rejected must leave the edit showing the configured directory.
    dialogs.answer<QFileDialog>([](QFileDialog* chooser) { chooser->reject(); });
    click("browseToolsButton");
    EXPECT_EQ(edit("toolsLineEdit")->text(), Configuration::getInstance()->getToolDirectory());
}

// A renderer directory with a second renderer type: the combo boxes offer both, and a type
// chosen there takes effect at once, with its own page in the tab.
TEST_F(ConfigurationDialogTest, ARendererTypeChosenTakesEffectAtOnceWithItsPage)
{
    const QString both = dataPath("renderers");
    QDir().mkpath(both + "/default");
    ASSERT_TRUE(QFile::copy(SPLATTER_MODULE, both + "/default/libSplatter.so"));
    ASSERT_TRUE(QFile::copy(TESSALY_FIXTURE_DIR "/SplatterTwin.so", both + "/SplatterTwin.so"));
    QWidget* tab = child<QWidget>("mainRendererConfigurationTab");
    // A QPointer turns null when its widget is destroyed, so the test can see that a page was
    // deleted without touching freed memory.
    const QPointer<QWidget> firstPage = pages(tab).first();
    edit("rendererPluginLineEdit")->setText(both);
    click("buttonApply");
    // The renderers of the new directory bring their own pages.
    EXPECT_TRUE(firstPage.isNull());
    Configuration* c = Configuration::getInstance();
    ASSERT_EQ(c->getAvailableRendererTypes().size(), 2);
    QComboBox* main = child<QComboBox>("mainRendererTypesComboBox");
    ASSERT_EQ(main->count(), 2);
    const QString other = c->getAvailableRendererTypes().at(1);
    // Choosing the current type would prove nothing, so the second type has to differ from the one
    // in use.
    ASSERT_NE(other, c->getMainRendererType());

    ASSERT_EQ(pages(tab).size(), 1);
    const QPointer<QWidget> page = pages(tab).first();
    main->setCurrentText(other);
    // Setting the text from code does not emit textActivated, which Qt reserves for a user's
    // choice, so the signal is sent by hand.
    emit main->textActivated(other);
    EXPECT_EQ(c->getMainRendererType(), other);
    EXPECT_EQ(RendererManager::getInstance()->getMainRendererType(), other);
    // The old page went with its renderer; the new renderer's page took its place.
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(pages(tab).size(), 1);
    EXPECT_TRUE(dialog->isVisible());
}
