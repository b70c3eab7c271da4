/*
 * Splits the bytes into lines, parses each into at most 16 numbers and appends a point for each
 * line that fits. The first accepted line fixes the column count and what the columns mean, and
 * later lines with another count are skipped. Colours go in as given, and only after the last
 * line, when the largest is known, are fractions scaled to 255.
 */
#include "XyzReader.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "ScanProgress.h"

namespace
{

const int maximumColumns = 16;

// The numbers of one line; false when a word is not a number or there are too many.
bool parseLine(const char* begin, const char* end, double* values, int* count)
{
    *count = 0;
    const char* position = begin;
    while (true)
    {
        // Commas separate like blanks, and the carriage return of a CRLF line end is skipped too.
        while (position < end &&
               (*position == ' ' || *position == '\t' || *position == ',' || *position == '\r'))
        {
            ++position;
        }
        if (position == end)
        {
            return true;
        }
        // Checked before parsing, as values has room for just this many; a seventeenth word
        // rejects the line.
        if (*count == maximumColumns)
        {
            return false;
        }
        const std::from_chars_result result = std::from_chars(position, end, values[*count]);
        // A word such as 1.5abc yields 1.5 first and fails here on the rest.
        if (result.ec != std::errc() || result.ptr == position)
        {
            return false;
        }
        position = result.ptr;
        ++*count;
    }
}

bool isUnitLength(const double* v)
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The tolerance lets rounded normals pass: 0.577 0.577 0.577 has length 0.9994.
    return std::fabs(length - 1.0) < 0.01;
}

} // namespace

void XyzReader::read(const uchar* data, qint64 size, ScanPoints& points,
                     const ScanProgress& progress)
{
    const char* position = reinterpret_cast<const char*>(data);
    const char* end = position + size;
    int columns = 0;
    int normalsAt = -1;
    int coloursAt = -1;
    double values[maximumColumns];
    qint64 line = 0;
    float largestColour = 0.0f;
    while (position < end)
    {
        const char* lineEnd = position;
        while (lineEnd < end && *lineEnd != '\n')
        {
            ++lineEnd;
        }
        ++line;
        const char* first = position;
        while (first < lineEnd && (*first == ' ' || *first == '\t' || *first == '\r'))
        {
            ++first;
        }
        // Blank lines count as comments, so they do not add to skippedLines.
        const bool comment = first == lineEnd || *first == '#' ||
                             (lineEnd - first >= 2 && first[0] == '/' && first[1] == '/');
        int count = 0;
        if (!comment && (!parseLine(first, lineEnd, values, &count) || count < 3 ||
                         (columns > 0 && count != columns)))
        {
            // A line of column names, a count or a broken point: passed over and counted.
            ++points.skippedLines;
        }
        else if (!comment)
        {
            if (columns == 0)
            {
                // Six numbers are a normal when the last three have unit length, else a colour.
                columns = count;
                // Seven or eight numbers are treated like six and the extra ones ignored; four or
                // five give a position alone.
                if (count >= 9)
                {
                    normalsAt = 3;
                    coloursAt = 6;
                }
                else if (count >= 6)
                {
                    (isUnitLength(values + 3) ? normalsAt : coloursAt) = 3;
                }
                // The bits tell later steps such as mergeDuplicates that the normals came from the
                // file.
                if (normalsAt >= 0)
                {
                    points.fields |= ScanPoints::normalBits;
                }
                if (coloursAt >= 0)
                {
                    points.fields |= ScanPoints::colourBits;
                }
            }
            float* point = points.append();
            for (int i = 0; i < 3; ++i)
            {
                point[ScanPoints::X + i] = ScanPoints::toFloat(values[i]);
                if (normalsAt >= 0)
                {
                    point[ScanPoints::NormalX + i] = ScanPoints::toFloat(values[normalsAt + i]);
                }
                if (coloursAt >= 0)
                {
                    const float colour = ScanPoints::toFloat(values[coloursAt + i]);
                    point[ScanPoints::Red + i] = colour;
                    // fmax passes over a NaN, so one broken colour does not spoil the maximum.
                    largestColour = std::fmax(largestColour, colour);
                }
            }
        }
        // The last line may end without a line break.
        position = lineEnd < end ? lineEnd + 1 : end;
        if (line % 65536 == 0)
        {
            progress.set(static_cast<double>(position - reinterpret_cast<const char*>(data)) /
                         static_cast<double>(size));
            // Tested only once in 65536 lines; fractional colours are still unscaled on this
            // return.
            if (progress.isCancelled())
            {
                return;
            }
        }
    }
    // Colours given as fractions: every one of them at most 1.
    if (coloursAt >= 0 && largestColour <= 1.0f)
    {
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            float* point = points.point(i);
            for (int c = ScanPoints::Red; c <= ScanPoints::Blue; ++c)
            {
                // 0.5 becomes 127.5, and black stays 0.
                point[c] *= 255.0f;
            }
        }
    }
}
