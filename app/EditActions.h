#pragma once

#include <QObject>

class FileCommands;
class QAction;
class QMenu;
class QToolBar;

// Undo and Redo of the Edit menu and the tool bar, named after the step they undo or redo
// ("Undo Delete Object").
class EditActions : public QObject
{
    Q_OBJECT

public:
    EditActions(QObject* parent, FileCommands* fileCommands);

    QAction* getUndoAction() const { return undoAction; }
    QAction* getRedoAction() const { return redoAction; }
    // Undo and Redo go first in the menu, followed by a separator, and onto the tool bar.
    void addTo(QMenu* menu, QToolBar* toolBar);

    void undo();
    void redo();
    // Delete Object as a step of the history.
    void deleteActiveObject();

private:
    void updateActions();
    // Either way a step was applied: refit the view if objects came or went.
    void afterStep(unsigned int objectsBefore);

    FileCommands* fileCommands;
    QAction* undoAction;
    QAction* redoAction;
};
