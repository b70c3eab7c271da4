/*
 * Sets up and tears down the tool manager for each test and gives the tests short ways to act on
 * it and look at it. startTools() fills two temporary directories with plug-in libraries, starts
 * the renderers and then the tools; the input helpers and lookups are for use after it. Mouse
 * events go through DefaultMouseHandler, while keys go straight to ToolManager. The managers, the
 * scene and the configuration are process-wide singletons, so TearDown() has to destroy them or
 * one test's state would reach the next.
 */
#include "ToolFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

#include "SplashScreen.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "services/Transformer.h"
#include "tools/CoreTools.h"
#include "tools/DefaultMouseHandler.h"
#include "tools/NavigationTool.h"
#include "tools/ToolManager.h"

void ToolTest::TearDown()
{
    // Users go before what they use: the tools first, then the renderers, and the parent widget
    // only once the renderer manager is gone.
    ToolManager::destroyInstance();
    CoreTools::destroyInstance();
    RendererManager::destroyInstance();
    rendererParent.reset();
    EditHistory::destroyInstance();
    Scene::destroyInstance();
    Configuration::destroyInstance();
    Transformer::destroySceneTransformer();
    SplashScreen::destroyInstance();
}

// A failed ASSERT leaves only this function, not the test that called it.
void ToolTest::startTools(const QStringList& toolLibraries, bool splatter)
{
    const QString main = renderers.path() + "/default";
    // QFile::copy() creates no directories, so default/ has to exist first.
    QDir().mkpath(main);
    if (splatter)
    {
        ASSERT_TRUE(QFile::copy(SPLATTER_MODULE, main + "/libSplatter.so"));
    }
    else
    {
        ASSERT_TRUE(QFile::copy(TESSALY_FIXTURE_DIR "/RecordingRendererA.so",
                                main + "/RecordingRendererA.so"));
        ASSERT_TRUE(QFile::copy(TESSALY_FIXTURE_DIR "/RecordingRendererSlow.so",
                                renderers.path() + "/RecordingRendererSlow.so"));
    }
    for (const QString& library : toolLibraries)
    {
        // "ValidTool" is copied as ValidTool.so; "ValidTool:SameName.so" copies the same library
        // as SameName.so. Two entries must not end in the same file name, because QFile::copy()
        // does not overwrite.
        const QString name = library.section(':', 0, 0);
        const QString file = library.contains(':') ? library.section(':', 1) : name + ".so";
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_FIXTURE_DIR "/") + name + ".so",
                                tools.path() + "/" + file))
            << name.toStdString();
    }
    ASSERT_TRUE(RendererManager::getInstance()->initialize(renderers.path(), rendererParent.get()));
    ASSERT_NE(mainRenderer(), nullptr);
    ToolManager::getInstance()->initialize(tools.path(), &window);
    // The cast gives null if any other tool is current after the start. The pointer is taken once,
    // so it does not follow a later rebuild of the tools.
    navigation = qobject_cast<NavigationTool*>(currentTool());
    ASSERT_NE(navigation, nullptr);
}

Object* ToolTest::addObject(const QString& name, const QVector<float>& xs)
{
    Object* object = new Object(name);
    for (float x : xs)
    {
        object->getSurfelCollection()->addSurfel(false)->setPosition(Vector3D(x, 0, 0));
    }
    Scene::getInstance()->addObject(object, true, true);
    return object;
}

void ToolTest::press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position)
{
    // Qt lists the pressed button among the held ones on a press, but no longer on a release; a
    // move has no causing button.
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(position), QPointF(position), button,
                      button, modifiers);
    DefaultMouseHandler::handleMousePressEvent(&event);
}

void ToolTest::move(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint position)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(position), QPointF(position), Qt::NoButton,
                      buttons, modifiers);
    DefaultMouseHandler::handleMouseMoveEvent(&event);
}

void ToolTest::release(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(position), QPointF(position), button,
                      Qt::NoButton, modifiers);
    DefaultMouseHandler::handleMouseReleaseEvent(&event);
}

void ToolTest::drag(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint from, QPoint to)
{
    press(button, modifiers, from);
    move(button, modifiers, to);
    release(button, modifiers, to);
}

void ToolTest::key(int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent pressed(QEvent::KeyPress, key, modifiers);
    ToolManager::getInstance()->handleKeyPressEvent(&pressed);
    // The press may have switched tools, so the release is a second event that meets whichever
    // tool is current by then.
    QKeyEvent released(QEvent::KeyRelease, key, modifiers);
    ToolManager::getInstance()->handleKeyReleaseEvent(&released);
}

QToolButton* ToolTest::button(const QString& name) const
{
    QToolBar* bar = ToolManager::getInstance()->getToolBar();
    return bar != nullptr ? bar->findChild<QToolButton*>(name) : nullptr;
}

QStringList ToolTest::buttonNames() const
{
    QStringList names;
    QToolBar* bar = ToolManager::getInstance()->getToolBar();
    // Follows the order of the actions in the bar, so tests can compare positions as well as
    // names.
    for (QAction* action : bar->actions())
    {
        if (QWidget* widget = bar->widgetForAction(action))
        {
            names << widget->objectName();
        }
    }
    return names;
}

ToolInterface* ToolTest::currentTool() const
{
    return ToolManager::getInstance()->getCurrentTool();
}

RendererInterface* ToolTest::mainRenderer() const
{
    return RendererManager::getInstance()->getMainRenderer();
}
