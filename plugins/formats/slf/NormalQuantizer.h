#pragma once

#include <QVector>

#include "Vector3D.h"

// Maps normals to the cells of a fixed subdivision of the sphere and back. The sphere is cut
// into 2 * 2^level bands of equal polar angle from the +z pole down; upper band i holds
// 4 * (2i + 1) triangular cells and the lower half mirrors the upper one. Stored files keep
// these indices, so the mapping must never change.
class NormalQuantizer
{
public:
    // Levels beyond this make tables no file of ours needs (8 * 4^level cells).
    static const int MAX_LEVEL = 8;

    static bool isValidLevel(int level) { return level >= 0 && level <= MAX_LEVEL; }

    // level must be valid.
    explicit NormalQuantizer(int level);

    int getLevel() const { return level; }
    int getNofCells() const { return static_cast<int>(normals.size()); }
    bool isValidIndex(int index) const { return index >= 0 && index < getNofCells(); }

    int getIndex(Vector3D normal) const;
    // index must be valid.
    Vector3D getNormal(int index) const { return normals[index]; }

private:
    void buildTable();

    int level;
    int bandsPerHemisphere;
    float bandHeight;
    // Index of the first cell of every band, and one more entry holding the cell count.
    QVector<int> bandOffsets;
    QVector<Vector3D> normals;
};
