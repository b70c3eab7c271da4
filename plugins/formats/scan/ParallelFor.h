#pragma once

#include <cstddef>
#include <functional>

class ScanProgress;

// Runs body(i) for every i below count on all cores, in blocks; this thread shows the progress
// meanwhile. Each i is handled on its own, so the results do not depend on the threads. When the
// read is cancelled, the blocks not yet begun are left out. Safe from any thread: the loop's
// threads are its own.
void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body,
                 const ScanProgress& progress);
