/*
 * Prepares window tests that run on the real renderer and gives them a plate of surfels, a menu
 * lookup and the rendered picture. SetUp() arranges the plug-in and resource directories before
 * any window exists; startWithPlate() then starts the window and passes its object through a scene
 * file, while menuEntry() needs a window that is already running.
 */
#include "DialogFixture.h"

#include <QMenu>
#include <QMenuBar>

#include "Surfel1.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"

void DialogTest::SetUp()
{
    WindowTest::SetUp();
    // Swaps the base fixture's recording renderer for the real one. This has to happen before the
    // window starts.
    ASSERT_TRUE(QFile::remove(renderers + "/RecordingRendererA.so"));
    ASSERT_TRUE(QFile::copy(SPLATTER_MODULE, renderers + "/libSplatter.so"));
    Configuration::getInstance()->setBrushDirectory(brushes.path());
    Configuration::getInstance()->setToolDirectory(brushes.path());
}

bool DialogTest::startWithPlate(int descriptor, int n)
{
    if (!startWindow())
    {
        return false;
    }
    Scene* scene = Scene::getInstance();
    Object* plate = new Object(QStringLiteral("plate"));
    SurfelCollection* collection = plate->getSurfelCollection();
    collection->setPropertyDescriptor(descriptor);
    for (int y = 0; y < n; ++y)
    {
        for (int x = 0; x < n; ++x)
        {
            // Numbers the surfels row by row, 0 to 399 for n = 20, so values derived from it
            // differ for each surfel. The term 0.9 - 0.001 * i then ends at 0.501. Positions are
            // 10 apart and run from -100 to 90.
            const int i = y * n + x;
            collection->addSurfel(Vector3D(10.0f * x - 5.0f * n, 10.0f * y - 5.0f * n, 0.0f),
                                  Vector3D(0, 0, 1), Vector3D(), Vector3D(), 8.0f,
                                  qRgb(40 + 7 * x, 90 + 5 * y, 160), 0xff808080u, 0,
                                  0.05f + 0.001f * i, 0.9f - 0.001f * i, 0.3f + 0.0005f * i,
                                  4.0f + 0.01f * i, {0.001f * x, 0.002f * y}, false);
        }
    }
    scene->addObject(plate, true, false);
    const QString path = dataPath("plate.tly");
    FileFormatPluginInterface* format = FileFormatPluginManager::getInstance()->getFileFormatPlugin(
        QStringLiteral("Tessaly Scene (*.tly)"));
    if (format == nullptr || !format->writeToFile(path, false))
    {
        return false;
    }
    // Empties the scene after writing, so the single object counted at the end must have come from
    // the file.
    scene->reset(false, false);
    window->setCurrentFileFilter(QStringLiteral("Tessaly Scene (*.tly)"));
    window->load(path);
    return scene->getNofObjects() == 1;
}

QAction* DialogTest::menuEntry(const QString& menu, const QString& entry) const
{
    for (QAction* top : window->menuBar()->actions())
    {
        // Entries without a submenu are skipped. The text is copied first because remove() changes
        // the string it is called on.
        if (top->menu() == nullptr || QString(top->text()).remove('&') != menu)
        {
            continue;
        }
        for (QAction* action : top->menu()->actions())
        {
            if (QString(action->text()).remove('&') == entry)
            {
                return action;
            }
        }
    }
    return nullptr;
}

QImage DialogTest::picture()
{
    RendererManager* manager = RendererManager::getInstance();
    // Draws any outstanding frame first; otherwise the image could still show the state before the
    // latest change.
    manager->renderPendingFrame();
    return manager->getMainRenderer()->getRenderedImage();
}
