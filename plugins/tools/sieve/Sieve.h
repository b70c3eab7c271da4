#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QToolButton>
#include <memory>

#include "FilterConfigurationWidget.h"
#include "painting/MapperSession.h"
#include "plugins/ToolInterface.h"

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
    bool isCursorReady() const { return session.isReady(); }
    // Null while the tool is not selected.
    OrthoMapper* getMapper() const { return session.getMapper(); }

public slots:
    void handleRendererWidgetRepainted() override;
    void handleModelChanged() {}

private:
    // One filtering step at the cursor; false when nothing was changed.
    bool filter();

    QPointer<QToolButton> toolButton;
    std::unique_ptr<QCursor> toolCursor;
    // Owned by the tool; the settings window only shows it and may delete it first at
    // shut-down, which the guarded pointer notices.
    QPointer<FilterConfigurationWidget> configurationWidget;
    MapperSession session{QStringLiteral("Sieve")};
};
