#include "ParameterizationLevel.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>

#include "UnfolderLog.h"
#include "neighbourhood/NeighbourHood.h"
#include "services/WorkerPool.h"

namespace
{

// The point itself and its eight nearest neighbours.
const unsigned int neighbourCount = 9;
const float halfPi = 1.5707964f;
const float pi = 3.1415927f;
const float thirdPi = 1.0471976f;
// Points per task; the split depends on the count alone.
const unsigned int chunkPoints = 1024;

float clampUnit(float cosine)
{
    return std::max(-1.0f, std::min(1.0f, cosine));
}

// One smoothness equation: the derivative across point i towards its neighbour j, taken from
// the triangle (i, best, second) on the far side, equals the difference quotient along the edge.
struct Equation
{
    int points[4];
    float coefficients[4];
};

// Whether the direction d lies beyond the point as seen from the neighbour along eHat: the angle
// between them exceeds π/2. The cosine decides it away from 0; only near 0 is the arc cosine
// needed, to give the same answer as comparing the angle itself.
bool liesBeyond(const Vector3D& eHat, const Vector3D& d)
{
    const float cosine = clampUnit(Vector3D::dotProduct(eHat, d));
    if (cosine < -1e-6f || cosine > 1e-6f)
    {
        return cosine < 0.0f;
    }
    return std::acos(cosine) > halfPi;
}

// The smoothness equations of point i, in the order of its neighbours; flags bit 2 for every
// neighbour direction without one.
void formEquations(unsigned int i, const unsigned int* row, unsigned int k,
                   const Vector3D* positions, const Vector3D* normals,
                   std::vector<Equation>& equations, int& flags)
{
    const Vector3D here = positions[i];
    const Vector3D ni = normals[i];
    // From each neighbour to the point: its length, and the unit direction, which is ê for that
    // neighbour and d_k for the others.
    float lengths[neighbourCount];
    Vector3D directions[neighbourCount];
    for (unsigned int kk = 1; kk < k; ++kk)
    {
        const Vector3D e = here - positions[row[kk]];
        lengths[kk] = e.getLength();
        directions[kk] = e.normalized();
    }
    for (unsigned int jj = 1; jj < k; ++jj)
    {
        const unsigned int j = row[jj];
        const float g = lengths[jj];
        if (g == 0.0f)
        {
            flags |= ParameterizationLevel::MISSING_EQUATION;
            continue;
        }
        const Vector3D eHat = directions[jj];
        const Vector3D t = Vector3D::crossProduct(eHat, ni).normalized();

        int best = -1, second = -1;
        float bestAngle = pi, secondAngle = pi;
        Vector3D bestDirection;
        for (unsigned int kk = 1; kk < k; ++kk)
        {
            const Vector3D& d = directions[kk];
            if (kk == jj || !liesBeyond(eHat, d))
            {
                continue;
            }
            const float angle = std::fabs(std::asin(clampUnit(Vector3D::dotProduct(t, d))));
            if (angle < bestAngle)
            {
                second = best;
                secondAngle = bestAngle;
                best = static_cast<int>(row[kk]);
                bestAngle = angle;
                bestDirection = d;
            }
            else if (angle < secondAngle && Vector3D::dotProduct(bestDirection, d) > -0.99f)
            {
                second = static_cast<int>(row[kk]);
                secondAngle = angle;
            }
        }
        if (best < 0 || second < 0 || !(bestAngle < thirdPi) || !(secondAngle < thirdPi))
        {
            flags |= ParameterizationLevel::MISSING_EQUATION;
            continue;
        }
        const Vector3D d1 = positions[best] - here;
        const Vector3D d2 = positions[second] - here;
        if (!(std::fabs(Vector3D::dotProduct(d1, d2)) / (d1.getLength() * d2.getLength()) < 0.99f))
        {
            flags |= ParameterizationLevel::MISSING_EQUATION;
            continue;
        }
        const Vector3D mHat = Vector3D::crossProduct(d1, d2).normalized();
        Vector3D wHat = Vector3D::crossProduct(t, mHat).normalized();
        if (Vector3D::dotProduct(wHat, eHat) < 0.0f)
        {
            wHat = -wHat;
        }
        const Vector3D zHat = Vector3D::crossProduct(mHat, wHat);
        const float F = Vector3D::dotProduct(zHat, d1);
        const float C = Vector3D::dotProduct(zHat, d2);
        const float I = C * Vector3D::dotProduct(wHat, d1) - F * Vector3D::dotProduct(wHat, d2);
        // A triangle standing across the edge's direction gives no derivative along it.
        if (!(I != 0.0f) || !std::isfinite(I))
        {
            flags |= ParameterizationLevel::MISSING_EQUATION;
            continue;
        }
        equations.push_back({{best, second, static_cast<int>(i), static_cast<int>(j)},
                             {C / I, -F / I, (F - C) / I - 1.0f / g, 1.0f / g}});
    }
}

// The row of an equation scaled so that its absolute coefficients and right-hand side sum to
// the weight; returns its right-hand side.
float scaleRow(const float* coefficients, int count, float b, float weight, float* scaled)
{
    float sum = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        sum += std::fabs(coefficients[k]);
    }
    sum += std::fabs(b);
    for (int k = 0; k < count; ++k)
    {
        scaled[k] = coefficients[k] * weight / sum;
    }
    return weight * b / sum;
}

} // namespace

ParameterizationLevel::ParameterizationLevel(NeighbourHood* neighbourHood, const Vector3D* normals,
                                             float* coordinates)
    : neighbourHood(neighbourHood), positions(neighbourHood->getPositions()), normals(normals),
      coordinates(coordinates), m(neighbourHood->getNofPositions()),
      solver(2 * static_cast<int>(m)), flags(m, 0)
{
    enterSmoothnessEquations();
}

void ParameterizationLevel::enterEquation(const int* points, const float* coefficients, int count,
                                          float bu, float bv, float weight, bool add)
{
    std::vector<int> columns(static_cast<std::size_t>(count));
    std::vector<float> scaled(static_cast<std::size_t>(count));
    const float rightU = scaleRow(coefficients, count, bu, weight, scaled.data());
    solver.addRow(points, scaled.data(), count, rightU, add);
    const float rightV = scaleRow(coefficients, count, bv, weight, scaled.data());
    for (int k = 0; k < count; ++k)
    {
        columns[static_cast<std::size_t>(k)] = points[k] + static_cast<int>(m);
    }
    solver.addRow(columns.data(), scaled.data(), count, rightV, add);
}

void ParameterizationLevel::enterSmoothnessEquations()
{
    QElapsedTimer timer;
    timer.start();
    std::vector<unsigned int> nearest(static_cast<std::size_t>(m) * neighbourCount);
    const unsigned int k =
        neighbourHood->getNeighboursOfAllPositions(neighbourCount, nearest.data());

    // Every point's equations on all cores, then all of them in one order, point by point in
    // space: the rows of N that one equation adds to are built side by side and find the
    // equations they need near each other. The order follows from the positions alone, so the
    // sums come out the same for any number of threads.
    const std::vector<unsigned int> order = neighbourHood->getSpatialOrder();
    const int chunks = static_cast<int>((m + chunkPoints - 1) / chunkPoints);
    std::vector<std::vector<Equation>> chunkEquations(static_cast<std::size_t>(chunks));
    WorkerPool::getInstance()->run(
        chunks,
        [&](int chunk, int)
        {
            const unsigned int begin = static_cast<unsigned int>(chunk) * chunkPoints;
            const unsigned int end = std::min(m, begin + chunkPoints);
            std::vector<Equation>& equations = chunkEquations[static_cast<std::size_t>(chunk)];
            for (unsigned int place = begin; place < end; ++place)
            {
                const unsigned int i = order[place];
                formEquations(i, nearest.data() + static_cast<std::size_t>(i) * k, k, positions,
                              normals, equations, flags[i]);
            }
        });
    nearest = std::vector<unsigned int>();

    std::vector<std::size_t> starts(chunkEquations.size() + 1, 0);
    for (std::size_t c = 0; c < chunkEquations.size(); ++c)
    {
        starts[c + 1] = starts[c] + chunkEquations[c].size();
    }
    const std::size_t equationCount = starts.back();
    smoothnessEquations = equationCount;
    // Each equation gives a u row and then a v row.
    std::vector<int> columns(equationCount * 8);
    std::vector<float> coefficients(equationCount * 8);
    std::vector<float> rightHandSides(equationCount * 2);
    const int offset = static_cast<int>(m);
    WorkerPool::getInstance()->run(
        chunks,
        [&](int chunk, int)
        {
            std::vector<Equation>& equations = chunkEquations[static_cast<std::size_t>(chunk)];
            std::size_t row = 2 * starts[static_cast<std::size_t>(chunk)];
            for (const Equation& e : equations)
            {
                rightHandSides[row] =
                    scaleRow(e.coefficients, 4, 0.0f, 1.0f, &coefficients[row * 4]);
                rightHandSides[row + 1] =
                    scaleRow(e.coefficients, 4, 0.0f, 1.0f, &coefficients[row * 4 + 4]);
                for (int p = 0; p < 4; ++p)
                {
                    columns[row * 4 + static_cast<std::size_t>(p)] = e.points[p];
                    columns[row * 4 + 4 + static_cast<std::size_t>(p)] = e.points[p] + offset;
                }
                row += 2;
            }
            equations = std::vector<Equation>();
        });
    // The rows of N point by point in space, u beside v: neighbouring rows share their
    // equations and most of their columns.
    std::vector<int> layout;
    layout.reserve(2 * static_cast<std::size_t>(m));
    for (unsigned int p : order)
    {
        layout.push_back(static_cast<int>(p));
        layout.push_back(static_cast<int>(p) + offset);
    }
    solver.addRows(static_cast<int>(equationCount * 2), 4, columns.data(), coefficients.data(),
                   rightHandSides.data(), layout.data());
    qCDebug(unfolderLog,
            "ParameterizationLevel: enterSmoothnessEquations: %u points, %zu equations in %lld ms",
            m, equationCount, static_cast<long long>(timer.elapsed()));
}

void ParameterizationLevel::addFittingConstraints(const float* u, const float* v,
                                                  const int* indices, int count)
{
    removeFittingConstraints();
    constraintU.clear();
    constraintV.clear();
    constraintIndices.clear();
    for (int c = 0; c < count; ++c)
    {
        if (indices[c] < 0 || indices[c] >= static_cast<int>(m))
        {
            qCDebug(unfolderLog,
                    "ParameterizationLevel: addFittingConstraints: point %d is not on the level",
                    indices[c]);
            continue;
        }
        constraintU.push_back(u[c]);
        constraintV.push_back(v[c]);
        constraintIndices.push_back(indices[c]);
    }
    const float one = 1.0f;
    for (std::size_t c = 0; c < constraintIndices.size(); ++c)
    {
        enterEquation(&constraintIndices[c], &one, 1, constraintU[c], constraintV[c], 1.0f, true);
    }
    constraintsEntered = true;
}

void ParameterizationLevel::removeFittingConstraints()
{
    if (!constraintsEntered)
    {
        return;
    }
    const float one = 1.0f;
    for (std::size_t c = 0; c < constraintIndices.size(); ++c)
    {
        enterEquation(&constraintIndices[c], &one, 1, constraintU[c], constraintV[c], 1.0f, false);
    }
    constraintsEntered = false;
}

int ParameterizationLevel::solve()
{
    return solver.solve(coordinates, static_cast<int>(m), tolerance);
}
