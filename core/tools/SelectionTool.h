#pragma once

#include <QCursor>
#include <QIcon>
#include <QPoint>
#include <QVector>
#include <memory>

#include "ScanConverter.h"
#include "SurfelPicker.h"
#include "SurfelSelections.h"
#include "model/SurfelInterface.h"
#include "painting/MapperSession.h"
#include "plugins/ToolInterface.h"
#include "tessalycore_export.h"

class EditTransaction;
class OrthoMapper;
class QMenu;
class SelectionConfigurationWidget;

// Marks surfels of the active object as members of one of three selections: an ellipse, a
// lasso, a polygon or a rectangle drawn on the render widget, or a brush painted over the
// surface. This class turns the mouse into shapes; the selections themselves (flags, counts,
// cached lists) are SurfelSelections, and the surfels under a shape come from SurfelPicker.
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

    // Replaces the active selection by every surfel of the active object visible in the
    // viewport.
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
    OrthoMapper* getMapper() const { return session.getMapper(); }

    static int flagToIndex(int flag) { return SurfelSelections::flagToIndex(flag); }
    static SurfelInterface::Flag indexToFlag(int index)
    {
        return SurfelSelections::indexToFlag(index);
    }

signals:
    void selectionChanged(SurfelInterface::Flag flag);

public slots:
    void handleRendererWidgetRepainted() override;
    void handleToolSelected(int id);
    void handleActiveObjectChanged();
    void handleObjectModified(bool selectionChanged);

private:
    QWidget* mainWidget() const;
    // Sets the shape's point count, growing the array in steps of 128 points.
    void setPointCount(int count);
    void appendPoint(QPoint point);
    void drawXorRubberBand(Shape kind, QPoint from, QPoint to);
    void drawXorLine(QPoint from, QPoint to);
    void drawFinalLine(QPoint from, QPoint to);
    void drawFinalRectangle();
    // The shape's change, from its press to its release, is one transaction; the menu
    // commands in the middle of one join it.
    EditTransaction& beginShape();
    void endShape();
    // Selects every surfel seen in the spans into the active selection: its size becomes their
    // count.
    void selectSpans(EditTransaction& transaction, const QVector<Span>& spans);
    void selectPolygon();
    void selectEllipse(QPoint corner, QPoint opposite);
    // Ends the change and announces the active selection. The selection's own announcement
    // of the changed flags needs no recount.
    void finishChange(EditTransaction& transaction);
    void applyBrush(bool add);

    mutable QCursor cursor{Qt::CrossCursor};
    QIcon icons[5];
    QToolButton* toolButton = nullptr;
    QMenu* shapeMenu = nullptr;
    Shape shape = RECTANGLE;
    QVector<QPoint> points;
    int pointCount = 0;
    QPoint dragStart;
    QPoint lastPosition;
    bool polygonInProgress = false;
    // A left-button drag of the ellipse, rectangle or lasso is under way.
    bool dragging = false;
    SurfelSelections selections;
    SurfelPicker picker;
    MapperSession session{QStringLiteral("SelectionTool")};
    std::unique_ptr<EditTransaction> shapeTransaction;
    // While a change of the tool's own is announced.
    bool ownChange = false;
    std::unique_ptr<SelectionConfigurationWidget> configurationWidget;
    ScanConverter scanConverter;
    QVector<Span> spans;
    QVector<SurfelInterface*> brushSurfels;
};
