#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class NavigationTool;
class Object;
class QToolButton;
class RendererInterface;
class ToolInterface;

// The tool manager in a main window of its own, on a renderer directory of the recording
// renderers ("A" in default/ as main renderer, the non-interactive "Slow" beside it) or of the
// real Splatter renderer, and a tool directory of fixture libraries.
class ToolTest : public ::testing::Test
{
protected:
    void TearDown() override;

    // Copies the named fixture tool libraries (as name.so, or under the given file names
    // "fixture:file") into the tool directory, then starts the renderers and the tool manager.
    void startTools(const QStringList& toolLibraries = QStringList(), bool splatter = false);
    QString toolDirectory() const { return tools.path(); }

    // An object of the given surfels at (x, 0, 0) for each x, added as active object.
    static Object* addObject(const QString& name, const QVector<float>& xs = {});

    // Mouse events through the default mouse handler, as the render widget hands them on.
    static void press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    static void move(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint position);
    static void release(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    static void drag(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint from,
                     QPoint to);
    // Presses and releases the key over the window, as the window hands it to the manager.
    static void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    QToolButton* button(const QString& name) const;
    QStringList buttonNames() const;
    ToolInterface* currentTool() const;
    NavigationTool* navigationTool() const { return navigation; }
    RendererInterface* mainRenderer() const;

    QMainWindow window;
    std::unique_ptr<QWidget> rendererParent = std::make_unique<QWidget>();

private:
    NavigationTool* navigation = nullptr;
    QTemporaryDir renderers;
    QTemporaryDir tools;
};
