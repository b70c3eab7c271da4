#pragma once

#include "utilities_export.h"

// Waits, for at most the given time, until no worker thread of the toolkit's thread pools is
// left. The toolkit ends them in the background when its application object goes (its image
// scaling runs on them); a process that exits meanwhile leaves one half torn down, and the leak
// check at exit may count what it still held. True when they are all gone.
UTILITIES_EXPORT bool waitForPooledThreadsToEnd(int milliseconds);
