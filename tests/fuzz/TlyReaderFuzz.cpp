/*
 * Feeds each fuzzer input to a new TlyCodec through fuzzReader.
 */
#include "FuzzReader.h"
#include "TlyCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TlyCodec codec;
    fuzzReader(&codec, data, size);
    return 0;
}
