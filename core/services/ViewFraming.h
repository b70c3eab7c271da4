#pragma once

#include "Vector3D.h"
#include "tessalycore_export.h"

class Object;

// Where the scene's models are and how big they look: framing them in the view, and the size of
// the navigation steps that keys, the wheel and the navigation tool take. Models come at any
// coordinates and scale; the sample scene's steps are the ones the defaults were made for.
class TESSALYCORE_EXPORT ViewFraming
{
public:
    struct Sphere
    {
        Vector3D centre;
        // Negative when there is nothing to bound.
        float radius = -1.0f;
        bool isEmpty() const { return radius < 0.0f; }
    };

    struct Box
    {
        Vector3D low;
        Vector3D high;
        bool isEmpty = true;
    };

    // The bounding sphere of the surfels of every object in the scene (all objects are drawn),
    // in scene coordinates, with each object's placement applied.
    static Sphere getVisibleBoundingSphere();
    // The box of the object's surfels in scene coordinates, its placement applied.
    static Box getSceneBox(Object* object);

    // Moves the camera so that the visible objects' bounding sphere fills the view, looking along
    // the current direction (rotation and scale stay), and fits the clip planes. False, and no
    // change, when the scene has no surfels.
    static bool frameVisibleObjects(bool emitSignal);

    // The factor by which navigation steps are scaled: a power of two proportional to the size of
    // the scene as the camera sees it, 1 for scenes of the sample scene's size and for an empty
    // scene.
    static float getNavigationUnit();
    // The radius of the scene's models as the camera sees it (camera units); the sample scene's
    // radius for an empty scene. Kept until the objects change.
    static float getSceneRadius();

    // Sets the far plane of the settings' frustum in proportion to the navigation unit and the
    // near plane in proportion to the smallest object's size, so that the near plane does not cut
    // a small model that is looked at from close by, even beside a large one.
    static void fitClipPlanes();

    // Whether some of the ball, in scene coordinates, lies in the view cone; true for an empty
    // ball.
    static bool isInView(const Sphere& sphere);
    // The home position, looking from as far as the scene's size asks; a scene that it does not
    // show is framed from the home direction.
    static void goHome(bool emitSignal);
};
