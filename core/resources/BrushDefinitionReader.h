#pragma once

#include <QByteArray>
#include <QString>

#include "tessalycore_export.h"

// The tokens of a brush definition file: the magic, integers and white-space separated words.
// It reads at most maximumFileSize bytes, so a huge file cannot make it allocate without
// bound; a definition needs far less. Every read reports failure instead of running past the
// end, so a truncated file ends the load.
class TESSALYCORE_EXPORT BrushDefinitionReader
{
public:
    static constexpr qint64 maximumFileSize = 64 * 1024;
    // Buffer sizes of the words, the terminator included: a word must be shorter.
    static constexpr int alphaWordSize = 128;
    static constexpr int fileNameWordSize = 512;

    // False when the file cannot be opened or read.
    bool open(const QString& path);
    // Reads from memory instead of a file.
    void setData(const QByteArray& data);

    // The first bytes, compared as they stand (no white space skipped).
    bool readMagic(const char* magic);
    // An integer as "%i" reads it: optional sign, then hexadecimal after "0x", octal after a
    // leading "0", else decimal. False on no digits or a value outside int.
    bool readInt(int* value);
    // One white-space free word shorter than bufferSize; false when it is missing or longer.
    bool readWord(int bufferSize, QByteArray* word);

private:
    void skipWhiteSpace();

    QByteArray data;
    int position = 0;
};
