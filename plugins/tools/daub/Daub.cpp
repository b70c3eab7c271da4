/*
 * Turns mouse and key events into brush stamps on the active object. Selecting the tool with a
 * brush starts the mapper session and creates the painter; a left press or drag then runs stamp(),
 * which reconstructs the surface under the tool, opens the stroke and hands over to one of two
 * stampers. One paints the visible surfels in place, the other inserts a grid of new surfels,
 * paints it and swaps it for the old ones. Both record their work in the transaction of the
 * session's stroke, which the left release ends. Without a brush getMapper() gives null, and
 * presses, moves and keys change nothing.
 */
#include "Daub.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolBar>
#include <algorithm>
#include <iterator>
#include <vector>

#include "DaubLog.h"
#include "StatusBar.h"
#include "model/EditTransaction.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "painting/OrthoMapper.h"
#include "painting/Painter.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "resources/Brush.h"
#include "resources/BrushChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "services/Configuration.h"
#include "tools/MouseButtonState.h"
#include "tools/ToolButtons.h"

namespace
{

const int messageTimeout = 2000;

BrushChooserTool* brushChooser()
{
    return CoreResourceTools::getInstance()->getBrushChooserTool();
}

// Takes surfels that were never announced out of their collection again and frees them.
void discard(SurfelCollection* collection, const QVector<SurfelInterface*>& surfels)
{
    // Null entries are the grid's holes. A surfel is destroyed only after the collection has given
    // it up, so the collection is not left pointing at freed memory.
    for (SurfelInterface* surfel : surfels)
    {
        if (surfel != nullptr && collection->takeSurfel(surfel))
        {
            surfel->destroy();
        }
    }
}

// The typical distance between neighbours of a grid with holes (the median over the pairs of
// row and column neighbours); 0 when no two neighbours are there.
float sparseGridSpacing(const QVector<SurfelInterface*>& grid, int w, int h)
{
    // Each pair is measured once, from its left or upper surfel; holes and the right and bottom
    // borders add no distance.
    std::vector<float> distances;
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const SurfelInterface* s = grid[x + y * w];
            const SurfelInterface* right = x + 1 < w ? grid[x + 1 + y * w] : nullptr;
            const SurfelInterface* below = y + 1 < h ? grid[x + (y + 1) * w] : nullptr;
            for (const SurfelInterface* n : {right, below})
            {
                if (s && n)
                {
                    distances.push_back((n->getPosition() - s->getPosition()).getLength());
                }
            }
        }
    }
    if (distances.empty())
    {
        return 0.0f;
    }
    // nth_element puts just the middle value in place, which is cheaper than a full sort. With an
    // even count it is the upper of the two middle ones: 1, 1, 2, 9 gives index 2 and so 2, and
    // the outlier 9 has no pull.
    std::nth_element(distances.begin(), distances.begin() + distances.size() / 2, distances.end());
    return distances[distances.size() / 2];
}

// A grid with holes whose painted radii grew past four of its spacings: its part over the
// surface was seen too obliquely to sample it.
bool isStretched(const QVector<SurfelInterface*>& grid, float spacing)
{
    // With a spacing of 0.5 a radius of 2.0 still passes, while 2.1 rejects the whole grid. Holes
    // are skipped.
    return std::any_of(grid.begin(), grid.end(),
                       [spacing](const SurfelInterface* s)
                       { return s && s->getRadius() > 4.0f * spacing; });
}

} // namespace

Daub::Daub()
    : toolCursor(std::make_unique<QCursor>(Qt::CrossCursor)),
      configurationWidget(new BrushConfigurationWidget())
{
    // toggled fires when a radio button is switched on and when it is switched off, so one button
    // of each choice is enough to listen to; the handlers read the settings again instead of using
    // the signal's value.
    connect(configurationWidget->getOrientationNormalRadioButton(), &QRadioButton::toggled, this,
            &Daub::handleToolOrientationChanged);
    connect(configurationWidget->getTouchingSurfaceRadioButton(), &QRadioButton::toggled, this,
            &Daub::handleTouchingAlignmentChanged);
    // The session asks for the spacing through this callback, so it follows the spin box without
    // being told of changes.
    session.setSpacing([this]() { return spacing(); });
}

Daub::~Daub()
{
    // The connection goes first, so that no brush change reaches a half-destroyed tool. If the
    // settings window has already deleted the widget, the guarded pointer is null and the delete
    // does nothing.
    disconnect(brushConnection);
    delete configurationWidget.data();
}

QToolButton* Daub::addButtonToToolBar(QToolBar* toolBar)
{
    toolButton = ToolButtons::addToggleButton(
        toolBar,
        ToolButtons::makeIcon(QStringLiteral("Resources/DaubIcon.png"),
                              QStringLiteral("Resources/DaubIcon_disabled.png")),
        {QStringLiteral("Brush Tool"), QStringLiteral("Paint with a brush"), QString(),
         QStringLiteral(
             "<img src=\"Resources/DaubIcon.png\"> Click this button to paint and sculpt the "
             "active object with the selected brush:<ul><li>left mouse button: stamp the brush; "
             "a drag from press to release is one stroke of Undo</li><li>middle mouse button, "
             "dragged up or down: make the tool smaller or larger</li><li>Shift, Control or Alt "
             "+ middle mouse button: change only its width, height or depth</li><li>right mouse "
             "button: turn the tool about its normal</li><li>2, 8, 4, 6: tilt the fixed direction "
             "(\"Fixed Direction\" orientation)</li><li>I: turn the depth to the other side of "
             "the surface</li></ul>")});
    toolButton->setEnabled(isAvailable());
    return toolButton;
}

bool Daub::isAvailable() const
{
    BrushChooserTool* chooser = brushChooser();
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    // The tool button shows this result, but this class refreshes it only when the button is added
    // and after a brush change.
    return chooser != nullptr && chooser->getSelectedBrush() != nullptr && renderer != nullptr &&
           renderer->isInteractive() && Scene::getInstance()->getNofObjects() > 0;
}

void Daub::selectTool()
{
    RendererManager* manager = RendererManager::getInstance();
    if (manager->getMainRenderer() == nullptr || manager->getAuxiliaryRenderer() == nullptr)
    {
        qCWarning(daubLog) << "Daub: selectTool: no main or auxiliary renderer";
        return;
    }
    // Must be set before the handler below runs, since that starts the session only for a selected
    // tool.
    selected = true;
    brush = nullptr;
    BrushChooserTool* chooser = brushChooser();
    handleSelectedBrushChanged(chooser != nullptr ? chooser->getSelectedBrush() : nullptr);
    // Dropping the previous connection keeps a repeated selection from calling the handler twice
    // for each brush change.
    disconnect(brushConnection);
    if (chooser != nullptr)
    {
        brushConnection = connect(chooser, &BrushChooserTool::brushChanged, this,
                                  &Daub::handleSelectedBrushChanged);
    }
}

void Daub::deselectTool()
{
    session.stop();
    disconnect(brushConnection);
    painter.reset();
    selected = false;
}

void Daub::handleSelectedBrushChanged(const Brush* newBrush)
{
    brush = newBrush;
    if (selected && brush != nullptr)
    {
        // The outline has the brush's size: one brush pixel a patch pixel.
        if (session.isStarted())
        {
            session.setBufferSize(brush->getSize());
        }
        else if (!session.start(brush->getSize(), OrthoMapper::PYRAMID))
        {
            // A session that did not start leaves no mapper to work with; the null brush makes
            // getMapper() and isCursorReady() report that to the event handlers.
            brush = nullptr;
        }
        if (brush != nullptr)
        {
            // The painter outlives a brush change and is only pointed at the new brush.
            if (painter)
            {
                painter->setBrush(brush);
            }
            else
            {
                painter = std::make_unique<Painter>(brush);
            }
            // The mapper gets both settings here because toggles made while there was no mapper
            // were dropped by these handlers.
            handleToolOrientationChanged();
            handleTouchingAlignmentChanged();
        }
    }
    else if (selected)
    {
        // The selected tool lost its brush, so the session and the painter that depend on it end
        // too.
        session.stop();
        painter.reset();
    }
    if (toolButton)
    {
        toolButton->setEnabled(isAvailable());
    }
}

void Daub::handleToolOrientationChanged()
{
    if (OrthoMapper* mapper = getMapper(); mapper != nullptr && configurationWidget)
    {
        mapper->setToolOrientation(configurationWidget->isOrientationNormal());
    }
}

void Daub::handleTouchingAlignmentChanged()
{
    if (OrthoMapper* mapper = getMapper(); mapper != nullptr && configurationWidget)
    {
        mapper->setTouchingPointAlignment(configurationWidget->isTouchingReference());
    }
}

void Daub::handleRendererWidgetRepainted()
{
    session.handleRendererWidgetRepainted();
}

float Daub::spacing() const
{
    // The session may still ask after the settings widget was deleted at shut-down; it then gets
    // 0.
    return configurationWidget ? configurationWidget->getSpacing() : 0.0f;
}

void Daub::handleMousePressEvent(QMouseEvent* event)
{
    if (getMapper() == nullptr)
    {
        return;
    }
    // Only a plain left press stamps. With a modifier held, or with another button, the press goes
    // to the session, which resizes or turns the tool.
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier)
    {
        stamp();
    }
    else
    {
        session.press(event);
    }
}

void Daub::handleMouseMoveEvent(QMouseEvent* event)
{
    if (getMapper() == nullptr)
    {
        return;
    }
    if (MouseButtonState::of(event) == MouseButtonState::LEFT)
    {
        // The session decides where along the drag a stamp is due and calls back for each one.
        session.strokeTo(event, [this]() { stamp(); });
    }
    else
    {
        session.move(event);
    }
}

void Daub::handleMouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
    {
        // No mapper is asked for here, so the session hears of the stroke's end even if the brush
        // went away during the drag.
        session.endStroke();
    }
}

void Daub::handleKeyPressEvent(QKeyEvent* event)
{
    OrthoMapper* mapper = getMapper();
    if (mapper == nullptr)
    {
        event->ignore();
        return;
    }
    // (length, angle from +z, angle about z) of the fixed tool direction.
    Vector3D polar = Vector3D::cartesianToPolar(mapper->getFixedToolNormal());
    bool handled = true;
    switch (event->key())
    {
    case Qt::Key_2:
        polar.y -= 0.01f;
        break;
    case Qt::Key_8:
        polar.y += 0.01f;
        break;
    case Qt::Key_4:
        polar.z -= 0.01f;
        break;
    case Qt::Key_6:
        polar.z += 0.01f;
        break;
    case Qt::Key_I:
        mapper->invertDepth();
        break;
    default:
        handled = false;
        break;
    }
    Vector3D normal = Vector3D::polarToCartesian(polar);
    // Normalising again keeps rounding errors from building up over many key presses; a zero
    // vector is left alone, as it cannot be divided by its length.
    if (normal.getLength() != 0.0f)
    {
        normal = normal / normal.getLength();
    }
    mapper->setFixedToolNormal(normal);
    session.redraw();
    if (!handled)
    {
        event->ignore();
    }
}

void Daub::handleKeyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}

void Daub::stamp()
{
    OrthoMapper* mapper = getMapper();
    if (!isCursorReady() || !painter || !configurationWidget)
    {
        return;
    }
    Object* object = Scene::getInstance()->getActiveObject();
    bool allCovered = false;
    // allCovered reports whether the whole tool outline lies over the surface; brush sampling
    // treats a partial cover differently.
    if (object == nullptr || !mapper->reconstructSurfaceFunction(allCovered))
    {
        return;
    }
    const bool brushSampling = configurationWidget->isBrushSampling();
    // Opened only once there is a surface to work on, and before the stampers, which fetch their
    // transaction from the session with getStroke().
    session.stroke(brushSampling ? QStringLiteral("Sculpt Stroke")
                                 : QStringLiteral("Paint Stroke"));
    if (brushSampling)
    {
        stampBrushSampling(object, allCovered);
    }
    else if (configurationWidget->isSurfaceSampling() &&
             configurationWidget->isConstantFunctionValue())
    {
        stampSurfaceSampling();
    }
}

bool Daub::stampBrushSampling(Object* object, bool allCovered)
{
    OrthoMapper* mapper = getMapper();
    FrameBufferInterface* patch = mapper->getFrameBuffer();
    SurfelCollection* collection = object->getSurfelCollection();
    const int w = brush->getSize().width();
    const int h = brush->getSize().height();
    // The loops below use brush pixels as patch coordinates, so both sizes must agree. Nothing has
    // been inserted yet, so there is nothing to undo.
    if (patch == nullptr || w <= 0 || h <= 0 || patch->getSize() != brush->getSize())
    {
        return false;
    }
    // Where the outline reaches past the surface, the grid keeps holes there and only the part
    // over the surface is sculpted.
    QVector<SurfelInterface*> grid(w * h, nullptr);
    int covered = 0;
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            // The new surfel enters the collection at once but is not announced yet. Until
            // surfelsAdded() below, every way out has to discard the grid, or unannounced surfels
            // would stay in the object.
            SurfelInterface* surfel = mapper->insertNewSurfel(collection, x, y);
            if (surfel == nullptr && allCovered)
            {
                // Covered pixels all have a surfel; a grid with a hole cannot be painted whole.
                discard(collection, grid);
                return false;
            }
            // Rows follow one another: in a grid 4 wide, x = 1, y = 2 is entry 9.
            grid[x + y * w] = surfel;
            covered += surfel != nullptr;
        }
    }
    // Needed only for grids with holes, where it is both the test for enough surface and the
    // measure for stretching.
    const float spacing = allCovered ? 0.0f : sparseGridSpacing(grid, w, h);
    // Written as a negation so that NaN is turned down along with 0, which stands for no
    // neighbouring pair at all or for surfels that coincide.
    if (!allCovered && !(spacing > 0.0f))
    {
        discard(collection, grid);
        StatusBar::getInstance()->showMessage(
            tr("The stamp reaches past the surface and too little of it lies on it: move the "
               "tool further onto the object"),
            messageTimeout);
        return false;
    }

    Vector3D carvingDirection;
    const Vector3D* direction = nullptr;
    BrushChannel* positionChannel = brush->getChannel(SurfelInterface::POSITION);
    if (positionChannel != nullptr && configurationWidget->isCarving())
    {
        // The vector lives in this function because paint() takes a pointer to it; a null pointer
        // means no carving direction.
        carvingDirection = mapper->setDistancesToToolPlane(positionChannel->getComponent(1));
        direction = &carvingDirection;
    }
    // The order matters: isStretched() looks at the radii that paint() has just written, so it can
    // run only after a successful paint.
    if (!painter->paint(grid, w * h, {}, mapper->getZScale(), direction, !allCovered) ||
        (!allCovered && isStretched(grid, spacing)))
    {
        qCDebug(daubLog, "Daub: stampBrushSampling: stretched stamp rejected");
        StatusBar::getInstance()->showMessage(
            tr("The stamp would stretch the surface too far: make the tool smaller or its "
               "depth lower"),
            messageTimeout);
        discard(collection, grid);
        return false;
    }

    const QVector<SurfelInterface*> old = patch->getSurfelsInViewFrustum();
    // The two counts come from separate calls, so the smaller one keeps the removal inside the
    // list.
    const int n = std::min(patch->getNofSplatInfoEntries(), static_cast<int>(old.size()));
    EditTransaction* transaction = session.getStroke();
    QVector<SurfelInterface*> added;
    added.reserve(covered);
    // The history gets real surfels only, so the holes are filtered out; covered is exactly the
    // number left.
    std::copy_if(grid.begin(), grid.end(), std::back_inserter(added),
                 [](const SurfelInterface* s) { return s != nullptr; });
    // From here on the transaction knows the new surfels, and discard() must no longer be used on
    // them.
    transaction->surfelsAdded(object, added.constData(), added.size());
    // The history keeps the old surfels, so that undo can put them back.
    transaction->removeSurfels(object, old.constData(), n);
    transaction->flush();
    if (!allCovered)
    {
        StatusBar::getInstance()->showMessage(
            tr("The stamp reaches past the surface: only the part over it was sculpted"),
            messageTimeout);
    }
    qCDebug(daubLog, "Daub: stampBrushSampling: %d surfels replaced by %d of a %d x %d grid", n,
            covered, w, h);
    return true;
}

bool Daub::stampSurfaceSampling()
{
    FrameBufferInterface* patch = getMapper()->getFrameBuffer();
    if (patch == nullptr)
    {
        return false;
    }
    const QVector<SurfelInterface*> surfels = patch->getSurfelsInViewFrustum();
    const QVector<MyGeomkit::textureCoordinate> coordinates =
        patch->getTextureCoordinatesInViewFrustum();
    // paint() gets surfels and coordinates as parallel lists, so only entries present in all of
    // them can be used: 120, 118 and 120 give 118.
    const int n = std::min({patch->getNofSplatInfoEntries(), static_cast<int>(surfels.size()),
                            static_cast<int>(coordinates.size())});
    if (n <= 0)
    {
        return false;
    }
    // Checked before the transaction is touched, so a brush without effect records no change.
    if (painter->getChangedProperties(false) == 0)
    {
        // A sculpting brush painted onto the surfels would change nothing.
        StatusBar::getInstance()->showMessage(
            tr("The brush only moves the surface: choose \"Brush\" sampling in the tool "
               "settings to sculpt with it"),
            messageTimeout);
        return false;
    }
    EditTransaction* transaction = session.getStroke();
    // Has to come before paint(), which overwrites the surfels in place; afterwards the old values
    // needed for undo would be gone.
    transaction->aboutToChange(surfels.constData(), n, painter->getChangedProperties(false));
    painter->paint(surfels, n, coordinates, 1.0f, nullptr, false);
    transaction->flush();
    qCDebug(daubLog, "Daub: stampSurfaceSampling: %d surfels painted", n);
    return true;
}
