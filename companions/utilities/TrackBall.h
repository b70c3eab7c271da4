#pragma once

#include "utilities_export.h"

// The virtual trackball: a drag over the widget turns a sphere under the mouse.
class UTILITIES_EXPORT TrackBall
{
public:
    // The points are 2 * pixel / size - 1 (y down). Gives the angle in degrees and the axis;
    // false when the two points give no rotation.
    static bool calculateRotationMatrix(float x0, float y0, float x1, float y1, float* angle,
                                        float* axisX, float* axisY, float* axisZ);
};
