// The scan format reads by suffix and content: the input's first byte chooses the suffix, the
// rest is the file.
#include "FuzzReader.h"
#include "ScanCodec.h"
#include "ScanOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const names[] = {"input.ply", "input.pcd", "input.xyz",
                                        "input.obj", "input.off", "input.stl"};
    if (size == 0)
    {
        return 0;
    }
    // Meshes are sampled sparsely: the reading is what is fuzzed.
    ScanOptions::setMeshSurfels(ScanOptions::smallestMeshSurfels);
    ScanCodec codec;
    fuzzReader(&codec, data + 1, size - 1, names[data[0] % 6]);
    return 0;
}
