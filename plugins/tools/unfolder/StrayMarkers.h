#pragma once

// 3D markers pin surfels of the active object, but nothing tells them when a surfel leaves it: a
// stroke that replaces surfels, an undo that takes them out again, or the end of the history
// that frees them. Before markers are drawn or read, those whose surfel is no longer one of the
// active object's are dropped, without touching the surfel, which may be gone.
namespace StrayMarkers
{

// The number of 3D markers dropped. Checks the active object's surfels only when they changed
// since the last check. When markers were dropped and redraw is set, the 3D widget's layer is
// emptied and the remaining markers, renumbered, are drawn on it anew.
int drop(bool redraw);

} // namespace StrayMarkers
