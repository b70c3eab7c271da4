#pragma once

#include <QCursor>
#include <QPointer>
#include <QRgb>
#include <QToolButton>

#include "plugins/ToolInterface.h"
#include "tessalycore_export.h"

class ColorChooserTool;

// Takes a colour from the picture: the average diffuse colour of the surfels visible at the
// clicked pixel. The left button picks the foreground colour, the right one the background.
class TESSALYCORE_EXPORT ColorPickerTool : public ToolInterface
{
    Q_OBJECT

public:
    ColorPickerTool();
    ~ColorPickerTool() override;

    // The chooser that gets the picked colours; not owned.
    void setupColorChooserTool(ColorChooserTool* tool);
    // The colour at the pixel of the main render widget, opaque black where no surfel is seen;
    // it becomes the chooser's foreground (or background) colour.
    unsigned int pickFGColor(int x, int y);
    unsigned int pickBGColor(int x, int y);

    QToolButton* addButtonToToolBar(QToolBar* toolBar) override;
    QToolButton* getToolButton() override { return button; }
    QCursor* getToolCursor() const override { return &cursor; }
    QWidget* getToolConfigurationWidget() const override { return nullptr; }
    // The main renderer is interactive and the scene has an object.
    bool isAvailable() const override;
    void handleMousePressEvent(QMouseEvent* event) override;
    void handleMouseReleaseEvent(QMouseEvent*) override {}
    void handleMouseMoveEvent(QMouseEvent* event) override;
    void handleKeyPressEvent(QKeyEvent* event) override;
    void handleKeyReleaseEvent(QKeyEvent* event) override;
    void selectTool() override {}
    void deselectTool() override {}

    // The average colour of the surfels visible at the pixel; renders the per-pixel surfel
    // lists first when the main renderer's frame lacks them.
    static QRgb getColorAt(int x, int y);

public slots:
    void handleRendererWidgetRepainted() override {}

private:
    static void showPicture();

    mutable QCursor cursor{Qt::PointingHandCursor};
    QPointer<QToolButton> button;
    QPointer<ColorChooserTool> colorChooserTool;
};
