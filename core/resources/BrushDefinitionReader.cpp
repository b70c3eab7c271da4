/*
 * Parses a brush definition held in memory, with one position that moves forward through the
 * bytes. open() or setData() fills the buffer and resets the position; readMagic(), readInt() and
 * readWord() then consume the next piece, so calls must follow the order of the fields. A false
 * result leaves the output argument untouched.
 */
#include "BrushDefinitionReader.h"

#include <QFile>
#include <cstring>
#include <limits>

namespace
{

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Larger than any base used here, so the comparisons with the base reject other characters
    // too.
    return 99;
}

} // namespace

bool BrushDefinitionReader::open(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
    {
        return false;
    }
    // Bytes past maximumFileSize are ignored. An empty file still opens; the first read of a value
    // then fails.
    data = file.read(maximumFileSize);
    position = 0;
    return file.error() == QFileDevice::NoError;
}

void BrushDefinitionReader::setData(const QByteArray& bytes)
{
    data = bytes.left(static_cast<int>(maximumFileSize));
    position = 0;
}

bool BrushDefinitionReader::readMagic(const char* magic)
{
    const int length = static_cast<int>(std::strlen(magic));
    if (data.size() - position < length)
    {
        // Moving to the end makes later reads of numbers and words fail as well.
        position = data.size();
        return false;
    }
    const bool same = std::memcmp(data.constData() + position, magic, length) == 0;
    position += length;
    return same;
}

void BrushDefinitionReader::skipWhiteSpace()
{
    while (position < data.size() && isWhiteSpace(data.at(position)))
    {
        ++position;
    }
}

bool BrushDefinitionReader::readInt(int* value)
{
    skipWhiteSpace();
    bool negative = false;
    if (position < data.size() && (data.at(position) == '+' || data.at(position) == '-'))
    {
        negative = data.at(position) == '-';
        ++position;
    }
    int base = 10;
    if (position < data.size() && data.at(position) == '0')
    {
        // A leading 0 means octal, so 017 is 15 and 0x1F is 31. The prefix counts only if a hex
        // digit follows: 0xg gives 0 and stops at the x.
        base = 8;
        if (position + 2 < data.size() &&
            (data.at(position + 1) == 'x' || data.at(position + 1) == 'X') &&
            digitValue(data.at(position + 2)) < 16)
        {
            base = 16;
            position += 2;
        }
    }
    // The smallest int has no positive counterpart, hence the wider limit for a minus.
    const long long limit = negative ? -static_cast<long long>(std::numeric_limits<int>::min())
                                     : std::numeric_limits<int>::max();
    long long magnitude = 0;
    int digits = 0;
    while (position < data.size() && digitValue(data.at(position)) < base)
    {
        magnitude = magnitude * base + digitValue(data.at(position));
        // Tested after each digit, so magnitude is at most 2147483648 before the next
        // multiplication and cannot overflow a long long.
        if (magnitude > limit)
        {
            return false;
        }
        ++digits;
        ++position;
    }
    if (digits == 0)
    {
        return false;
    }
    *value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

bool BrushDefinitionReader::readWord(int bufferSize, QByteArray* word)
{
    skipWhiteSpace();
    const int start = position;
    while (position < data.size() && !isWhiteSpace(data.at(position)))
    {
        ++position;
    }
    const int length = position - start;
    // bufferSize leaves room for a terminator: 16 accepts at most 15 bytes. An overlong word has
    // already been passed over.
    if (length == 0 || length >= bufferSize)
    {
        return false;
    }
    *word = data.mid(start, length);
    return true;
}
