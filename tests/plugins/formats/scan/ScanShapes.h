#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "Vector3D.h"

// Closed surfaces sampled without normals, shuffled and placed off the origin at an odd scale,
// as scans come; and the files the format tests read.
struct ShapePoint
{
    Vector3D position;
    // Where "outward" points from: the sphere's centre, or the nearest point of a torus' core.
    Vector3D inside;
};

std::vector<ShapePoint> sampleSphere(int count, float radius, const Vector3D& centre);
std::vector<ShapePoint> sampleTorus(int along, int around, float major, float minor,
                                    const Vector3D& centre);

// One point a line, "x y z".
QByteArray xyzText(const std::vector<ShapePoint>& points);
