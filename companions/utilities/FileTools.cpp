/*
 * Splits and rebuilds file names as plain text, without touching the disk; the suffix functions
 * share one rule for which dot counts. Only '/' separates path components.
 */
#include "FileTools.h"

namespace
{

// Index of the dot that starts the suffix of the last path component, or -1.
int suffixDot(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot that opens the last component starts no suffix: ".profile" has dot 0 and slash -1, and
    // 0 > 0 fails. In "a.b/c" the dot lies before the slash and fails too.
    return dot > slash + 1 ? dot : -1;
}

} // namespace

QString FileTools::getSuffix(const QString& fileName)
{
    const int dot = suffixDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

// Only the last suffix is exchanged: "a.tar.gz" with "zip" gives "a.tar.zip". A name without one
// gets it appended.
QString FileTools::replaceSuffix(const QString& fileName, const QString& suffix)
{
    const int dot = suffixDot(fileName);
    const QString stem = dot < 0 ? fileName : fileName.left(dot);
    return stem + QLatin1Char('.') + suffix;
}

QString FileTools::autoCompleteSuffix(const QString& fileName, const QString& suffix)
{
    if (getSuffix(fileName).compare(suffix, Qt::CaseInsensitive) == 0)
    {
        return fileName;
    }
    return fileName + QLatin1Char('.') + suffix;
}

QString FileTools::getFileName(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FileTools::getFileNameWithoutSuffix(const QString& path)
{
    const QString name = getFileName(path);
    const int dot = suffixDot(name);
    return dot < 0 ? name : name.left(dot);
}
