#pragma once

#include <QString>

#include "utilities_export.h"

// File-name helpers; suffixes are given and returned without the dot.
class UTILITIES_EXPORT FileTools
{
public:
    // "dir/scene.tly" gives "tly"; a name without a dot gives an empty suffix.
    static QString getSuffix(const QString& fileName);
    static QString replaceSuffix(const QString& fileName, const QString& suffix);
    // Appends "." and the suffix unless the name already ends with them (in any case).
    static QString autoCompleteSuffix(const QString& fileName, const QString& suffix);
    static QString getFileName(const QString& path);
    static QString getFileNameWithoutSuffix(const QString& path);
};
