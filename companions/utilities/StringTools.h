#pragma once

#include <QString>

#include "utilities_export.h"

// Sequence numbers behind names: "Bunny" and 2 in five digits give "Bunny00002".
class UTILITIES_EXPORT StringTools
{
public:
    static QString appendSequenceNumber(const QString& text, int number, int digits);
    // The number that follows the first baseLength characters, given in at least `digits`
    // digits and ending the text; -1 when there is none.
    static int getSequenceNumber(const QString& text, int digits, int baseLength);
};
