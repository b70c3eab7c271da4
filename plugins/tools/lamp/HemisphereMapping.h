#pragma once

#include <QPointF>
#include <QSize>

#include "Vector3D.h"

// Treats the viewport as a hemisphere bulging towards the viewer: the point under the mouse
// gives a unit light direction in camera coordinates. The centre shines straight into the
// scene (0, 0, -1); the edges give directions in the viewport plane, with x mirrored so that
// a mouse on the left lights the scene from the left. Points outside the inscribed circle are
// pulled onto it.
Vector3D hemisphereDirection(const QPointF& position, const QSize& viewPortSize);
