/*
 * Feeds each fuzzer input to a new SurfelListCodec through fuzzReader.
 */
#include "FuzzReader.h"
#include "SurfelListCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SurfelListCodec codec;
    fuzzReader(&codec, data, size);
    return 0;
}
