#pragma once

// The program without its window: --help, --version, --info, --convert and --render. The command
// line is read before the toolkit starts, which then runs offscreen unless --gui was given; no
// tool and no window is loaded.
namespace BatchMode
{

// Returns the exit status: 0 on success, 1 when a file cannot be read or written, 2 for a
// command line it does not understand (with the usage on standard error).
int run(int argc, char** argv);

} // namespace BatchMode
