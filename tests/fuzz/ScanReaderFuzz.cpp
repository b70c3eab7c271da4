// The scan format reads by suffix and content: the input's first byte chooses the suffix, the
// rest is the file.
#include "FuzzReader.h"
#include "ScanCodec.h"
#include "ScanOptions.h"

// The mesh library keeps what it had built when it gives up on some malformed files (FBX, 3DS):
// a few kilobytes per refused file, its own, and not what this target looks for. Everything
// else still fails the run.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libassimp.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The seeds' first bytes index this list (FuzzSeeds.cpp).
    static const char* const names[] = {"input.ply", "input.pcd",  "input.xyz", "input.obj",
                                        "input.off", "input.stl",  "input.gltf", "input.glb",
                                        "input.fbx", "input.dae",  "input.3ds", "input.dxf",
                                        "input"};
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
