/*
 * Drives the unfolder through its dialog as a user would: controls are found by object name,
 * edited and clicked, and mouse events go to the bitmap view or straight to the tool. The fixture
 * puts a selected plate and a colour brush in place before the tool is selected, so every test
 * starts with the dialog open. Markers live in the MarkerManager singleton, and the dialog's
 * labels and generate button follow its lists whether a test, a click or a run changed them.
 * Results are read back from those lists, the status bar, the scene and the tool's
 * parameterization.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "BitmapMarkerView.h"
#include "ExtendedSettings.h"
#include "ParameterizationDialogImpl.h"
#include "ParameterizationHierarchy.h"
#include "Unfolder.h"
#include "UnfolderScene.h"

namespace
{

// The tool on the plate scene, selected, so that its dialog shows.
class UnfolderToolTest : public UnfolderScene
{
protected:
    void SetUp() override
    {
        // The base comes first: addSelectedPlate() needs its selection tool and addColourBrush()
        // its chooser. The tool is selected last, so its dialog opens on a plate that is selected
        // and a brush that is chosen.
        UnfolderScene::SetUp();
        addSelectedPlate();
        addColourBrush();
        tool = std::make_unique<Unfolder>();
        tool->selectTool();
    }
    void TearDown() override
    {
        // The tool goes while the marker manager, the chooser and the selection tool still exist;
        // the base tears those down next.
        tool.reset();
        UnfolderScene::TearDown();
    }

    // Looks a control up by object name and widget type in the dialog that is open now, so the
    // tool must be selected. A wrong name is reported with its text, and the test goes on with a
    // null pointer.
    template <typename Control> Control* control(const char* name) const
    {
        Control* found = tool->getDialog()->findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QPushButton* generateButton() const { return control<QPushButton>("generateUVButton"); }
    void generate()
    {
        // Clicking a disabled button does nothing in Qt, so without this check a test would go on
        // to read the results of a run that never started. The assertion leaves only this helper;
        // the calling test continues.
        ASSERT_TRUE(generateButton()->isEnabled());
        generateButton()->click();
    }
    // Asked of the current dialog on each call, because deselecting the tool takes the dialog and
    // its view away and selecting it again makes new ones.
    BitmapMarkerView* view() const { return tool->getDialog()->getBitmapMarkerView(); }
    // Refers to the manager's own list, not a copy, so a size read after a click already includes
    // that click.
    const QList<Marker2D*>& markers2D() const
    {
        return *MarkerManager::getInstance()->getFittingConstraints2D();
    }

    // A mouse event with the buttons held, as the view gets it.
    static void mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held)
    {
        // The button is the one that changed, the held buttons are the state after the change: a
        // press lists its button in both, a release holds none, and a move changes none.
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
        // sendEvent() delivers before it returns, so the event can live on the stack and the
        // caller can check the effect at once.
        QApplication::sendEvent(widget, &event);
    }
    static void click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(widget, QEvent::MouseButtonPress, at, button, button);
        mouse(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    static void drag(QWidget* widget, QPoint from, QPoint to)
    {
        mouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // The way is split in two moves, as a real drag reports points in between: from (40, 20)
        // to (32, 32) the view first sees (36, 26).
        mouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    std::unique_ptr<Unfolder> tool;
};

} // namespace

TEST_F(UnfolderToolTest, GenerateNeedsSelectionOneAndAsManyTwoAsThreeDimensionalMarkers)
{
    struct Case
    {
        int markers3D;
        int markers2D;
        bool enabled;
    };
    // The button needs equal counts that are not zero: 2/2 and 3/3 enable it, 0/0 is equal but
    // empty, and 1/2 fails although there are more 2D markers than 3D ones.
    const Case cases[] = {{0, 0, false}, {1, 0, false}, {2, 1, false},
                          {2, 2, true},  {1, 2, false}, {3, 3, true}};
    MarkerManager* markers = MarkerManager::getInstance();
    for (const Case& c : cases)
    {
        // The manager keeps its markers from one case to the next, so both lists are emptied
        // first; otherwise the counts would add up.
        markers->removeAllFittingConstraints3D(false);
        markers->removeAllFittingConstraints2D();
        for (int i = 0; i < c.markers3D; ++i)
        {
            // The positions −20, −12 and −4 lie on the plate's grid of 2 units, so each marker
            // gets a surfel of its own.
            markers->addFittingConstraint3D(new Marker3D(surfelAt(-20.0f + 8.0f * i, 0.0f), false,
                                                         static_cast<unsigned int>(i + 1),
                                                         MarkerInterface::CIRCLE));
        }
        for (int i = 0; i < c.markers2D; ++i)
        {
            markers->addFittingConstraint2D(new Marker2D({0.2f * i, 0.5f}, false,
                                                         static_cast<unsigned int>(i + 1),
                                                         MarkerInterface::CIRCLE));
        }
        EXPECT_EQ(generateButton()->isEnabled(), c.enabled) << c.markers3D << " / " << c.markers2D;
        EXPECT_EQ(control<QLabel>("fittingConstraint3DTextLabel")->text().toInt(), c.markers3D);
        EXPECT_EQ(control<QLabel>("fittingConstraint2DTextLabel")->text().toInt(), c.markers2D);
    }
    // An empty selection 1 disables it with the markers paired.
    selection->clearSelection(false, true);
    // The three pairs of the last case are still there, so the selection is the only thing that
    // changed since the button was enabled.
    EXPECT_FALSE(generateButton()->isEnabled());
}

TEST_F(UnfolderToolTest, AFieldThatHoldsNoValueShowsTheValueInUseAgain)
{
    pinThreeCorners();
    QLineEdit* precision = tool->getDialog()->getExtendedSettings()->getPrecisionLineEdit();
    QLineEdit* levels = tool->getDialog()->getExtendedSettings()->getNumberOfLevelsLineEdit();
    // One text is no number and the other is a negative count. Neither may stop the run: it uses
    // the values already in force, 0.001 and 4, and writes them back into the fields.
    precision->setText("abc");
    levels->setText("-2");
    generate();
    EXPECT_EQ(precision->text(), "0.001");
    EXPECT_EQ(levels->text(), "4");
    EXPECT_FLOAT_EQ(tool->getParameterization()->getPrecision(), 0.001f);
    EXPECT_EQ(tool->getParameterization()->getNumberOfLevels(), 4u);
    EXPECT_EQ(StatusBar::getInstance()->getMessage(), "Parameterization done.");
}

TEST_F(UnfolderToolTest, NewLevelsRebuildTheHierarchyAndANewPrecisionReusesIt)
{
    // Dense enough for five levels of clusters.
    Scene::getInstance()->removeObject(plate, false);
    // Half the step gives 65 surfels along each side instead of 33. The new plate replaces the
    // fixture's pointer, so the corners can be pinned only after this; they stay at the same
    // coordinates because the half width is unchanged.
    addSelectedPlate(plateHalf, plateStep / 2.0f);
    pinThreeCorners();
    // Held across the three runs, since the test is about what one parameterization keeps from run
    // to run. The hierarchy time of the last run tells whether that run built one.
    Parameterization* run = tool->getParameterization();
    generate();
    ASSERT_TRUE(run->isHierarchyBuilt());
    EXPECT_GT(run->getLastRunTimes().hierarchy, 0.0);

    tool->getDialog()->getExtendedSettings()->getPrecisionLineEdit()->setText("0.0001");
    generate();
    EXPECT_FLOAT_EQ(run->getPrecision(), 0.0001f);
    // Reused: the run built nothing.
    EXPECT_EQ(run->getLastRunTimes().hierarchy, 0.0);
    // The level count was not touched, so the kept hierarchy still has the four levels of the
    // first run.
    EXPECT_EQ(run->getHierarchy()->getNofLevels(), 4u);

    tool->getDialog()->getExtendedSettings()->getNumberOfLevelsLineEdit()->setText("5");
    generate();
    EXPECT_GT(run->getLastRunTimes().hierarchy, 0.0);
    // Five, as entered in the field; a hierarchy kept from the runs before would still report
    // four.
    EXPECT_EQ(run->getHierarchy()->getNofLevels(), 3u + 2u);
    EXPECT_EQ(StatusBar::getInstance()->getMessage(), "Parameterization done.");
}

TEST_F(UnfolderToolTest, ZeroLevelsFromTheDialogAreRefusedWithAMessage)
{
    // Without the pairs the button would be disabled and the refusal could not be reached.
    pinThreeCorners();
    const QByteArray before = sceneState();
    // Zero is not replaced by the value in use, as the −2 in the earlier test is; it reaches the
    // run, which ends with a message.
    tool->getDialog()->getExtendedSettings()->getNumberOfLevelsLineEdit()->setText("0");
    generate();
    EXPECT_TRUE(StatusBar::getInstance()->getMessage().startsWith(
        "The number of levels must be at least 1"));
    EXPECT_EQ(sceneState(), before);
    // Qt stacks override cursors until each is restored, so one set for the run must come off on
    // the refusal path too, or it would stay over the whole application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(UnfolderToolTest, TheBitmapSamplingReplacesTheSelection)
{
    pinThreeCorners();
    const int before = static_cast<int>(plate->getSurfelCollection()->getNofSurfels());
    control<QRadioButton>("samplingBitmapRadioButton")->setChecked(true);
    generate();
    EXPECT_EQ(StatusBar::getInstance()->getMessage(), "Parameterization done.");
    EXPECT_NE(static_cast<int>(plate->getSurfelCollection()->getNofSurfels()), before);
    // Each 3D marker refers to a surfel of the plate, so the markers have to go when the run
    // replaces those surfels.
    EXPECT_TRUE(MarkerManager::getInstance()->getFittingConstraints3D()->isEmpty());
    // With the selection gone there is nothing to generate on.
    EXPECT_FALSE(generateButton()->isEnabled());
}

TEST_F(UnfolderToolTest, ClicksInTheBitmapViewAddSelectAndDeselectTwoDimensionalMarkers)
{
    control<QPushButton>("markPropertyBitmapButton")->click();
    ASSERT_TRUE(view()->isVisible());
    // Taken once the view is shown, because marker coordinates are fractions of this size: in a
    // view 64 pixels wide, a click at x = 16 gives 0.25.
    const QSize size = view()->size();
    ASSERT_GE(size.width(), 64);

    click(view(), QPoint(16, 48));
    click(view(), QPoint(40, 20));
    ASSERT_EQ(markers2D().size(), 2);
    EXPECT_FLOAT_EQ(markers2D()[0]->getNormalX(), 16.0f / size.width());
    EXPECT_FLOAT_EQ(markers2D()[0]->getNormalY(), 48.0f / size.height());
    EXPECT_EQ(markers2D()[1]->getID(), 2u);
    // A press away from the markers deselects them; the new one is selected.
    EXPECT_FALSE(markers2D()[0]->isSelected());
    // Only the first marker is deselected by the second click, which leaves exactly one selected
    // before the toggling below.
    EXPECT_TRUE(markers2D()[1]->isSelected());
    EXPECT_EQ(control<QLabel>("fittingConstraint2DTextLabel")->text(), "2");

    // A click on a marker toggles it; the right button deselects all.
    click(view(), QPoint(16, 48));
    EXPECT_TRUE(markers2D()[0]->isSelected());
    EXPECT_TRUE(markers2D()[1]->isSelected());
    // The point (30, 30) is clear of both markers, so the right button must work anywhere in the
    // view, and it must not add a marker there: the count stays 2.
    click(view(), QPoint(30, 30), Qt::RightButton);
    EXPECT_FALSE(markers2D()[0]->isSelected());
    EXPECT_FALSE(markers2D()[1]->isSelected());
    EXPECT_EQ(markers2D().size(), 2);
}

TEST_F(UnfolderToolTest, AMarkerDraggedOutOfTheBitmapViewIsRemovedAndTheRestRenumbered)
{
    control<QPushButton>("markPropertyBitmapButton")->click();
    click(view(), QPoint(16, 48));
    click(view(), QPoint(40, 20));
    ASSERT_EQ(markers2D().size(), 2);
    // Kept so that the survivor can be recognised by identity after the list has shrunk and the
    // numbers have changed.
    Marker2D* second = markers2D()[1];

    // Moved within the view it stays, where it was dropped.
    drag(view(), QPoint(40, 20), QPoint(32, 32));
    ASSERT_EQ(markers2D().size(), 2);
    EXPECT_FLOAT_EQ(second->getNormalX(), 32.0f / view()->width());

    // The drop lies left of the view and below it, outside on both axes.
    drag(view(), QPoint(16, 48), QPoint(-20, view()->height() + 30));
    ASSERT_EQ(markers2D().size(), 1);
    EXPECT_EQ(markers2D()[0], second);
    // The number falls from 2 to 1, which keeps the numbers running from 1 without gaps. The
    // fixture's pin() relies on that, as it numbers a new marker by the list size plus one.
    EXPECT_EQ(second->getID(), 1u);
}

TEST_F(UnfolderToolTest, TheDialogComesBackWhereItWasClosed)
{
    ParameterizationDialogImpl* first = tool->getDialog();
    ASSERT_TRUE(first->isVisible());
    // The dialog is extended and moved first, so that a dialog reopened with its defaults would
    // not pass for a restored one.
    first->showExtension(true);
    first->move(QPoint(173, 141));
    // Read back instead of assuming (173, 141), since the window system may adjust a requested
    // position.
    const QPoint place = first->pos();
    const QSize size = first->size();
    EXPECT_EQ(size.height(), 320 + 180);

    // Position and size were copied before this point; the old dialog pointer is not used
    // afterwards.
    tool->deselectTool();
    EXPECT_EQ(tool->getDialog(), nullptr);
    // The bitmap view went with the dialog: the markers must not draw on it.
    EXPECT_EQ(MarkerManager::getInstance()->getWidget2D(), nullptr);
    // Adding a selected marker and toggling the display both run with no 2D widget set, which the
    // manager has to cope with.
    MarkerManager::getInstance()->addFittingConstraint2D(
        new Marker2D({0.5f, 0.5f}, true, 1, MarkerInterface::CIRCLE));
    MarkerManager::getInstance()->toggleAllFittingConstraint2DVisualization();

    tool->selectTool();
    ASSERT_NE(tool->getDialog(), nullptr);
    EXPECT_EQ(tool->getDialog()->pos(), place);
    EXPECT_EQ(tool->getDialog()->size(), size);
    EXPECT_TRUE(tool->getDialog()->isExtensionShown());
    EXPECT_EQ(MarkerManager::getInstance()->getWidget2D(), view());
    // The marker was added while no dialog existed, so the new dialog must take its count from the
    // manager when it opens.
    EXPECT_EQ(control<QLabel>("fittingConstraint2DTextLabel")->text(), "1");
}

TEST_F(UnfolderToolTest, ClicksOnTheSurfaceAddThreeDimensionalMarkersOnTheSurfelsThere)
{
    QWidget* widget = main->getRendererWidget();
    const Vector2D centre = pixelOf(Vector3D(0.0f, 0.0f, plateZ));
    // The cast cuts off the fraction of a pixel, so the click can land slightly beside the plate's
    // centre.
    const QPoint at(static_cast<int>(centre.x), static_cast<int>(centre.y));
    ToolInterface* asTool = tool.get();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), widget->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), widget->mapToGlobal(QPointF(at)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // The handlers are called directly through ToolInterface, so the test does not depend on how
    // the render widget passes its events on.
    asTool->handleMousePressEvent(&press);
    asTool->handleMouseReleaseEvent(&release);
    const QList<Marker3D*>& markers = *MarkerManager::getInstance()->getFittingConstraints3D();
    ASSERT_EQ(markers.size(), 1);
    EXPECT_EQ(markers[0]->getID(), 1u);
    EXPECT_TRUE(markers[0]->isSelected());
    const Vector3D p = markers[0]->getSurfel()->getPosition();
    // One grid step of tolerance: the surfel hit may be the one at the centre or a direct
    // neighbour.
    EXPECT_LE(std::fabs(p.x), plateStep);
    EXPECT_LE(std::fabs(p.y), plateStep);
    EXPECT_EQ(control<QLabel>("fittingConstraint3DTextLabel")->text(), "1");
}

// The preview shows the chosen channel of the chosen brush, its alpha on demand; the bitmap view
// shows the same, and placing markers needs a brush.
TEST_F(UnfolderToolTest, ThePreviewFollowsTheBrushThePropertyAndTheAlphaSwitch)
{
    QLabel* preview = control<QLabel>("propertyPixmapLabel");
    // Reads the label anew on each call and converts to RGB32, because a pixmap's own format
    // depends on the platform while the checks compare plain RGB values.
    const auto shown = [&]()
    { return preview->pixmap().toImage().convertToFormat(QImage::Format_RGB32); };
    // The bitmap is shown pixel for pixel: (3, 5) must hold 16·3 + 8 = 56 red and 16·5 + 8 = 88
    // green. As every pixel differs, a shifted or mirrored picture would fail.
    EXPECT_EQ(shown().pixel(3, 5), pixelColour(3, 5));
    EXPECT_EQ(view()->pixmap().toImage().convertToFormat(QImage::Format_RGB32).pixel(3, 5),
              pixelColour(3, 5));

    // A brush with a different bitmap, with an alpha channel of its own.
    QImage plain(brushSize, brushSize, QImage::Format_RGB32);
    plain.fill(qRgb(10, 200, 30));
    QImage alpha(brushSize, brushSize, QImage::Format_RGB32);
    alpha.fill(qRgb(128, 128, 128));
    Brush* other = new Brush(QStringLiteral("Other"), QSize(brushSize, brushSize));
    other->setChannel(SurfelInterface::DIFFUSE_COLOR, 1.0f, &plain);
    other->setAlphaChannel(SurfelInterface::DIFFUSE_COLOR, &alpha);
    chooser->addAndSelectBrush(other);
    EXPECT_EQ(tool->getDialog()->getSelectedBrush(), other);
    EXPECT_EQ(shown().pixel(3, 5), qRgb(10, 200, 30));
    control<QCheckBox>("showAlphaCheckBox")->setChecked(true);
    // Alpha is drawn as grey, so red is now the alpha value 128 and no longer the 10 of the colour
    // bitmap.
    EXPECT_EQ(qRed(shown().pixel(3, 5)), 128);

    // Another property: the brush has no channel for it.
    QComboBox* properties = control<QComboBox>("propertyComboBox");
    const int specular = properties->findText("Spec.Color");
    // findText() returns −1 for an entry that is not there.
    ASSERT_GE(specular, 0);
    properties->setCurrentIndex(specular);
    // Qt emits textActivated only when the user picks an entry, not on setCurrentIndex(), so the
    // test sends it itself.
    emit properties->textActivated(properties->currentText());
    EXPECT_EQ(tool->getDialog()->getChosenProperty(), SurfelInterface::SPECULAR_COLOR);
    // With no channel to show, the preview must not keep the grey of the property before.
    EXPECT_NE(shown().pixel(3, 5), qRgb(128, 128, 128));

    EXPECT_TRUE(control<QPushButton>("markPropertyBitmapButton")->isEnabled());
    // Only the signal is sent, with null for no brush; the chooser itself keeps its brushes.
    emit chooser->brushChanged(nullptr);
    EXPECT_FALSE(control<QPushButton>("markPropertyBitmapButton")->isEnabled());
}
