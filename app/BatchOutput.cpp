/*
 * Sends batch text to the two standard streams; each print function adds its prefix, if it has
 * one, and ends in write().
 */
#include "BatchOutput.h"

#include <cstdio>
#include <unistd.h>

namespace BatchOutput
{

namespace
{

void write(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    // Standard output is buffered when piped, so without this flush a result could appear after a
    // later error.
    std::fflush(stream);
}

} // namespace

void printResult(const QString& text)
{
    write(stdout, text);
}

void printError(const QString& line)
{
    write(stderr, QStringLiteral("tessaly: ") + line + QLatin1Char('\n'));
}

void printWarning(const QString& line)
{
    write(stderr, QStringLiteral("tessaly: warning: ") + line + QLatin1Char('\n'));
}

void printProgress(const QString& text)
{
    write(stderr, text);
}

bool isProgressOnTerminal()
{
    return isatty(STDERR_FILENO) != 0;
}

} // namespace BatchOutput
