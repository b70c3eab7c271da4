#pragma once

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QToolButton>
#include <memory>

#include "plugins/ToolInterface.h"

class Marker3D;
class Parameterization;
class ParameterizationConfigurationWidget;
class ParameterizationDialogImpl;

// Gives the surfels of selection 1 texture coordinates and maps a brush onto them. The user pins
// surfels (3D markers, clicked in the render view while the tool is current) to points of the
// brush's bitmap (2D markers, in the dialog's bitmap view); "Generate UV" in the dialog then
// runs the parameterization. The dialog shows while the tool is current, at the place where it
// was last closed.
class Unfolder : public ToolInterface
{
    Q_OBJECT

public:
    Unfolder();
    ~Unfolder() override;

    QToolButton* addButtonToToolBar(QToolBar* toolBar) override;
    QToolButton* getToolButton() override { return toolButton; }
    QCursor* getToolCursor() const override { return toolCursor.get(); }
    QWidget* getToolConfigurationWidget() const override;
    bool isAvailable() const override;
    void handleMousePressEvent(QMouseEvent* event) override;
    void handleMouseReleaseEvent(QMouseEvent* event) override;
    void handleMouseMoveEvent(QMouseEvent* event) override;
    void handleKeyPressEvent(QKeyEvent* event) override;
    void handleKeyReleaseEvent(QKeyEvent* event) override;
    void selectTool() override;
    void deselectTool() override;

    Parameterization* getParameterization() const { return parameterization.get(); }
    // Null while the tool is not current.
    ParameterizationDialogImpl* getDialog() const;
    QPoint getDialogPosition() const { return dialogPosition; }
    QSize getDialogSize() const { return dialogSize; }

public slots:
    void handleRendererWidgetRepainted() override;

private:
    void makeDialog();
    void rememberDialogPlace();
    // Draws (or erases) the 3D markers, once those whose surfels left the object are gone.
    void toggleMarkers();
    QWidget* mainWidget() const;
    // The picked marker while it is still one of the manager's, else null.
    Marker3D* pickedMarker() const;

    QPointer<QToolButton> toolButton;
    std::unique_ptr<QCursor> toolCursor;
    // Owned by the tool; the settings window may delete it first at shut-down.
    QPointer<ParameterizationConfigurationWidget> configurationWidget;
    std::unique_ptr<Parameterization> parameterization;
    QPointer<ParameterizationDialogImpl> dialog;
    QPoint dialogPosition;
    QSize dialogSize;
    bool extensionShown = false;
    // False until the dialog was shown once: the window system places it the first time.
    bool placeKnown = false;
    bool selected = false;
    Marker3D* picked = nullptr;
    bool dragging = false;
    bool moved = false;
};
