/*
 * Holds one process-wide switch for the AVX2 code, which starts on where the processor supports it
 * and cannot be turned on where it does not.
 */
#include "SplatInstructions.h"

#include <atomic>

namespace
{

bool available()
{
#if defined(__x86_64__) || defined(__i386__)
    // Also asked before main, from a static initializer.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

std::atomic<bool> enabled(available());

} // namespace

bool splatAreVectorInstructionsAvailable()
{
    return available();
}

void splatSetVectorInstructionsEnabled(bool enable)
{
    enabled = enable && available();
}

bool splatAreVectorInstructionsEnabled()
{
    return enabled;
}
