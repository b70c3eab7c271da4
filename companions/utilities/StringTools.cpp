/*
 * Appends zero-padded decimal numbers to names and reads them back; the reader needs the length of
 * the name in front.
 */
#include "StringTools.h"

QString StringTools::appendSequenceNumber(const QString& text, int number, int digits)
{
    return text + QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
}

int StringTools::getSequenceNumber(const QString& text, int digits, int baseLength)
{
    // "Bunny00002" with baseLength 5 leaves 10 - 5 = 5 characters, enough for five digits.
    if (baseLength < 0 || text.length() - baseLength < digits || digits <= 0)
    {
        return -1;
    }
    const QString tail = text.mid(baseLength);
    // toInt() alone would also accept a sign or leading spaces, as in "+0002".
    for (QChar c : tail)
    {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        {
            return -1;
        }
    }
    bool ok = false;
    const int number = tail.toInt(&ok);
    // A number too large for int gives -1.
    return ok ? number : -1;
}
