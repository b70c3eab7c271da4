/*
 * Records why stream calls failed and parses the option string of an open call. A stream keeps its
 * first failure in its own status, while a string per thread holds the latest failure of any
 * stream or open on that thread. Nothing here clears that string on success.
 */
#include "StreamStatus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PnxTypes.h"

namespace pnx
{

namespace
{

// One string per thread, so a failure on one thread does not replace the message another is
// reading.
thread_local std::string lastError;

const size_t largestBuffer = 1 << 20;

} // namespace

void setLastError(const std::string& why)
{
    lastError = why;
}

// The pointer refers to the thread's string and can dangle once a further failure on this thread
// assigns to it.
const char* getLastError()
{
    return lastError.c_str();
}

// The memory must come from malloc or its relatives, not from new; null is allowed.
void memFree(void* memory)
{
    std::free(memory);
}

// Later failures leave error as it is and print nothing, since they often just follow from the
// first; they still replace lastError.
int StreamStatus::fail(const std::string& why)
{
    if (!failed)
    {
        failed = true;
        error = why;
        if (verbose)
        {
            std::fprintf(stderr, "pnx: %s\n", why.c_str());
        }
    }
    lastError = why;
    return -1;
}

// Applies options as it meets them, so "quiet,foo" returns false with quiet already set. Null and
// empty text are valid, and empty items between commas are skipped.
bool StreamOptions::parse(const char* options, std::string* why)
{
    const std::string text = options != nullptr ? options : "";
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        const std::string option = text.substr(start, end - start);
        start = end + 1;
        if (option.empty())
        {
            continue;
        }
        if (option == "quiet")
        {
            quiet = true;
            continue;
        }
        const std::string prefix = "buffer=";
        if (option.compare(0, prefix.size(), prefix) == 0)
        {
            const std::string number = option.substr(prefix.size());
            char* rest = nullptr;
            const unsigned long long records = std::strtoull(number.c_str(), &rest, 10);
            // strtoull accepts a minus sign and wraps the value, hence the test for it. Overflow
            // yields the largest value, which the upper limit refuses, and "64k" fails because
            // rest stops at the k.
            if (!number.empty() && number[0] != '-' && *rest == '\0' && records >= 1 &&
                records <= largestBuffer)
            {
                bufferRecords = static_cast<size_t>(records);
                continue;
            }
        }
        *why = "unknown option \"" + option + "\"";
        return false;
    }
    return true;
}

} // namespace pnx
