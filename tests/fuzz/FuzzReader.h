#pragma once

#include <cstddef>
#include <cstdint>

class FileFormatPluginInterface;

// Feeds one fuzzer input to a reader as a file of the given name and checks that a failed read
// left the scene as it was; aborts otherwise, so that the fuzzer reports it.
void fuzzReader(FileFormatPluginInterface* codec, const uint8_t* data, size_t size,
                const char* fileName = "input");
