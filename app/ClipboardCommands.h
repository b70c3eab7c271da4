#pragma once

#include <QObject>

class QAction;
class QMenu;
class QWidget;

// Cut, Cut Object, Copy, Copy Object and Paste of the Edit menu, on the editor's clipboard.
// Cut and Copy need surfels in the first selection, the object commands an object in the scene,
// Paste something on the clipboard.
class ClipboardCommands : public QObject
{
    Q_OBJECT

public:
    explicit ClipboardCommands(QWidget* window);

    // The five entries, then a separator, at the end of the menu.
    void addTo(QMenu* menu);
    QAction* getCutAction() const { return cutAction; }
    QAction* getCutObjectAction() const { return cutObjectAction; }
    QAction* getCopyAction() const { return copyAction; }
    QAction* getCopyObjectAction() const { return copyObjectAction; }
    QAction* getPasteAction() const { return pasteAction; }

public slots:
    void handleCut();
    void handleCutObject();
    void handleCopy();
    void handleCopyObject();
    void handlePaste();
    // The first selection became empty or not empty.
    void setCutAndCopyAvailable(bool available);

private:
    void updateObjectActions();
    void updatePasteAction();

    QAction* cutAction;
    QAction* cutObjectAction;
    QAction* copyAction;
    QAction* copyObjectAction;
    QAction* pasteAction;
};
