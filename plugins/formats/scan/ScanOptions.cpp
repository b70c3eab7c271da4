/*
 * Holds one surfel count for the whole process; the setter clamps, so 500 becomes 1000.
 */
#include "ScanOptions.h"

#include <QtGlobal>

namespace ScanOptions
{

namespace
{
int meshSurfels = defaultMeshSurfels;
}

int getMeshSurfels()
{
    return meshSurfels;
}

void setMeshSurfels(int surfels)
{
    meshSurfels = qBound(smallestMeshSurfels, surfels, largestMeshSurfels);
}

} // namespace ScanOptions
