#pragma once

#include <cstddef>
#include <vector>

#include "ScanPoints.h"

class PointSearch;

// Fits the normal of a point to its nearest neighbours: the direction in which they spread
// least. On a noisy scan the neighbours of a few spacings spread as much across the surface as
// along it, so the neighbourhood grows with the noise the scan shows.
namespace NormalEstimator
{

// The smallest neighbour count, from the fewest on in steps of two up to the most, whose fitted
// normals are typically accurate to a few degrees on a sample of the points.
int chooseNeighbourCount(const ScanPoints& points, const PointSearch& search);

// Sets the normal of point i from itself and the first count of its nearest others. A
// neighbourhood on a line or a single point gets the direction across it nearest to +z, the
// side a new view looks from.
void fit(ScanPoints& points, std::size_t i, const std::vector<int>& nearest, int count);

const int fewestNeighbours = 12;
const int mostNeighbours = 192;

} // namespace NormalEstimator
