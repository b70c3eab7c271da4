/*
 * Offers the program's version as text without needing an object.
 */
#pragma once

#include <QString>

#include "utilities_export.h"

class UTILITIES_EXPORT Version
{
public:
    static QString toString();
};
