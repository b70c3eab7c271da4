#pragma once

#include <QObject>

#include "tessalycore_export.h"

class QCursor;
class QKeyEvent;
class QMouseEvent;
class QToolBar;
class QToolButton;
class QWidget;

// A tool of the tool bar on the left: built into the core or loaded from a plug-in.
class TESSALYCORE_EXPORT ToolInterface : public QObject
{
    Q_OBJECT

public:
    virtual QToolButton* addButtonToToolBar(QToolBar* toolBar) = 0;
    virtual QToolButton* getToolButton() = 0;
    virtual QCursor* getToolCursor() const = 0;
    // Null: the main window shows the empty settings widget.
    virtual QWidget* getToolConfigurationWidget() const = 0;
    virtual bool isAvailable() const = 0;
    virtual void handleMousePressEvent(QMouseEvent* event) = 0;
    virtual void handleMouseReleaseEvent(QMouseEvent* event) = 0;
    virtual void handleMouseMoveEvent(QMouseEvent* event) = 0;
    virtual void handleKeyPressEvent(QKeyEvent* event) = 0;
    virtual void handleKeyReleaseEvent(QKeyEvent* event) = 0;
    virtual void selectTool() = 0;
    virtual void deselectTool() = 0;

public slots:
    // After the main render widget was repainted: the tool redraws its overlay.
    virtual void handleRendererWidgetRepainted() = 0;
};
