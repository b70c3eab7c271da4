#pragma once

#include <QCursor>
#include <QIcon>
#include <QPointer>
#include <QToolButton>
#include <memory>

#include "Vector3D.h"
#include "plugins/ToolInterface.h"
#include "tessalycore_export.h"

class EditTransaction;
class NavigationConfigurationWidget;
class Object;
class QAction;
class QMenu;

// Turns, moves and scales the whole scene or the active object with the mouse. While the mouse
// is dragged it can hand the drawing to the faster preview renderer.
class TESSALYCORE_EXPORT NavigationTool : public ToolInterface
{
    Q_OBJECT

public:
    enum Item
    {
        SCENE_ITEM = 0,
        OBJECT_ITEM = 1
    };

    NavigationTool();
    ~NavigationTool() override;

    QToolButton* addButtonToToolBar(QToolBar* toolBar) override;
    QToolButton* getToolButton() override { return button; }
    QCursor* getToolCursor() const override { return &cursor; }
    QWidget* getToolConfigurationWidget() const override;
    // The scene has at least one object.
    bool isAvailable() const override;
    void handleMousePressEvent(QMouseEvent* event) override;
    void handleMouseReleaseEvent(QMouseEvent* event) override;
    void handleMouseMoveEvent(QMouseEvent* event) override;
    void handleKeyPressEvent(QKeyEvent* event) override;
    void handleKeyReleaseEvent(QKeyEvent* event) override;
    void selectTool() override {}
    void deselectTool() override;

    // Which item of the button's menu is current: the scene or the active object moves.
    int getCurrentItem() const { return currentItem; }
    bool isPreviewRendererUsed() const { return usePreviewRenderer; }

public slots:
    void handleRendererWidgetRepainted() override {}
    void handleToolSelected(int id);
    void handlePreviewRendererToggled(bool on);

private:
    void rotate(int x0, int y0, int x1, int y1);
    void translate(Vector3D translation);
    void scale(float factor);
    // A direction on the screen in the object's terms, unless the object's axes are asked for.
    Vector3D toObjectDirection(Vector3D direction) const;
    // The active object, about to be moved by the drag; null without one.
    Object* objectToMove();
    // After the active object moved: the picture follows.
    void objectMoved();

    int lastX = 0;
    int lastY = 0;
    mutable QCursor cursor{Qt::SizeAllCursor};
    QIcon sceneIcon;
    QIcon objectIcon;
    QPointer<QToolButton> button;
    std::unique_ptr<QMenu> menu;
    QAction* sceneItem = nullptr;
    QAction* objectItem = nullptr;
    int currentItem = SCENE_ITEM;
    // A drag of the active object, from the first press to the last release, is one step.
    std::unique_ptr<EditTransaction> objectMove;
    bool usePreviewRenderer = true;
    // Shown inside the tool settings window, which may delete it first.
    QPointer<NavigationConfigurationWidget> configurationWidget;
};
