#include "Parameterization.h"

#include <vector>

#include "ParameterizationLevel.h"
#include "UnfolderLog.h"
#include "markers/MarkerManager.h"
#include "neighbourhood/NeighbourHood.h"
#include "tools/CoreTools.h"
#include "tools/SelectionTool.h"

namespace
{

// The point itself and six neighbours.
const unsigned int jacobianNeighbours = 7;

} // namespace

Parameterization::Parameterization(QObject* parent) : QObject(parent)
{
    if (SelectionTool* selection = CoreTools::getInstance()->getSelectionTool())
    {
        connect(selection, &SelectionTool::selectionChanged, this,
                &Parameterization::handleSelectionChanged);
    }
}

Parameterization::~Parameterization() = default;

void Parameterization::setNumberOfLevels(unsigned int levels)
{
    if (levels != numberOfLevels)
    {
        releaseHierarchy();
        numberOfLevels = levels;
    }
}

void Parameterization::setClusterSize(unsigned int size)
{
    if (size != clusterSize)
    {
        releaseHierarchy();
        clusterSize = size;
    }
}

void Parameterization::handleSelectionChanged(SurfelInterface::Flag flag)
{
    if (flag == SurfelInterface::SELECTION_1)
    {
        releaseHierarchy();
    }
}

void Parameterization::releaseHierarchy()
{
    hierarchy.release();
}

bool Parameterization::buildHierarchy()
{
    if (hierarchy.isBuilt())
    {
        return true;
    }
    SelectionTool* tool = CoreTools::getInstance()->getSelectionTool();
    const QVector<SurfelInterface*>* selection =
        tool != nullptr ? tool->getSelection(SurfelInterface::SELECTION_1) : nullptr;
    return selection != nullptr && buildHierarchy(*selection);
}

bool Parameterization::buildHierarchy(const QVector<SurfelInterface*>& surfels)
{
    std::vector<Vector3D> positions, normals;
    positions.reserve(static_cast<std::size_t>(surfels.size()));
    normals.reserve(static_cast<std::size_t>(surfels.size()));
    for (SurfelInterface* surfel : surfels)
    {
        positions.push_back(surfel->getPosition());
        normals.push_back(surfel->getNormal());
    }
    return hierarchy.build(positions.data(), normals.data(), surfels.data(),
                           static_cast<unsigned int>(surfels.size()), numberOfLevels, clusterSize);
}

int Parameterization::fillFittingConstraints()
{
    MarkerManager* markers = MarkerManager::getInstance();
    const QList<Marker2D*>* bitmap = markers->getFittingConstraints2D();
    const QList<Marker3D*>* surface = markers->getFittingConstraints3D();
    std::vector<float> u, v;
    std::vector<int> indices;
    for (unsigned int i = 0; i < markers->getMinimumFittingConstraintListCount(); ++i)
    {
        SurfelInterface* surfel = surface->at(i)->getSurfel();
        if (surfel == nullptr || !surfel->testFlag(SurfelInterface::SELECTION_1))
        {
            continue;
        }
        // By the surfel itself rather than its position: a surfel sculpted since the hierarchy
        // was built is still found.
        const int point = hierarchy.findFinestPoint(surfel);
        if (point < 0)
        {
            qCDebug(unfolderLog,
                    "Parameterization: fillFittingConstraints: marker %u pins no point of the "
                    "hierarchy",
                    i + 1);
            continue;
        }
        u.push_back(bitmap->at(i)->getNormalX());
        v.push_back(bitmap->at(i)->getNormalY());
        indices.push_back(point);
    }
    hierarchy.setFittingConstraints(u.data(), v.data(), indices.data(),
                                    static_cast<int>(indices.size()));
    return hierarchy.getNofFittingConstraints();
}

int Parameterization::solve()
{
    hierarchy.enterFittingConstraints();
    const int iterations = hierarchy.solve(precision);
    hierarchy.removeFittingConstraints();
    return iterations;
}

ParameterizationLevel* Parameterization::getLevel(unsigned int h) const
{
    return hierarchy.getLevel(h);
}

Cluster* Parameterization::getCluster(unsigned int h) const
{
    return hierarchy.getCluster(h);
}

bool Parameterization::estimateJacobian(unsigned int i, float* jacobian, Vector3D& t1, Vector3D& t2)
{
    if (!hierarchy.isBuilt())
    {
        return false;
    }
    const unsigned int finest = hierarchy.getNofLevels() - 1;
    const unsigned int m = hierarchy.getNofPoints(finest);
    NeighbourHood* neighbourHood = hierarchy.getNeighbourHood(finest);
    if (i >= m || m < jacobianNeighbours)
    {
        return false;
    }
    const Vector3D* positions = hierarchy.getPositions(finest);
    const Vector3D* normals = hierarchy.getNormals(finest);
    const float* u = hierarchy.getCoordinates(finest);
    const float* v = u + m;
    if (neighbourHood->getNofNeighbours() != jacobianNeighbours)
    {
        neighbourHood->setNofNeighbours(jacobianNeighbours);
    }
    const Vector3D p = positions[i];
    neighbourHood->setSourcePoint(p);
    // The frame from the farthest of the six neighbours and that neighbour's normal.
    const unsigned int farthest = neighbourHood->getNeighbourPositionIndex(jacobianNeighbours - 1);
    const Vector3D n = normals[farthest];
    t1 = Vector3D::crossProduct(positions[farthest] - p, n).normalized();
    t2 = Vector3D::crossProduct(n, t1).normalized();
    float sxx = 0, sxy = 0, syy = 0, sxu = 0, syu = 0, sxv = 0, syv = 0;
    for (unsigned int k = 1; k < jacobianNeighbours; ++k)
    {
        const unsigned int neighbour = neighbourHood->getNeighbourPositionIndex(k);
        const Vector3D e = positions[neighbour] - p;
        const float x = Vector3D::dotProduct(e, t1);
        const float y = Vector3D::dotProduct(e, t2);
        const float du = u[neighbour] - u[i];
        const float dv = v[neighbour] - v[i];
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
        sxu += x * du;
        syu += y * du;
        sxv += x * dv;
        syv += y * dv;
    }
    const float d = sxx * syy - sxy * sxy;
    if (d == 0.0f)
    {
        return false;
    }
    jacobian[0] = (syy * sxu - sxy * syu) / d;
    jacobian[1] = (sxx * syu - sxy * sxu) / d;
    jacobian[2] = (syy * sxv - sxy * syv) / d;
    jacobian[3] = (sxx * syv - sxy * sxv) / d;
    return true;
}
