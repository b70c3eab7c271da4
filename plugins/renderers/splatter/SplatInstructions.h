#pragma once

// The set-up and the drawing of a tiled frame use AVX2 where the processor has it, with the same
// results bit for bit as without; tests switch it off to compare.
bool splatAreVectorInstructionsAvailable();
void splatSetVectorInstructionsEnabled(bool enabled);
bool splatAreVectorInstructionsEnabled();
