#pragma once

#include <cstddef>
#include <vector>

#include "tessalycore_export.h"

class SurfelInterface;

// Numbers surfels in the order they are first seen: an open-addressing table from surfel
// pointer to number. A stroke looks up every surfel it touches, hundreds of thousands of times,
// so this avoids the node allocations of the general containers.
class TESSALYCORE_EXPORT SurfelPointerIndex
{
public:
    // The surfel's number; a surfel not seen before gets the next one and *added is set.
    int insert(const SurfelInterface* surfel, bool* added);
    int size() const { return count; }
    // Frees the table.
    void clear();

private:
    void grow();

    std::vector<const SurfelInterface*> keys;
    std::vector<int> values;
    std::size_t mask = 0;
    int count = 0;
};
