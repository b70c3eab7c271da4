/*
 * Visits the entries of one directory and descends through a fresh walker per sub-directory,
 * handing user data down as a copy and assigning it back afterwards.
 */
#include "DirWalk.h"

#include <memory>

DirWalk::DirWalk(const QString& directory, QDir::Filters filter, QDir::SortFlags sort)
    : directory(directory), filter(filter), sort(sort)
{
}

bool DirWalk::execute(UserDataInterface* data)
{
    QDir dir(directory);
    if (!dir.exists() || !dir.isReadable())
    {
        return false;
    }
    userData = data;
    const QFileInfoList entries = dir.entryInfoList(filter | QDir::NoDotAndDotDot, sort);
    for (const QFileInfo& info : entries)
    {
        // Set before the methods run, because getEntryName() and getEntryPath() read it.
        entry = info;
        if (info.isDir())
        {
            applyDirectoryMethod();
            // This walker owns what createDirWalk() returns; null means the sub-directory is not
            // entered.
            std::unique_ptr<DirWalk> walker(createDirWalk(getEntryPath(), filter, sort));
            if (walker != nullptr)
            {
                std::unique_ptr<UserDataInterface> copy(data != nullptr ? data->copy() : nullptr);
                // The result is ignored, so an unreadable sub-directory does not end the walk.
                walker->execute(copy.get());
                if (copy != nullptr)
                {
                    *data = *copy;
                }
            }
        }
        else
        {
            applyFileMethod();
        }
    }
    // The pointer belongs to the caller and is valid for the methods only during the walk.
    userData = nullptr;
    return true;
}
