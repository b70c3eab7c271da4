#include "FuzzReader.h"
#include "PnxCodec.h"
#include "markers/MarkerManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every input starts without markers, and the manager made anew follows the scene that
    // fuzzReader makes anew.
    MarkerManager::destroyInstance();
    PnxCodec codec;
    fuzzReader(&codec, data, size);
    return 0;
}
