#pragma once

#include <QString>

// Where the batch commands speak: results on standard output, errors, warnings and progress on
// standard error, each line written at once so that the two streams interleave in order.
namespace BatchOutput
{

// The text as it is; a line ends with "\n".
void printResult(const QString& text);
// "tessaly: " and the line.
void printError(const QString& line);
void printWarning(const QString& line);
// The text as it is, on standard error.
void printProgress(const QString& text);
bool isProgressOnTerminal();

} // namespace BatchOutput
