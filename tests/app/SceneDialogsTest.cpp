// The statistics and surfel properties dialogs, which follow the scene.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUndoStack>

#include "BaseSurfel.h"
#include "DialogFixture.h"
#include "SceneState.h"
#include "StatisticsDialogImpl.h"
#include "Surfel1.h"
#include "SurfelPropertiesDialogImpl.h"
#include "model/EditHistory.h"
#include "model/Scene.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "tools/CoreTools.h"
#include "tools/SelectionTool.h"

namespace
{

// Short name for the property bits that ticked() combines.
typedef SurfelInterface S;

// Gives a null string when the label is not found, so a missing label fails the comparison with
// the expected text instead of crashing the test.
QString text(QWidget* dialog, const char* label)
{
    QLabel* found = childOf<QLabel>(dialog, label);
    return found != nullptr ? found->text() : QString();
}

// The boxes ticked in the dialog, as a descriptor.
int ticked(QWidget* dialog)
{
    // Pairs each box with its property bit, so that the result can be compared directly with the
    // PROPERTY_DESCRIPTOR of a surfel type.
    const std::pair<const char*, int> boxes[] = {
        {"positionCheckBox", S::POSITION},
        {"normalCheckBox", S::NORMAL},
        {"radiusCheckBox", S::RADIUS},
        {"diffuseColorCheckBox", S::DIFFUSE_COLOR},
        {"specularColorCheckBox", S::SPECULAR_COLOR},
        {"flagsCheckBox", S::FLAGS},
        {"ambientCoefficientCheckBox", S::AMBIENT_COEFFICIENT},
        {"diffuseCoefficientCheckBox", S::DIFFUSE_COEFFICIENT},
        {"specularCoefficientCheckBox", S::SPECULAR_COEFFICIENT},
        {"shininessCheckBox", S::SHININESS},
        {"textureCoordinateCheckBox", S::TEXTURE_COORDINATE},
        {"tangentAxesCheckBox", S::TANGENT_AXES},
    };
    int descriptor = 0;
    for (const auto& [name, property] : boxes)
    {
        QCheckBox* box = childOf<QCheckBox>(dialog, name);
        // A missing box counts as not ticked and adds 0. With only the position and radius boxes
        // ticked, the result is S::POSITION | S::RADIUS.
        descriptor |= box != nullptr && box->isChecked() ? property : 0;
    }
    return descriptor;
}

// Only sets the box; the tests press Apply separately. The name must be that of an existing box,
// as the search result is used directly.
void tick(QWidget* dialog, const char* box, bool on)
{
    dialog->findChild<QCheckBox*>(box)->setChecked(on);
}

// A message box that Apply brings up appears during this call, so a test that wants to answer it
// registers the answer first.
void apply(QWidget* dialog)
{
    dialog->findChild<QPushButton*>("buttonApply")->click();
}

} // namespace

TEST_F(DialogTest, StatisticsOfAnEmptySceneShowADashAndZeros)
{
    ASSERT_TRUE(startWindow());
    StatisticsDialogImpl* dialog = open<StatisticsDialogImpl>("View", "Statistics...");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Statistics");
    EXPECT_EQ(dialog->size(), QSize(185, 260));
    EXPECT_EQ(text(dialog, "nofObjectsLabel"), "0");
    EXPECT_EQ(text(dialog, "nofSurfelsLabel"), "0");
    EXPECT_EQ(text(dialog, "activeObjectNameLabel"), "-");
    EXPECT_EQ(text(dialog, "activeObjectNofSurfelsLabel"), "0");
    EXPECT_EQ(text(dialog, "nofSelected1SurfelsLabel"), "0");
    // The text ends after the colon and the space, because the frame rate has a label of its own.
    EXPECT_EQ(text(dialog, "mainRendererLabel"),
              RendererManager::getInstance()->getMainRendererType() + ": ");
}

TEST_F(DialogTest, StatisticsFollowObjectsSelectionsAndFrameRates)
{
    ASSERT_TRUE(startWindow());
    // Opened before the scene is loaded and never reopened, so the checks below prove that the
    // labels follow the changes and are not just filled in on opening.
    StatisticsDialogImpl* dialog = open<StatisticsDialogImpl>("View", "Statistics...");
    ASSERT_NE(dialog, nullptr);
    const QString path = dataPath("two.tly");
    // Two objects of 7 surfels each give the 14 checked below. The object named last, "b", is
    // expected to be the active one after loading.
    writeScene(path, QStringLiteral("Tessaly Scene (*.tly)"), {"a", "b"}, 7);
    window->setCurrentFileFilter(QStringLiteral("Tessaly Scene (*.tly)"));
    window->load(path);
    EXPECT_EQ(text(dialog, "nofObjectsLabel"), "2");
    EXPECT_EQ(text(dialog, "nofSurfelsLabel"), "14");
    EXPECT_EQ(text(dialog, "activeObjectNameLabel"), "b");
    EXPECT_EQ(text(dialog, "activeObjectNofSurfelsLabel"), "7");

    menuEntry("Select", "Active Object")->trigger();
    EXPECT_EQ(text(dialog, "nofSelected1SurfelsLabel"), "7");
    EXPECT_EQ(text(dialog, "nofSelected2SurfelsLabel"), "0");
    // Changes the active object directly in the scene, not through the window, and the label must
    // still follow.
    Scene::getInstance()->setActiveObject("a", true);
    EXPECT_EQ(text(dialog, "activeObjectNameLabel"), "a");

    RendererManager* manager = RendererManager::getInstance();
    // The test emits the signals itself, so no real frame rate is involved. Both 12.5 and 0.125
    // are exact in binary, so the labels can show them without rounding digits.
    emit manager->mainRendererFPSChanged(12.5f);
    EXPECT_EQ(text(dialog, "mainRendererFPSLabel"), "12.5  FPS");
    emit manager->previewRendererFPSChanged(0.125f);
    EXPECT_EQ(text(dialog, "previewRendererFPSLabel"), "0.125  FPS");

    // Either object holds 7 surfels, so 14 - 7 = 7 remain whichever one goes.
    menuEntry("Edit", "Delete Object")->trigger();
    EXPECT_EQ(text(dialog, "nofObjectsLabel"), "1");
    EXPECT_EQ(text(dialog, "nofSurfelsLabel"), "7");
}

TEST_F(DialogTest, SurfelPropertiesOfAnEmptySceneTickNothing)
{
    ASSERT_TRUE(startWindow());
    SurfelPropertiesDialogImpl* dialog =
        open<SurfelPropertiesDialogImpl>("Edit", "Surfel Properties...");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Surfel Properties");
    EXPECT_EQ(dialog->size(), QSize(280, 185));
    EXPECT_FALSE(dialog->isSizeGripEnabled());
    EXPECT_EQ(ticked(dialog), 0);
    // With no surfels to convert, Apply takes the tick away again and records no undo step:
    // afterwards the boxes show the state of the scene, not the last click.
    tick(dialog, "radiusCheckBox", true);
    apply(dialog);
    EXPECT_EQ(ticked(dialog), 0);
    EXPECT_EQ(EditHistory::getInstance()->getUndoStack()->count(), 0);
}

TEST_F(DialogTest, TextureCoordinatesConvertABaseSurfelSceneToSurfel1AsOneStep)
{
    ASSERT_TRUE(startWithPlate(BaseSurfel::PROPERTY_DESCRIPTOR));
    SurfelPropertiesDialogImpl* dialog =
        open<SurfelPropertiesDialogImpl>("Edit", "Surfel Properties...");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ticked(dialog), BaseSurfel::PROPERTY_DESCRIPTOR);
    const QByteArray before = sceneState();
    tick(dialog, "textureCoordinateCheckBox", true);
    // Gaining attributes drops nothing: no question.
    apply(dialog);
    // One tick brings in the whole of Surfel1, not just the texture coordinate: the scene moves to
    // a surfel type that has it, so the boxes for shininess and the three coefficients come on as
    // well.
    EXPECT_EQ(Scene::getInstance()->getSurfelPropertyDescriptor(), Surfel1::PROPERTY_DESCRIPTOR);
    EXPECT_EQ(ticked(dialog), Surfel1::PROPERTY_DESCRIPTOR);
    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->undoText(), "Surfel Properties");
    EXPECT_TRUE(window->isModified());

    // Undo has to restore the scene state exactly, refresh the boxes of the open dialog and clear
    // the window's modified mark.
    window->findChild<QAction*>("Undo")->trigger();
    EXPECT_EQ(sceneState(), before);
    EXPECT_EQ(ticked(dialog), BaseSurfel::PROPERTY_DESCRIPTOR);
    EXPECT_FALSE(window->isModified());
}

TEST_F(DialogTest, TangentAxesWithRadiusChangeNothing)
{
    ASSERT_TRUE(startWithPlate(BaseSurfel::PROPERTY_DESCRIPTOR));
    SurfelPropertiesDialogImpl* dialog =
        open<SurfelPropertiesDialogImpl>("Edit", "Surfel Properties...");
    ASSERT_NE(dialog, nullptr);
    const QByteArray before = sceneState();
    // Adds tangent axes to a request that still has all the plate's own properties ticked. The
    // request is turned down as a whole: same scene, box off again, no undo step, and a message
    // that says so.
    tick(dialog, "tangentAxesCheckBox", true);
    apply(dialog);
    EXPECT_EQ(sceneState(), before);
    EXPECT_EQ(ticked(dialog), BaseSurfel::PROPERTY_DESCRIPTOR);
    EXPECT_EQ(EditHistory::getInstance()->getUndoStack()->count(), 0);
    EXPECT_TRUE(message().contains("nothing was changed")) << message().toStdString();
}

// Dropping attributes asks first and names them; undo brings every value back, and the picture.
TEST_F(DialogTest, UndoingAConversionThatDroppedTheLightingBringsItBackWithThePicture)
{
    // Set before the window starts. With shading on, the pictures can show the loss of the
    // lighting attributes.
    Configuration::getInstance()->setMainShadingEnabled(true);
    ASSERT_TRUE(startWithPlate(Surfel1::PROPERTY_DESCRIPTOR));
    SurfelPropertiesDialogImpl* dialog =
        open<SurfelPropertiesDialogImpl>("Edit", "Surfel Properties...");
    ASSERT_NE(dialog, nullptr);
    const QByteArray before = sceneState();
    const QImage beforePicture = picture();
    // These five are what a Surfel1 scene loses on its way to BaseSurfel.
    for (const char* box :
         {"ambientCoefficientCheckBox", "diffuseCoefficientCheckBox", "specularCoefficientCheckBox",
          "shininessCheckBox", "textureCoordinateCheckBox"})
    {
        tick(dialog, box, false);
    }
    QString question;
    // Builds a handler that stores the question and clicks the button with the given text. The
    // button text is captured by value because the handler runs after this call has returned; the
    // question is captured by reference and must outlive the handler.
    const auto answer = [&question](const QString& button)
    {
        return [&question, button](QMessageBox* box)
        {
            question = box->text();
            for (QAbstractButton* b : box->buttons())
            {
                if (b->text() == button)
                {
                    b->click();
                }
            }
        };
    };
    // Registered before apply(), since the question comes up inside that call.
    dialogs.answer<QMessageBox>(answer("Cancel"));
    apply(dialog);
    EXPECT_TRUE(question.contains("Ambient Coefficient, Diffuse Coefficient, Specular "
                                  "Coefficient, Shininess and Texture Coordinate"))
        << question.toStdString();
    EXPECT_EQ(sceneState(), before);
    EXPECT_EQ(ticked(dialog), Surfel1::PROPERTY_DESCRIPTOR);

    // Cancel has put the ticks back, as checked just above, so the same five boxes are cleared
    // again for the second attempt.
    for (const char* box :
         {"ambientCoefficientCheckBox", "diffuseCoefficientCheckBox", "specularCoefficientCheckBox",
          "shininessCheckBox", "textureCoordinateCheckBox"})
    {
        tick(dialog, box, false);
    }
    dialogs.answer<QMessageBox>(answer("Convert"));
    apply(dialog);
    EXPECT_EQ(Scene::getInstance()->getSurfelPropertyDescriptor(), BaseSurfel::PROPERTY_DESCRIPTOR);
    EXPECT_EQ(ticked(dialog), BaseSurfel::PROPERTY_DESCRIPTOR);
    const QByteArray after = sceneState();
    const QImage afterPicture = picture();
    // Without a visible difference, the picture comparisons after undo and redo would prove
    // nothing.
    EXPECT_NE(afterPicture, beforePicture);

    QAction* undo = window->findChild<QAction*>("Undo");
    QAction* redo = window->findChild<QAction*>("Redo");
    EXPECT_EQ(undo->text(), "&Undo Surfel Properties");
    undo->trigger();
    EXPECT_EQ(sceneState(), before);
    EXPECT_EQ(picture(), beforePicture);
    EXPECT_EQ(ticked(dialog), Surfel1::PROPERTY_DESCRIPTOR);
    redo->trigger();
    EXPECT_EQ(sceneState(), after);
    EXPECT_EQ(picture(), afterPicture);
    // A second undo, after the redo, shows that the dropped values survive more than one round.
    undo->trigger();
    EXPECT_EQ(sceneState(), before);
    EXPECT_EQ(picture(), beforePicture);
}
