/*
 * The base class here gets the scene, history and undo stack singletons before a test and destroys
 * them afterwards, so one test's edits can't reach the next. Its helpers put small objects with
 * known surfels into the scene, list an object's surfels in collection order and ask
 * AddressSanitizer whether memory was freed.
 */
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QUndoStack>
#include <vector>

#include "Surfel1.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "services/Configuration.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// A fresh scene and history for every case; Surfel1 objects carry every editable attribute.
class EditHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = Scene::getInstance();
        history = EditHistory::getInstance();
        stack = history->getUndoStack();
    }
    void TearDown() override
    {
        EditHistory::destroyInstance();
        Scene::destroyInstance();
        Configuration::destroyInstance();
    }

    // An object in the scene with n surfels whose x coordinates are 0 .. n-1.
    Object* addObject(const QString& name, int n, bool makeActive = true)
    {
        Object* object = new Object(name);
        // Set while the collection is still empty, so there are no surfels yet that would need
        // another class.
        object->getSurfelCollection()->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
        for (int i = 0; i < n; ++i)
        {
            object->getSurfelCollection()->addSurfel(false)->setPosition(
                Vector3D(static_cast<float>(i), 0, 0));
        }
        scene->addObject(object, makeActive, false);
        return object;
    }

    static std::vector<SurfelInterface*> surfelsOf(Object* object)
    {
        std::vector<SurfelInterface*> result;
        SurfelCollection* collection = object->getSurfelCollection();
        for (SurfelInterface* s = collection->getFirstSurfel(); s != nullptr;
             s = collection->getNextSurfel())
        {
            // The list holds pointers, not copies, and keeps its order while a test edits the
            // collection.
            result.push_back(s);
        }
        return result;
    }

    // Whether AddressSanitizer has seen this memory freed (it stays poisoned in quarantine).
    static bool isFreed(const void* pointer)
    {
#if defined(__SANITIZE_ADDRESS__)
        return __asan_address_is_poisoned(pointer) != 0;
#else
        (void)pointer;
        return false;
#endif
    }

    Scene* scene = nullptr;
    EditHistory* history = nullptr;
    QUndoStack* stack = nullptr;
};

#if defined(__SANITIZE_ADDRESS__)
#define REQUIRE_ASAN()
#else
// GTEST_SKIP returns from the function it stands in, so use this in the test body itself, ahead of
// the first isFreed().
#define REQUIRE_ASAN() GTEST_SKIP() << "needs AddressSanitizer to see memory freed"
#endif
