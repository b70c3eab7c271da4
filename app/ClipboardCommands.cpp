/*
 * Builds the five clipboard entries of the Edit menu, passes their triggers to the ClipBoard
 * singleton and keeps their enabled state in step with what can be done. Three sources drive that
 * state: the scene's object signals for the object commands, the clipboard's content after each
 * cut or copy made here, and setCutAndCopyAvailable for Cut and Copy. The actions are children of
 * the window, so a menu only shows them and does not own them.
 */
#include "ClipboardCommands.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "model/ClipBoard.h"
#include "model/Scene.h"

namespace
{

// Creates one command, disabled until an update finds a use for it. Only menuText carries the &
// that marks the mnemonic; name, tips and icon text take the plain text.
QAction* makeCommand(QWidget* window, const QString& text, const QString& menuText,
                     const QKeySequence& shortcut)
{
    QAction* action = new QAction(menuText, window);
    action->setObjectName(text);
    action->setToolTip(text);
    action->setStatusTip(text);
    action->setIconText(text);
    action->setShortcut(shortcut);
    action->setEnabled(false);
    return action;
}

} // namespace

ClipboardCommands::ClipboardCommands(QWidget* window)
    : QObject(window), cutAction(makeCommand(window, QStringLiteral("Cut"), QStringLiteral("&Cut"),
                                             QKeySequence(Qt::CTRL | Qt::Key_X))),
      cutObjectAction(makeCommand(window, QStringLiteral("Cut Object"),
                                  QStringLiteral("Cut O&bject"),
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X))),
      copyAction(makeCommand(window, QStringLiteral("Copy"), QStringLiteral("C&opy"),
                             QKeySequence(Qt::CTRL | Qt::Key_C))),
      copyObjectAction(makeCommand(window, QStringLiteral("Copy Object"),
                                   QStringLiteral("Co&py Object"),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C))),
      pasteAction(makeCommand(window, QStringLiteral("Paste"), QStringLiteral("&Paste"),
                              QKeySequence(Qt::CTRL | Qt::Key_V)))
{
    connect(cutAction, &QAction::triggered, this, &ClipboardCommands::handleCut);
    connect(cutObjectAction, &QAction::triggered, this, &ClipboardCommands::handleCutObject);
    connect(copyAction, &QAction::triggered, this, &ClipboardCommands::handleCopy);
    connect(copyObjectAction, &QAction::triggered, this, &ClipboardCommands::handleCopyObject);
    connect(pasteAction, &QAction::triggered, this, &ClipboardCommands::handlePaste);
    Scene* scene = Scene::getInstance();
    connect(scene, &Scene::objectAdded, this, &ClipboardCommands::updateObjectActions);
    connect(scene, &Scene::objectRemoved, this, &ClipboardCommands::updateObjectActions);
    // The signals report only later changes, so the present state is read once here. Cut and Copy
    // stay disabled until setCutAndCopyAvailable is called.
    updateObjectActions();
    updatePasteAction();
}

void ClipboardCommands::addTo(QMenu* menu)
{
    menu->addAction(cutAction);
    menu->addAction(cutObjectAction);
    menu->addAction(copyAction);
    menu->addAction(copyObjectAction);
    menu->addAction(pasteAction);
    menu->addSeparator();
}

void ClipboardCommands::updateObjectActions()
{
    // The count is read anew instead of being tracked, so objectRemoved must be emitted after the
    // scene has dropped the object, or removing the last one would leave the commands enabled.
    const bool objects = Scene::getInstance()->getNofObjects() > 0;
    cutObjectAction->setEnabled(objects);
    copyObjectAction->setEnabled(objects);
}

void ClipboardCommands::updatePasteAction()
{
    pasteAction->setEnabled(!ClipBoard::getInstance()->isEmpty());
}

void ClipboardCommands::setCutAndCopyAvailable(bool available)
{
    cutAction->setEnabled(available);
    copyAction->setEnabled(available);
}

void ClipboardCommands::handleCut()
{
    ClipBoard::getInstance()->cut();
    // A cut may have put the first content on the clipboard, so Paste is checked again.
    updatePasteAction();
}

void ClipboardCommands::handleCutObject()
{
    ClipBoard::getInstance()->cutObject();
    updatePasteAction();
}

void ClipboardCommands::handleCopy()
{
    ClipBoard::getInstance()->copy();
    updatePasteAction();
}

void ClipboardCommands::handleCopyObject()
{
    ClipBoard::getInstance()->copyObject();
    updatePasteAction();
}

void ClipboardCommands::handlePaste()
{
    ClipBoard::getInstance()->paste();
}
