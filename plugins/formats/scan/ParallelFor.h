#pragma once

#include <cstddef>
#include <functional>

class ScanProgress;

// Runs body(i) for every i below count on the program's worker pool, in blocks; this thread
// works too and shows the progress after each of its blocks. Each i is handled on its own, so the
// results do not depend on the threads.
void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body,
                 const ScanProgress& progress);
