#pragma once

#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QToolButton>
#include <QVector>
#include <memory>

#include "BrushConfigurationWidget.h"
#include "painting/MapperSession.h"
#include "plugins/ToolInterface.h"

class Brush;
class Object;
class OrthoMapper;
class Painter;
class SurfelInterface;

// Paints and sculpts with the selected brush. An orthographic mapper shows the tool on the
// surface under the mouse; a left press or drag stamps the brush, either into the surfels
// visible under the tool (surface sampling) or into a fresh grid of surfels, one per brush
// pixel, that replaces them (brush sampling). A stroke, from press to release, is one step of
// the edit history.
class Daub : public ToolInterface
{
    Q_OBJECT

public:
    Daub();
    ~Daub() override;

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

    BrushConfigurationWidget* getBrushConfigurationWidget() const
    {
        return configurationWidget.data();
    }
    bool isCursorReady() const { return brush != nullptr && session.isReady(); }
    // Null while the tool is not selected or has no brush.
    OrthoMapper* getMapper() const { return brush != nullptr ? session.getMapper() : nullptr; }

public slots:
    void handleRendererWidgetRepainted() override;
    void handleSelectedBrushChanged(const Brush* brush);
    void handleToolOrientationChanged();
    void handleTouchingAlignmentChanged();

private:
    float spacing() const;
    void stamp();
    // Replaces the surfels under the tool by a painted grid; false when nothing changed.
    bool stampBrushSampling(Object* object, bool allCovered);
    bool stampSurfaceSampling();

    QPointer<QToolButton> toolButton;
    std::unique_ptr<QCursor> toolCursor;
    // Owned by the tool; the settings window only shows it and may delete it first at
    // shut-down, which the guarded pointer notices.
    QPointer<BrushConfigurationWidget> configurationWidget;
    const Brush* brush = nullptr;
    MapperSession session{QStringLiteral("Daub")};
    std::unique_ptr<Painter> painter;
    bool selected = false;
    QMetaObject::Connection brushConnection;
};
