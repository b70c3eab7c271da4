// The scan format reads by suffix and content: the input's first byte chooses the suffix, the
// rest is the file.
#include "AssimpLeaks.h"
#include "FuzzReader.h"
#include "ScanCodec.h"
#include "ScanOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The seeds' first bytes index this list (FuzzSeeds.cpp).
    static const char* const names[] = {
        "input.ply", "input.pcd", "input.xyz", "input.obj", "input.off", "input.stl", "input.gltf",
        "input.glb", "input.fbx", "input.dae", "input.3ds", "input.dxf", "input"};
    if (size == 0)
    {
        return 0;
    }
    // Meshes are sampled sparsely: the reading is what is fuzzed.
    ScanOptions::setMeshSurfels(ScanOptions::smallestMeshSurfels);
    ScanCodec codec;
    fuzzReader(&codec, data + 1, size - 1, names[data[0] % (sizeof(names) / sizeof(names[0]))]);
    return 0;
}
