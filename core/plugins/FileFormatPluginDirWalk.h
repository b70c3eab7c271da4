#pragma once

#include "DirWalk.h"

// Registers every file of one directory that is a file-format plug-in.
class FileFormatPluginDirWalk : public DirWalk
{
public:
    explicit FileFormatPluginDirWalk(const QString& directory);

protected:
    void applyFileMethod() override;
    DirWalk* createDirWalk(const QString& directory, QDir::Filters filter,
                           QDir::SortFlags sort) const override;
};
