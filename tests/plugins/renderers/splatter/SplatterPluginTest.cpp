/*
 * Loads the renderer's library at run time and drives it through its two exported functions alone,
 * checking that each create call yields a new renderer and that one of them fills the picture of
 * an empty scene.
 */
#include <gtest/gtest.h>

#include <QLibrary>

#include "model/Scene.h"
#include "plugins/RendererInterface.h"

TEST(SplatterPlugin, ExportsItsEntryPoints)
{
    QLibrary library(SPLATTER_MODULE);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    typedef RendererInterface* (*CreateRenderer)();
    typedef const char* (*GetRendererType)();
    auto create = reinterpret_cast<CreateRenderer>(library.resolve("createRenderer"));
    auto type = reinterpret_cast<GetRendererType>(library.resolve("getRendererType"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type(), "Splatter");

    RendererInterface* first = create();
    RendererInterface* second = create();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_STREQ(first->metaObject()->className(), "Splatter");
    first->initialize(false, nullptr);
    first->setViewPortSize(QSize(8, 8));
    first->renderFrame(10, true);
    EXPECT_EQ(first->getRenderedImage().pixel(1, 1), 0xff000055u);
    // Both objects run code from the library, so they must go before it is unloaded.
    delete first;
    delete second;
    Scene::destroyInstance();
    EXPECT_TRUE(library.unload());
}
