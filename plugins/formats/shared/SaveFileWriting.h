#pragma once

#include <QSaveFile>
#include <QString>

// What the writers of every format add to QSaveFile, which replaces the file only on commit().
// On a full disk or at a file-size limit a large write may be taken in part without a reason,
// and commit() does not notice the bytes that are missing: writing the rest brings the
// system's reason ("No space left on device", "File too large"), which the file then keeps.
namespace SaveFileWriting
{

// Without Qt's buffer every write that fails says why at once.
inline bool open(QSaveFile& file)
{
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// Writes every byte or fails.
inline bool writeAll(QIODevice& file, const char* data, qint64 size)
{
    while (size > 0)
    {
        const qint64 written = file.write(data, size);
        if (written <= 0)
        {
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Replaces the file by what was written, when all of it was; else leaves the previous file,
// sets reason and returns false.
inline bool commit(QSaveFile& file, bool written, QString* reason)
{
    if (written && file.flush() && file.error() == QFileDevice::NoError && file.commit())
    {
        return true;
    }
    if (file.error() == QFileDevice::NoError)
    {
        // A write taken in part left no reason; one more byte, which the file will not keep,
        // brings it.
        const char byte = 0;
        file.write(&byte, 1);
    }
    *reason = file.error() != QFileDevice::NoError
                  ? file.errorString()
                  : QStringLiteral("the file could not be written whole");
    file.cancelWriting();
    return false;
}

} // namespace SaveFileWriting
