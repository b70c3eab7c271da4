#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "SparseLeastSquares.h"
#include "Vector3D.h"

// Point sets for the parameterization's tests, and what its normal equations hold: a plane of
// points placed at an odd spot and tilt, given by their plane coordinates (x, y), in shuffled
// order.
struct PlanePoints
{
    std::vector<Vector3D> positions;
    std::vector<Vector3D> normals;
    // The plane coordinates of every point.
    std::vector<float> x;
    std::vector<float> y;
};

inline const Vector3D planeOrigin(120.5f, -40.25f, 15.0f);
inline const Vector3D planeAxisX = Vector3D(2.0f, 1.0f, 2.0f) * (1.0f / 3.0f);
inline const Vector3D planeAxisY = Vector3D(-1.0f, 2.0f, 0.0f) * (1.0f / std::sqrt(5.0f));

// A regular grid of nx × ny points, spacing h (jitter moves each point by up to that share of
// h within the plane), lifted off the plane by bend·(x² + y²) along its normal.
inline PlanePoints planePoints(int nx, int ny, float h, float jitter = 0.0f, float bend = 0.0f,
                               unsigned int seed = 1)
{
    PlanePoints points;
    const Vector3D normal = Vector3D::crossProduct(planeAxisX, planeAxisY).normalized();
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> offset(-jitter * h, jitter * h);
    std::vector<std::pair<float, float>> grid;
    for (int i = 0; i < nx; ++i)
    {
        for (int j = 0; j < ny; ++j)
        {
            grid.emplace_back(i * h + offset(random), j * h + offset(random));
        }
    }
    std::shuffle(grid.begin(), grid.end(), random);
    for (const auto& [x, y] : grid)
    {
        const float lift = bend * (x * x + y * y);
        points.positions.push_back(planeOrigin + planeAxisX * x + planeAxisY * y + normal * lift);
        // The normal of the lifted surface.
        points.normals.push_back(
            (normal - planeAxisX * (2.0f * bend * x) - planeAxisY * (2.0f * bend * y))
                .normalized());
        points.x.push_back(x);
        points.y.push_back(y);
    }
    return points;
}

// The index of the point nearest to plane coordinates (x, y).
inline int pointNear(const PlanePoints& points, float x, float y)
{
    int best = 0;
    for (std::size_t i = 0; i < points.x.size(); ++i)
    {
        const float d = std::hypot(points.x[i] - x, points.y[i] - y);
        if (d < std::hypot(points.x[static_cast<std::size_t>(best)] - x,
                           points.y[static_cast<std::size_t>(best)] - y))
        {
            best = static_cast<int>(i);
        }
    }
    return best;
}

// N row by row, each row's values followed by its entry of c.
inline std::vector<double> normalEquations(const SparseLeastSquares& solver)
{
    std::vector<double> values;
    for (int row = 0; row < solver.getNofUnknowns(); ++row)
    {
        values.insert(values.end(), solver.getRowValues(row),
                      solver.getRowValues(row) + solver.getRowLength(row));
        values.push_back(solver.getRightHandSide(row));
    }
    return values;
}
