#pragma once

#include "DirWalk.h"

class QButtonGroup;
class QToolBar;

// What a tool walk needs: the bar that gets the buttons and the group that numbers them.
struct ToolBarUserData : UserDataInterface
{
    QToolBar* toolBar = nullptr;
    QButtonGroup* buttonGroup = nullptr;

    UserDataInterface* copy() const override { return new ToolBarUserData(*this); }
    UserDataInterface& operator=(const UserDataInterface& other) override;
};

// Makes the tool of every tool plug-in library in one directory, gives it a button in the tool
// bar and registers it under the button's id.
class ToolDirWalk : public DirWalk
{
public:
    explicit ToolDirWalk(const QString& directory);

protected:
    void applyFileMethod() override;
    DirWalk* createDirWalk(const QString& directory, QDir::Filters filter,
                           QDir::SortFlags sort) const override;
};
