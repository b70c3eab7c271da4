#pragma once

#include <QMetaObject>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

#include "OrthoMapper.h"
#include "Vector2D.h"
#include "tessalycore_export.h"

class EditTransaction;
class QMouseEvent;

// What the tools that act on the surface under an outline share while one of them is selected:
// the orthographic mapper and its outline on the main render widget, which follows the mouse,
// the view and the renderers (fetched when needed, since a change of renderer type replaces
// them); the drags that reshape the outline; and the stroke, one edit transaction from the
// first stamp to the release.
class TESSALYCORE_EXPORT MapperSession : public QObject
{
    Q_OBJECT

public:
    // A mouse-button state (MouseButtonState) whose drag changes one measure of the outline.
    struct ShapeDrag
    {
        int buttonState;
        OrthoMapper::_cursor kind;
    };
    // Middle: size, with Shift the width, Control the height, Alt the depth; right: angle.
    static QVector<ShapeDrag> paintingDrags();

    // The name goes into debug lines.
    explicit MapperSession(const QString& toolName);
    ~MapperSession() override;

    // When the tool is selected: makes the mapper and follows the mouse. False, with nothing
    // made, without a main and an auxiliary renderer.
    bool start(QSize bufferSize, OrthoMapper::_cursorShape shape,
               const QVector<ShapeDrag>& drags = paintingDrags());
    // When the tool is deselected: ends the stroke and takes the outline away.
    void stop();
    bool isStarted() const { return mapper != nullptr; }
    // Null while the session is stopped.
    OrthoMapper* getMapper() const { return mapper.get(); }
    // A tool with a spacing of its stamps is ready only after the mouse moved that far.
    void setSpacing(std::function<float()> spacing) { this->spacing = std::move(spacing); }
    // The outline takes the size's shape again, as a newly chosen brush gives it.
    void setBufferSize(QSize size);

    // A press of a button that reshapes the outline starts the drag; true when it did.
    bool press(const QMouseEvent* event);
    // Moves the outline to the mouse, or reshapes it while such a drag goes on, and tells
    // whether the outline may act where it is.
    bool move(const QMouseEvent* event);
    // Draws the outline anew where it was: after the tool's settings changed.
    bool redraw();
    // A move that drags the tool over the surface: the outline travels from where it was to the
    // mouse in steps of a quarter of its size, and act() runs wherever it is ready, so that a
    // stroke covers its whole way however far apart the moves come. Other moves are move().
    void strokeTo(const QMouseEvent* event, const std::function<void()>& act);
    bool isReady() const { return ready; }
    Vector2D getPosition() const { return position; }

    // Around a change of the surfels under the outline.
    void hideOutline();
    void showOutline();

    // The open stroke, opened with this text if there is none.
    EditTransaction* stroke(const QString& text);
    EditTransaction* getStroke() const { return transaction.get(); }
    void endStroke();

public slots:
    void handleRendererWidgetRepainted();

protected:
    // The main render widget's leave events take the outline away.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The view, the viewport, the active object or a renderer changed: the mapper's frame
    // and reference copy are stale, and the outline is drawn anew with the next picture.
    void handleViewChanged();
    void handleRendererChanged();
    // The scene changed under the outline (an undo, a file closed, another tool's edit): the
    // outline goes until the mouse moves again.
    void handleSceneChanged();
    void withdrawOutline();
    // Mouse tracking and the leave events of the main render widget.
    void setMouseTracking(bool on);
    float currentSpacing() const { return spacing ? spacing() : 0.0f; }

    QString toolName;
    std::unique_ptr<OrthoMapper> mapper;
    QVector<ShapeDrag> drags;
    std::function<float()> spacing;
    Vector2D position;
    int pressY = 0;
    bool ready = false;
    // The outline must be computed anew rather than drawn again as it was.
    bool stale = true;
    // The outline is away until the mouse moves over the view again.
    bool withdrawn = false;
    std::unique_ptr<EditTransaction> transaction;
    QVector<QMetaObject::Connection> connections;
};
