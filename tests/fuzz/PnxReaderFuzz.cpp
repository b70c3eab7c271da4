#include "FuzzReader.h"
#include "PnxCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PnxCodec codec;
    fuzzReader(&codec, data, size);
    return 0;
}
