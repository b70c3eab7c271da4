#pragma once

#include <cstddef>
#include <string>

namespace pnx
{

// What both streams keep of their failures: the first one, told once to stderr while the
// stream is verbose, and to getLastError() on every failure.
class StreamStatus
{
public:
    // Always -1, the result of every failed call.
    int fail(const std::string& why);
    bool hasFailed() const { return failed; }
    const char* getError() const { return error.c_str(); }
    void setVerbose(bool on) { verbose = on; }
    bool isVerbose() const { return verbose; }

private:
    std::string error;
    bool failed = false;
    bool verbose = true;
};

// A failure outside any stream, such as an open that yields none.
void setLastError(const std::string& why);

// The settings an open call understands: a comma-separated list of "quiet" (the stream starts
// not verbose) and "buffer=<records>" (records read or written at once, 1 ... 1048576).
struct StreamOptions
{
    bool quiet = false;
    size_t bufferRecords = 8192;

    // False, with why, for anything else.
    bool parse(const char* options, std::string* why);
};

} // namespace pnx
