/*
 * Returns the text of the TESSALY_VERSION macro, which must be a string literal.
 */
#include "Version.h"

QString Version::toString()
{
    return QStringLiteral(TESSALY_VERSION);
}
