#pragma once

#include <cstddef>
#include <functional>

class ScanProgress;

// Runs body(i) for every i below count on the program's worker pool, in blocks; this thread
// works too and shows the progress after each of its blocks. Each i is handled on its own, so the
// results do not depend on the threads. When the read is cancelled, the blocks not yet begun are
// left out. The pool takes work from several threads at once, so a read on a worker thread runs
// beside the window's frames.
void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body,
                 const ScanProgress& progress);
