#pragma once

#include <QPointer>
#include <QToolButton>
#include <memory>

#include "LightConfigurationWidget.h"
#include "plugins/ToolInterface.h"

class QPoint;

// Sets the scene's light direction with the mouse: the viewport is a virtual hemisphere and
// the point under the mouse gives the direction. A drag may render with the preview renderer
// so that the light follows the mouse quickly.
class Lamp : public ToolInterface
{
    Q_OBJECT

public:
    Lamp();
    ~Lamp() override;

    QToolButton* addButtonToToolBar(QToolBar* toolBar) override;
    QToolButton* getToolButton() override { return toolButton; }
    QCursor* getToolCursor() const override { return toolCursor.get(); }
    // Null until the tool button is added.
    QWidget* getToolConfigurationWidget() const override;
    bool isAvailable() const override { return true; }
    void handleMousePressEvent(QMouseEvent* event) override;
    void handleMouseReleaseEvent(QMouseEvent* event) override;
    void handleMouseMoveEvent(QMouseEvent* event) override;
    void handleKeyPressEvent(QKeyEvent* event) override;
    void handleKeyReleaseEvent(QKeyEvent* event) override;
    void selectTool() override {}
    void deselectTool() override {}

    bool isPreviewRendererUsed() const { return usePreviewRenderer; }

public slots:
    void handleRendererWidgetRepainted() override {}
    void handlePreviewRendererToggled(bool on);

private:
    void setLightFromPosition(const QPoint& position);

    QPointer<QToolButton> toolButton;
    std::unique_ptr<QCursor> toolCursor;
    // Owned by the tool; the settings window only shows it, and may delete it first at
    // shut-down, which the guarded pointer notices.
    QPointer<LightConfigurationWidget> configurationWidget;
    bool usePreviewRenderer = true;
};
