#pragma once

#include <QPen>
#include <QPolygon>
#include <QRgb>
#include <QSize>
#include <QVector>
#include <memory>

#include "Matrix.h"
#include "Vector2D.h"
#include "Vector3D.h"
#include "tessalycore_export.h"

class ChannelComponent;
class FrameBufferInterface;
class ImageViewer;
class RendererInterface;
class SurfelCollection;
class SurfelInterface;
class Transformer;

// Puts a rectangular tool on the surface under the mouse and maps the surface patch under it
// onto a grid of the brush's size: the auxiliary renderer looks at the patch along the tool
// normal through a narrow camera, so each pixel of its frame buffer is one brush pixel. The
// tool is shown as an outline cursor over the main render widget.
class TESSALYCORE_EXPORT OrthoMapper
{
public:
    enum _cursorShape
    {
        LINE = 0,   // outline and a line from the centre to the depth tip
        PYRAMID = 1 // outline, lines from the corners to the tip and a bar on the -u side
    };
    // What an adjustment drag changes.
    enum _cursor
    {
        SIZE = 0,
        WIDTH = 1,
        HEIGHT = 2,
        DEPTH = 3,
        ANGLE = 4
    };

    OrthoMapper(QSize bufferSize, _cursorShape shape);
    ~OrthoMapper();
    OrthoMapper(const OrthoMapper&) = delete;
    OrthoMapper& operator=(const OrthoMapper&) = delete;

    // Forgets the reference copy, the tool frame and the drawn outline: after the view moved,
    // the viewport or the settings changed.
    void reset();
    void handleBufferSizeChanged(QSize size, bool redraw);
    // The tool's half width and height and its depth, in camera units; the angle stays.
    void setToolShape(float newHalfWidth, float newHalfHeight, float newDepth);
    void initAdjustCursorShape();
    // delta in mouse pixels since initAdjustCursorShape(): the size, width, height and depth
    // scale by scaleForDrag(delta), the angle turns by 0.01 radians a pixel.
    void adjustCursorShape(_cursor kind, int delta);
    // Doubles every pixelsPerDoubling pixels down, halves as many up.
    static float scaleForDrag(int delta);
    static constexpr float pixelsPerDoubling = 60.0f;
    // A fresh tool's half size: this share of the scene's radius as the camera sees it.
    static constexpr float defaultShareOfRadius = 0.1f;
    // The smallest half size a drag leaves, as a share of the fresh tool's.
    static constexpr float smallestShareOfDefault = 1e-3f;
    // The shape drags of the painting tools, by the button word of MouseButtonState: the
    // middle button sets the size, with Shift the width, with Control the height, with Alt the
    // depth; the right button the angle. False, changing nothing, for any other state.
    bool adjustCursorShapeForDrag(int buttonState, int delta);
    // How long one unit of the main camera is in the active object's coordinates, and one
    // unit of the patch view (a scene unit); 1 before the first patch.
    float objectUnitsPerCameraUnit() const;
    float objectUnitsPerPatchUnit() const;
    void invertDepth();

    // Places the tool at the position and draws its outline; true when the tool may act
    // there. With a spacing s, it is ready only after the cursor moved more than s times the
    // tool's width or height away from the last patch.
    bool drawCursor(Vector2D position, float spacing);
    // Draws the outline with XOR, so a second call erases it.
    void renderCursor();
    // Takes the outline off the picture, or puts it on, whichever state it is in.
    void eraseCursor()
    {
        if (cursorDrawn)
        {
            renderCursor();
        }
    }
    void showCursor()
    {
        if (!cursorDrawn)
        {
            renderCursor();
        }
    }
    // A new frame came with an empty overlay: the outline is no longer on the picture.
    void handleOverlayCleared() { cursorDrawn = false; }

    void setToolOrientation(bool normal) { toolOrientationNormal = normal; }
    void setFixedToolNormal(Vector3D normal) { fixedToolNormal = normal; }
    Vector3D getFixedToolNormal() const { return fixedToolNormal; }
    void setVisualizePatchEnable(bool enable) { visualizePatch = enable; }
    void setTouchingPointAlignment(bool reference);

    // Renders the patch under the tool; false when the tool frame is degenerate.
    bool reconstructSurfaceFunction(bool& allCovered);
    // The surfels of the active object drawn whole under the tool; none when the tool frame
    // is degenerate.
    void computeAllVisibleSurfels(QVector<SurfelInterface*>& surfels, int& count);

    // Half the tool's depth, in the active object's units: the tool's shape is measured in the
    // main camera's units, the surfels it displaces in their object's, and a scan's object may
    // be scaled or seen through a scaled camera.
    float getZScale() const { return depth * 0.5f / stepSize * objectUnitsPerCameraUnit(); }
    // Queries of the last patch at a brush pixel, in the active object's coordinates.
    Vector3D getSurfacePosition(int x, int y);
    Vector3D getFilteredSurfacePosition(int x, int y, float z);
    Vector3D getSurfaceNormal(int x, int y);
    QRgb getSurfaceDiffuseColor(int x, int y);
    // A copy of the surfel visible at the brush pixel, placed on the surface there; null when
    // no surfel drew that pixel.
    SurfelInterface* insertNewSurfel(SurfelCollection* collection, int x, int y);
    // Fills the component (of the buffer's size) with the heights of the patch above its
    // farthest point (positive depth) or below its nearest point along the viewing axis, and
    // returns that axis in the active object's coordinates: the direction of carving.
    Vector3D setDistancesToToolPlane(ChannelComponent* component);
    Vector3D getToolNormalInObjectSpace();
    // The auxiliary renderer's frame buffer, holding the last patch; null without that renderer.
    FrameBufferInterface* getFrameBuffer();

    float getHalfWidth() const { return halfWidth; }
    float getHalfHeight() const { return halfHeight; }
    float getDepth() const { return depth; }
    float getAngle() const { return angle; }
    QSize getBufferSize() const { return bufferSize; }
    // 0 no cursor, 1 shown but not ready (dotted), 2 ready (solid).
    int getCursorState() const { return cursorState; }
    bool isCursorDrawn() const { return cursorDrawn; }
    const QPolygon& getCursorPolygon() const { return cursorPolygon; }

private:
    void update();
    void takeReferenceCopy();
    float depthAt(int x, int y);
    Vector3D normalAt(int x, int y);
    void computeToolFrame();
    bool renderPatch();
    void showPatch();
    Vector3D toolPoint(const Vector3D& local) const;
    QWidget* mainWidget() const;
    // The renderers may be replaced at any time (a change of renderer type), so they are
    // fetched on every use; a new auxiliary renderer is set up for patches first.
    RendererInterface* auxiliaryRenderer();
    FrameBufferInterface* mainFrameBuffer() const;

    _cursorShape cursorShape;
    bool toolOrientationNormal = true;
    Vector3D fixedToolNormal{0.0f, 0.0f, 1.0f};
    bool touchingPointReference = false;
    QSize referenceSize;
    QVector<float> referenceDepth;
    QVector<Vector3D> referenceNormals;
    bool referenceValid = false;
    bool visualizePatch = false;
    QSize bufferSize;
    const float stepSize = 1.0f;
    float smallestHalfSize = 0.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    float depth = 0.0f;
    float angle = 0.0f;
    float savedHalfWidth = 0.0f;
    float savedHalfHeight = 0.0f;
    float savedDepth = 0.0f;
    float savedAngle = 0.0f;
    Vector2D cursorPosition;
    Vector3D toolOrigin;
    Matrix toolMatrix;
    bool frameValid = false;
    Vector3D patchOrigin;
    Vector3D patchAxisU;
    Vector3D patchAxisV;
    float patchLengthU = 0.0f;
    float patchLengthV = 0.0f;
    int cursorState = 0;
    bool cursorDrawn = false;
    QPolygon cursorPolygon;
    QPen pen;
    // The renderer generation the auxiliary renderer was set up in.
    unsigned int auxiliaryGeneration = 0;
    bool auxiliarySetUp = false;
    Transformer* sceneTransformer = nullptr;
    std::unique_ptr<Transformer> patchTransformer;
    const float fieldOfView = 5.0f;
    const float tanHalfFieldOfView;
    std::unique_ptr<ImageViewer> rgbViewer;
    std::unique_ptr<ImageViewer> zViewer;
};
