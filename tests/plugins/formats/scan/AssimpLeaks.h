#pragma once

// Assimp keeps what it had built when it gives up on some malformed files (FBX, 3DS): a few
// kilobytes per refused file, its own, and not what the programs that read such files look
// for. Everything else still fails them. Included once by each such program.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libassimp.so\n";
}
