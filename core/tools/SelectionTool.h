#pragma once

#include <QCursor>
#include <QIcon>
#include <QPoint>
#include <QVector>
#include <memory>
#include <vector>

#include "ScanConverter.h"
#include "model/SurfelInterface.h"
#include "plugins/ToolInterface.h"
#include "tessalycore_export.h"

class OrthoMapper;
class QAction;
class QMenu;
class RendererInterface;
class SelectionConfigurationWidget;

// Marks surfels of the active object as members of one of three selections: an ellipse, a
// lasso, a polygon or a rectangle drawn on the render widget, or a brush painted over the
// surface. Membership lives in the surfels' flags; the tool keeps a cached list and a count per
// selection for the others to query.
class TESSALYCORE_EXPORT SelectionTool : public ToolInterface
{
    Q_OBJECT

public:
    // The menu ids of the shapes.
    enum Shape
    {
        ELLIPSE = 0,
        LASSO = 1,
        POLYGON = 2,
        RECTANGLE = 3,
        BRUSH = 4
    };

    SelectionTool();
    ~SelectionTool() override;

    QToolButton* addButtonToToolBar(QToolBar* toolBar) override;
    QToolButton* getToolButton() override { return toolButton; }
    QCursor* getToolCursor() const override { return &cursor; }
    QWidget* getToolConfigurationWidget() const override;
    bool isAvailable() const override;
    void handleMousePressEvent(QMouseEvent* event) override;
    void handleMouseReleaseEvent(QMouseEvent* event) override;
    void handleMouseMoveEvent(QMouseEvent* event) override;
    void handleKeyPressEvent(QKeyEvent* event) override;
    void handleKeyReleaseEvent(QKeyEvent* event) override;
    void selectTool() override;
    void deselectTool() override;

    // Replaces the active selection by every surfel visible in the viewport.
    void selectAllVisible(bool render);
    void selectAllActiveObject(bool render);
    // The surfels of the active object in selection f, in collection order; the list belongs
    // to the tool. Null without an active object.
    QVector<SurfelInterface*>* getSelection(SurfelInterface::Flag f);
    void getAllNotSelected(QVector<SurfelInterface*>& surfels, SurfelInterface::Flag f);
    // The stored count; updateSelectionCounters() recounts.
    int getSelectionSize(SurfelInterface::Flag f) const;
    void clearSelection(bool render, bool emitSignal);
    void invertSelection(bool render);
    bool hasSelection();
    void setActiveSelection(int index);
    int getActiveSelectionIndex() const;
    SurfelInterface::Flag getActiveSelectionFlag() const;
    void updateSelectionCounters();
    void emitAllSelectionsChanged();

    Shape getShape() const { return shape; }
    bool isPolygonInProgress() const { return polygonInProgress; }
    OrthoMapper* getMapper() const { return mapper.get(); }

    static int flagToIndex(int flag);
    static SurfelInterface::Flag indexToFlag(int index);

signals:
    void selectionChanged(SurfelInterface::Flag flag);

public slots:
    void handleRendererWidgetRepainted() override;
    void handleToolSelected(int id);
    void handleActiveObjectChanged();
    void handleObjectModified(bool selectionChanged);

private:
    struct Selection
    {
        QVector<SurfelInterface*> cache;
        bool cacheValid = false;
        int size = 0;
    };

    RendererInterface* mainRenderer() const;
    QWidget* mainWidget() const;
    // Sets the shape's point count, growing the array in steps of 128 points.
    void setPointCount(int count);
    void appendPoint(QPoint point);
    void drawXorRubberBand(Shape kind, QPoint from, QPoint to);
    void drawXorLine(QPoint from, QPoint to);
    void drawFinalLine(QPoint from, QPoint to);
    void drawFinalRectangle();
    // Selects every surfel seen in the spans of the picking frame into the active selection
    // and announces it.
    void selectSpans(const QVector<Span>& spans, bool render);
    void selectPolygon();
    void selectEllipse(QPoint corner, QPoint opposite);
    QRect viewPortRect() const;
    void finishChange(bool render);
    void brushPress(QMouseEvent* event);
    void brushMove(QMouseEvent* event);
    void applyBrush(bool add);
    // Flag changes go through the edit history: a completed change is one undo step.
    void setFlags(SurfelInterface* surfel, int old, int flags);
    void join(SurfelInterface* surfel, int flag);
    void leave(SurfelInterface* surfel, int flag);
    void beginSelectionStep();
    void endSelectionStep();

    mutable QCursor cursor{Qt::CrossCursor};
    QIcon icons[5];
    QToolButton* toolButton = nullptr;
    QMenu* shapeMenu = nullptr;
    Shape shape = RECTANGLE;
    QVector<QPoint> points;
    int pointCount = 0;
    QPoint dragStart;
    QPoint lastPosition;
    int adjustStart = 0;
    bool polygonInProgress = false;
    // A left-button drag of the ellipse, rectangle or lasso is under way.
    bool dragging = false;
    Selection selections[3];
    std::unique_ptr<OrthoMapper> mapper;
    bool brushReady = false;
    bool stepOpen = false;
    std::unique_ptr<SelectionConfigurationWidget> configurationWidget;
    ScanConverter scanConverter;
    QVector<Span> spans;
    QVector<SurfelInterface*> brushSurfels;
    // The surfels seen in one row of a shape.
    std::vector<SurfelInterface*> row;
};
