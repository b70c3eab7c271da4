#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QToolButton>
#include <memory>

#include "FilterConfigurationWidget.h"
#include "Vector2D.h"
#include "plugins/ToolInterface.h"

class OrthoMapper;
class RendererInterface;

// Filters the diffuse colours of the surface under the mouse: an orthographic mapper renders
// the patch under a rectangular tool into an image buffer of the chosen resolution, a mode
// filter finds the dominant colour around every buffer pixel, and every surfel visible in the
// patch takes the filtered colour of the pixel it projects to. A stroke, from press to
// release, is one step of the edit history.
class Sieve : public ToolInterface
{
    Q_OBJECT

public:
    Sieve();
    ~Sieve() override;

    QToolButton* addButtonToToolBar(QToolBar* toolBar) override;
    QToolButton* getToolButton() override { return toolButton; }
    QCursor* getToolCursor() const override { return toolCursor.get(); }
    QWidget* getToolConfigurationWidget() const override { return configurationWidget.data(); }
    bool isAvailable() const override;
    void handleMousePressEvent(QMouseEvent* event) override;
    void handleMouseReleaseEvent(QMouseEvent* event) override;
    void handleMouseMoveEvent(QMouseEvent* event) override;
    void handleKeyPressEvent(QKeyEvent* event) override;
    void handleKeyReleaseEvent(QKeyEvent* event) override;
    void selectTool() override;
    void deselectTool() override;

    FilterConfigurationWidget* getFilterConfigurationWidget() const
    {
        return configurationWidget.data();
    }
    bool isCursorReady() const { return cursorReady; }

public slots:
    void handleRendererWidgetRepainted() override;
    void handleModelChanged() {}
    void handleSceneMoved();
    void handleViewPortSizeChanged();

private:
    // One filtering step at the cursor; false when nothing was changed.
    bool filter();
    void endStroke();

    QPointer<QToolButton> toolButton;
    std::unique_ptr<QCursor> toolCursor;
    // Owned by the tool; the settings window only shows it and may delete it first at
    // shut-down, which the guarded pointer notices.
    QPointer<FilterConfigurationWidget> configurationWidget;
    std::unique_ptr<OrthoMapper> mapper;
    RendererInterface* mainRenderer = nullptr;
    bool cursorReady = false;
    Vector2D cursorPosition;
    QPoint pressPosition;
    QMetaObject::Connection sceneMovedConnection;
    QMetaObject::Connection viewPortSizeConnection;
    bool strokeOpen = false;
};
