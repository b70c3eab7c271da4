#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

#include "utilities_export.h"

// What a directory walk carries along; a sub-directory is walked with a copy, which is
// assigned back afterwards.
class UTILITIES_EXPORT UserDataInterface
{
public:
    UserDataInterface() = default;
    UserDataInterface(const UserDataInterface&) = default;
    virtual ~UserDataInterface() = default;
    virtual UserDataInterface* copy() const = 0;
    virtual UserDataInterface& operator=(const UserDataInterface& other) = 0;
};

// Walks one directory: applyFileMethod() for each admitted file, and for each admitted
// sub-directory applyDirectoryMethod() followed by a walk with a walker from createDirWalk().
class UTILITIES_EXPORT DirWalk
{
public:
    DirWalk(const QString& directory, QDir::Filters filter, QDir::SortFlags sort);
    virtual ~DirWalk() = default;

    // False when the directory cannot be read.
    bool execute(UserDataInterface* userData);

protected:
    virtual void applyFileMethod() = 0;
    virtual void applyDirectoryMethod() {}
    virtual DirWalk* createDirWalk(const QString& directory, QDir::Filters filter,
                                   QDir::SortFlags sort) const = 0;

    QString getDirectory() const { return directory; }
    // The entry being visited: its name, and directory + "/" + name.
    QString getEntryName() const { return entry.fileName(); }
    QString getEntryPath() const { return directory + QLatin1Char('/') + entry.fileName(); }
    QFileInfo getEntry() const { return entry; }
    UserDataInterface* getUserData() const { return userData; }

private:
    QString directory;
    QDir::Filters filter;
    QDir::SortFlags sort;
    QFileInfo entry;
    UserDataInterface* userData = nullptr;
};
