#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QWindow>
#include <functional>
#include <random>

#include "WindowFixture.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "resources/ColorChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "services/Configuration.h"
#include "tools/NavigationTool.h"
#include "tools/SelectionTool.h"
#include "tools/ToolManager.h"

namespace
{

const QString tly = QStringLiteral("Tessaly Scene (*.tly)");

struct ToolCase
{
    const char* name;
    // The tool's button in the tool bar.
    const char* button;
    // Puts the tool into the mode to try, once it is current.
    std::function<void(ToolInterface*)> mode;
};

void PrintTo(const ToolCase& c, std::ostream* stream)
{
    *stream << c.name;
}

const ToolCase toolCases[] = {
    {"NavigateScene", "Navigation Tool", nullptr},
    {"NavigateObject", "Navigation Tool",
     [](ToolInterface* tool)
     { static_cast<NavigationTool*>(tool)->handleToolSelected(NavigationTool::OBJECT_ITEM); }},
    {"SelectRectangle", "Selection Tool", nullptr},
    {"SelectBrush", "Selection Tool",
     [](ToolInterface* tool)
     { static_cast<SelectionTool*>(tool)->handleToolSelected(SelectionTool::BRUSH); }},
    {"Brush", "Brush Tool", nullptr},
    {"Filter", "Filter Tool", nullptr},
    {"Light", "Light Tool", nullptr},
    {"ColorPicker", "Color Picker Tool", nullptr},
};

// The window on the real renderer with the tool plug-ins, and a second type of the same renderer
// to change to: changing the type deletes every renderer and makes new ones while the tool stays.
class RendererSwitchTest : public WindowTest, public ::testing::WithParamInterface<ToolCase>
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(QFile::remove(renderers + "/RecordingRendererA.so"));
        QDir().mkpath(renderers + "/default");
        ASSERT_TRUE(QFile::copy(SPLATTER_MODULE, renderers + "/default/libSplatter.so"));
        ASSERT_TRUE(
            QFile::copy(TESSALY_FIXTURE_DIR "/SplatterTwin.so", renderers + "/SplatterTwin.so"));
        for (const char* module : {DAUB_MODULE, SIEVE_MODULE, LAMP_MODULE})
        {
            const QString path = QString::fromUtf8(module);
            ASSERT_TRUE(QFile::copy(path, tools.path() + "/" + QFileInfo(path).fileName()));
        }
        Configuration* configuration = Configuration::getInstance();
        configuration->setToolDirectory(tools.path());
        configuration->setBrushDirectory(TESSALY_BRUSH_DIR);
    }

    // A plate of noisy colours filling much of the view, in a scene file, opened.
    bool openPlate()
    {
        Scene* scene = Scene::getInstance();
        scene->reset(false, false);
        Object* plate = new Object(QStringLiteral("plate"));
        std::mt19937 random(5);
        for (int y = 0; y < 100; ++y)
        {
            for (int x = 0; x < 100; ++x)
            {
                SurfelInterface* s = plate->getSurfelCollection()->addSurfel(false);
                s->setPosition(Vector3D(4.0f * x - 198.0f, 4.0f * y - 198.0f, 0.0f));
                s->setNormal(Vector3D(0.0f, 0.0f, 1.0f));
                s->setRadius(3.0f);
                s->setDiffuseColor(0xff000000u | (random() & 0xffffffu));
            }
        }
        scene->addObject(plate, true, false);
        FileFormatPluginInterface* format =
            FileFormatPluginManager::getInstance()->getFileFormatPlugin(tly);
        if (format == nullptr || !format->writeToFile(dataPath("plate.tly"), false))
        {
            return false;
        }
        scene->reset(false, false);
        window->setCurrentFileFilter(tly);
        window->load(dataPath("plate.tly"));
        return scene->getNofObjects() == 1;
    }

    // What the tools change: the history, the camera, the object, the light, the colour.
    static QByteArray state()
    {
        QByteArray bytes;
        const QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
        bytes += QByteArray::number(stack->count()) + " " + QByteArray::number(stack->index());
        float matrix[16];
        Scene::getInstance()->getTransformationMatrix(matrix);
        bytes += QByteArray(reinterpret_cast<const char*>(matrix), sizeof(matrix));
        Scene::getInstance()->getActiveObject()->getTransformationMatrix(matrix);
        bytes += QByteArray(reinterpret_cast<const char*>(matrix), sizeof(matrix));
        const Vector3D light = Configuration::getInstance()->getLightDirection();
        bytes += QByteArray(reinterpret_cast<const char*>(&light), sizeof(light));
        const QRgb colour = CoreResourceTools::getInstance()->getColorChooserTool()->getFGColor();
        bytes += QByteArray::number(colour);
        return bytes;
    }

    // A left drag near the middle of the view, as the mouse makes it through the window; each
    // one somewhere else, so that it changes what the one before did not.
    void drag()
    {
        RendererManager* manager = RendererManager::getInstance();
        QWidget* widget = manager->getMainRenderer()->getRendererWidget();
        QWindow* handle = window->windowHandle();
        const QPoint offset(40 * drags - 60, 30 * drags - 45);
        ++drags;
        const QPoint from =
            widget->mapTo(window, QPoint(widget->width() / 2, widget->height() / 2) + offset);
        QTest::mouseMove(handle, from - QPoint(3, 0));
        QTest::mouseMove(handle, from);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step)
        {
            QTest::mouseMove(handle, from + QPoint(10 * step, 4 * step));
        }
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 16));
        manager->renderPendingFrame();
    }

    static void changeRendererType(const QString& type)
    {
        Configuration* configuration = Configuration::getInstance();
        configuration->setMainRendererType(type);
        configuration->setAuxiliaryRendererType(type);
        configuration->setPreviewRendererType(type);
        QCoreApplication::processEvents();
        RendererManager::getInstance()->renderPendingFrame();
    }

    QTemporaryDir tools;
    int drags = 0;
};

} // namespace

// The tools fetch the renderers when they need them: a drag after the renderers were replaced
// uses the new ones, never the memory of the old (the sanitizers see it).
TEST_P(RendererSwitchTest, AToolKeepsWorkingWhenTheRendererTypeChanges)
{
    const ToolCase& c = GetParam();
    ASSERT_TRUE(startWindow());
    window->resize(640, 640);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(openPlate());
    QToolButton* button =
        ToolManager::getInstance()->getToolBar()->findChild<QToolButton*>(c.button);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    ToolInterface* tool = ToolManager::getInstance()->getCurrentTool();
    ASSERT_EQ(tool->getToolButton(), button);
    if (c.mode)
    {
        c.mode(tool);
    }
    // Past the render widget's resize timer, so that the picture is the viewport's.
    QTest::qWait(300);
    RendererManager::getInstance()->renderPendingFrame();

    const unsigned int generation = RendererManager::getInstance()->getRendererGeneration();
    for (const QString& type : {QStringLiteral("Splatter Twin"), QStringLiteral("Splatter")})
    {
        SCOPED_TRACE(type.toStdString());
        const QByteArray before = state();
        drag();
        EXPECT_NE(state(), before) << "the drag did nothing";
        changeRendererType(type);
        QTest::qWait(300);
        RendererManager::getInstance()->renderPendingFrame();
        EXPECT_EQ(ToolManager::getInstance()->getCurrentTool(), tool);
    }
    EXPECT_NE(RendererManager::getInstance()->getRendererGeneration(), generation);
    const QByteArray before = state();
    drag();
    EXPECT_NE(state(), before) << "the drag did nothing on the new renderer";
}

INSTANTIATE_TEST_SUITE_P(Tools, RendererSwitchTest, ::testing::ValuesIn(toolCases),
                         [](const ::testing::TestParamInfo<ToolCase>& info)
                         { return std::string(info.param.name); });
