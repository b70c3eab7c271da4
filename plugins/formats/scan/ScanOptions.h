#pragma once

// The scan format's settings, kept for the run like every other setting.
namespace ScanOptions
{

// Surfels sampled on a mesh: enough for a closed picture of a mesh that fills 800 x 800 pixels.
const int defaultMeshSurfels = 400000;
const int smallestMeshSurfels = 1000;
const int largestMeshSurfels = 20000000;

int getMeshSurfels();
void setMeshSurfels(int surfels);

} // namespace ScanOptions
