/*
 * Drives Undo and Redo from the application's edit history and deletes the active object as an
 * undoable step. Signals from the undo stack and the history lead to one refresh that sets both
 * actions' state and text. Triggering an action moves the stack one step and then refits the clip
 * planes if the number of objects changed. While an edit is being recorded, neither direction does
 * anything.
 */
#include "EditActions.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QToolBar>
#include <QUndoStack>

#include "FileCommands.h"
#include "model/EditHistory.h"
#include "model/EditTransaction.h"
#include "model/Scene.h"
#include "services/ViewFraming.h"

namespace
{

// The text is left out because updateActions() sets it. The icon name yields two files: "UndoIcon"
// gives Resources/UndoIcon.png and, for the disabled state, Resources/UndoIcon_disabled.png. These
// paths are relative to the working directory.
QAction* makeAction(QObject* parent, const QString& objectName, const QString& iconName,
                    const QList<QKeySequence>& shortcuts)
{
    QAction* action = new QAction(parent);
    action->setObjectName(objectName);
    action->setShortcuts(shortcuts);
    QIcon icon(QStringLiteral("Resources/%1.png").arg(iconName));
    icon.addFile(QStringLiteral("Resources/%1_disabled.png").arg(iconName), QSize(),
                 QIcon::Disabled);
    action->setIcon(icon);
    return action;
}

// "&Undo Paint Stroke" in the menu, "Undo Paint Stroke" as tip; "&Undo" when there is none.
void nameAction(QAction* action, const QString& verb, const QString& step)
{
    const QString text = step.isEmpty() ? verb : verb + QLatin1Char(' ') + step;
    action->setText(QLatin1Char('&') + text);
    action->setToolTip(text);
    action->setStatusTip(text);
    action->setIconText(text);
}

} // namespace

EditActions::EditActions(QObject* parent, FileCommands* fileCommands)
    : QObject(parent), fileCommands(fileCommands),
      undoAction(makeAction(parent, QStringLiteral("Undo"), QStringLiteral("UndoIcon"),
                            QKeySequence::keyBindings(QKeySequence::Undo))),
      redoAction(makeAction(parent, QStringLiteral("Redo"), QStringLiteral("RedoIcon"),
                            QKeySequence::keyBindings(QKeySequence::Redo)))
{
    EditHistory* history = EditHistory::getInstance();
    QUndoStack* stack = history->getUndoStack();
    connect(undoAction, &QAction::triggered, this, &EditActions::undo);
    connect(redoAction, &QAction::triggered, this, &EditActions::redo);
    // Each of these signals leads to the same full refresh, which reads the current state again,
    // so the order in which they arrive does not matter.
    connect(stack, &QUndoStack::indexChanged, this, &EditActions::updateActions);
    connect(stack, &QUndoStack::undoTextChanged, this, &EditActions::updateActions);
    connect(stack, &QUndoStack::redoTextChanged, this, &EditActions::updateActions);
    connect(history, &EditHistory::recordingChanged, this, &EditActions::updateActions);
    // No signal has arrived yet, and without this call the actions would start enabled and without
    // text.
    updateActions();
}

void EditActions::addTo(QMenu* menu, QToolBar* toolBar)
{
    // All three insertions go before the same former first entry, so they keep their order: a menu
    // of Cut and Copy becomes Undo, Redo, separator, Cut, Copy. In an empty menu the null pointer
    // makes Qt append instead.
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    menu->insertAction(first, undoAction);
    menu->insertAction(first, redoAction);
    menu->insertSeparator(first);
    toolBar->addAction(undoAction);
    toolBar->addAction(redoAction);
}

void EditActions::updateActions()
{
    EditHistory* history = EditHistory::getInstance();
    const QUndoStack* stack = history->getUndoStack();
    // Nothing is undone in the middle of a stroke.
    undoAction->setEnabled(stack->canUndo() && !history->isRecording());
    redoAction->setEnabled(stack->canRedo() && !history->isRecording());
    nameAction(undoAction, QStringLiteral("Undo"), stack->undoText());
    nameAction(redoAction, QStringLiteral("Redo"), stack->redoText());
}

void EditActions::undo()
{
    EditHistory* history = EditHistory::getInstance();
    // The disabled action already blocks this, but undo() is public and can be called without it.
    if (history->isRecording())
    {
        return;
    }
    // The count has to be taken before the stack moves, as afterStep() compares it with the count
    // afterwards.
    const unsigned int objects = Scene::getInstance()->getNofObjects();
    history->getUndoStack()->undo();
    afterStep(objects);
}

void EditActions::redo()
{
    EditHistory* history = EditHistory::getInstance();
    if (history->isRecording())
    {
        return;
    }
    const unsigned int objects = Scene::getInstance()->getNofObjects();
    history->getUndoStack()->redo();
    afterStep(objects);
}

void EditActions::afterStep(unsigned int objectsBefore)
{
    // Going from 3 objects to 2, or back to 3, refits the clip planes; a step that leaves the
    // count at 3 keeps them as they are.
    if (Scene::getInstance()->getNofObjects() != objectsBefore)
    {
        ViewFraming::fitClipPlanes();
    }
}

void EditActions::deleteActiveObject()
{
    // Without an active object no transaction is opened.
    if (Object* active = Scene::getInstance()->getActiveObject())
    {
        // The transaction's name is the step text that the actions show, as in "Undo Delete
        // Object". The transaction ends with this block.
        EditTransaction transaction(QStringLiteral("Delete Object"));
        transaction.removeObject(active);
    }
}
