#pragma once

#include <QVector>
#include <vector>

#include "Vector3D.h"

class Brush;
class SurfelInterface;

// What the splats left in one cell of the grid: weighted sums of what reached it, and the last
// surfel that reached it, whose other values a new surfel of the cell takes over.
struct ResampleCell
{
    float weight = 0.0f;
    Vector3D positionSum;
    Vector3D normalSum;
    float radiusSum = 0.0f;
    float redSum = 0.0f;
    float greenSum = 0.0f;
    float blueSum = 0.0f;
    SurfelInterface* sourceSurfel = nullptr;
};

// Resamples parameterized surfels into a regular grid of width × height cells, one per brush
// pixel: every surfel is splatted, through the derivative of its texture coordinates, as an
// elliptical Gaussian into the cells it covers, and every cell that gathers enough weight becomes
// a new surfel of the active object, which the brush then paints as its pixel grid.
class GridResampler
{
public:
    GridResampler(int width, int height, float coverageThreshold);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    float getCutoff() const { return cutoff; }
    float getCoverageThreshold() const { return coverageThreshold; }
    // The Gaussian's value at squared distance 9·i/1023 surfel radii, i in 0 … 1023.
    float getGaussian(int i) const { return gaussian[static_cast<std::size_t>(i)]; }

    // Empties every cell (the source surfels stay; they count only where weight passes).
    void clear();

    // Adds surfel s with texture coordinate (u, v) to the cells its footprint covers. The
    // jacobian (du/dt1, du/dt2, dv/dt1, dv/dt2 in the tangent frame t1, t2) is scaled to cells
    // in place. A footprint stretched more than 20:1, or one that the derivative does not
    // define (a degenerate jacobian, a radius of 0), adds nothing.
    void splat(SurfelInterface* s, float u, float v, float* jacobian, const Vector3D& t1,
               const Vector3D& t2);

    float getCellWeight(int x, int y) const;
    const ResampleCell& getCell(int x, int y) const { return cells[index(x, y)]; }

    // Makes a surfel of the active object of every cell whose weight passes the coverage
    // threshold, from the weighted means of what reached it, and paints the brush onto them as
    // its pixel grid, the position channel displacing them along their normals by up to
    // sculptScale cells of the grid (the mean size of the new surfels' cells).
    // False, with the new surfels taken out again, when no cell became a surfel or the painter
    // rejected the grid.
    bool generate(const Brush* brush, float sculptScale);
    // After generate(): the new surfel of cell (x, y) at x + y·width, or null.
    const QVector<SurfelInterface*>& getGrid() const { return grid; }
    int getNofGeneratedSurfels() const { return generated; }

private:
    std::size_t index(int x, int y) const
    {
        return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width;
    }
    void discardGrid();

    int width;
    int height;
    float cutoff = 3.0f;
    float coverageThreshold;
    std::vector<ResampleCell> cells;
    std::vector<float> gaussian;
    QVector<SurfelInterface*> grid;
    int generated = 0;
};
