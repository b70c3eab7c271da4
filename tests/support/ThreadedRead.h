#pragma once

#include <QString>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

#include "MyGeomkit.h"
#include "SceneState.h"
#include "StatusBar.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "plugins/FileFormatPluginInterface.h"

// The first phase of a read on a thread of its own, as the window runs it; the result is handed
// to this thread.
inline std::unique_ptr<FileReadResult> readOnWorkerThread(FileFormatPluginInterface& format,
                                                          const QString& fileName,
                                                          const FileReadControl& control)
{
    std::unique_ptr<FileReadResult> result;
    QThread* target = QThread::currentThread();
    std::thread worker(
        [&]
        {
            result = format.readFile(fileName, control);
            if (result != nullptr)
            {
                result->moveToThread(target);
            }
        });
    worker.join();
    return result;
}

// While it lives, every read cancels the control at its first checkpoint at which the status
// bar's progress has reached the given value: a read stopped half-way.
class CancelWhenProgressReaches
{
public:
    CancelWhenProgressReaches(FileReadControl& control, int progress)
    {
        FileReadControl::setCheckpoint(
            [this, &control, progress]
            {
                ++checkpoints;
                if (StatusBar::getInstance()->getProgress() >= progress && !control.isCancelled())
                {
                    reached = StatusBar::getInstance()->getProgress();
                    control.cancel();
                }
            });
    }
    ~CancelWhenProgressReaches() { FileReadControl::setCheckpoint({}); }
    CancelWhenProgressReaches(const CancelWhenProgressReaches&) = delete;
    CancelWhenProgressReaches& operator=(const CancelWhenProgressReaches&) = delete;

    // The progress at which the read was cancelled, or -1.
    int getCancelledAt() const { return reached.load(); }
    int getCheckpoints() const { return checkpoints.load(); }

private:
    std::atomic<int> reached{-1};
    std::atomic<int> checkpoints{0};
};

// What the scene holds, to tell whether a read changed it.
struct SceneContent
{
    static SceneContent take()
    {
        SceneContent content;
        Scene* scene = Scene::getInstance();
        content.values = sceneState();
        content.descriptor = scene->getSurfelPropertyDescriptor();
        content.activeObject = scene->getActiveObjectID();
        const MyGeomkit::cameraPosition camera = scene->getCameraPosition();
        content.camera.assign(camera.scaleTranslationMatrix, camera.scaleTranslationMatrix + 16);
        content.camera.insert(content.camera.end(), camera.rotationMatrix,
                              camera.rotationMatrix + 16);
        for (Object* object : scene->getObjects(false))
        {
            content.objects.push_back(object);
            content.names.push_back(object->getName());
        }
        return content;
    }

    // The same objects with the same values and the same camera; the objects themselves may be
    // others.
    bool hasSameValues(const SceneContent& other) const
    {
        return values == other.values && descriptor == other.descriptor && camera == other.camera;
    }

    std::vector<const Object*> objects;
    std::vector<QString> names;
    QByteArray values;
    std::vector<float> camera;
    int descriptor = 0;
    int activeObject = -1;
};

// What every format does, for one file it reads: the two phases on a worker thread and on this
// one put into the scene what one readFromFile() call does, the scene's thread owning the
// objects; a read cancelled half-way gives no result and leaves the scene as it was. The scene
// is left as the last read made it.
inline void expectThreadedReadsLikeOneCall(FileFormatPluginInterface& format,
                                           const QString& fileName, bool add)
{
    Scene* scene = Scene::getInstance();
    const SceneContent before = SceneContent::take();
    ASSERT_TRUE(format.readFromFile(fileName, add));
    const SceneContent inOneCall = SceneContent::take();
    ASSERT_NE(inOneCall.objects, before.objects);
    if (add)
    {
        // Back to the objects before, the added ones taken out again.
        for (Object* object : scene->getObjects(false))
        {
            if (std::find(before.objects.begin(), before.objects.end(), object) ==
                before.objects.end())
            {
                scene->takeObject(object, false);
                delete object;
            }
        }
        if (!before.names.empty())
        {
            scene->setActiveObject(before.names[static_cast<std::size_t>(before.activeObject)],
                                   false);
        }
    }
    const SceneContent restored = SceneContent::take();

    {
        // Cancelled half-way through, the read leaves no trace.
        FileReadControl control;
        const CancelWhenProgressReaches cancel(control, 50);
        EXPECT_EQ(readOnWorkerThread(format, fileName, control), nullptr);
        EXPECT_GE(cancel.getCancelledAt(), 50);
        EXPECT_LT(cancel.getCancelledAt(), 100);
        const SceneContent afterCancel = SceneContent::take();
        EXPECT_EQ(afterCancel.objects, restored.objects);
        EXPECT_TRUE(afterCancel.hasSameValues(restored));
    }

    const FileReadControl control;
    std::unique_ptr<FileReadResult> result = readOnWorkerThread(format, fileName, control);
    ASSERT_NE(result, nullptr);
    for (const std::unique_ptr<Object>& object : result->objects)
    {
        EXPECT_EQ(object->thread(), QThread::currentThread());
        EXPECT_EQ(object->getSurfelCollection()->thread(), QThread::currentThread());
    }
    // The result alone: the scene has not seen it yet.
    EXPECT_EQ(SceneContent::take().objects, restored.objects);
    ASSERT_TRUE(format.applyRead(std::move(result), add));
    EXPECT_TRUE(SceneContent::take().hasSameValues(inOneCall));
}
