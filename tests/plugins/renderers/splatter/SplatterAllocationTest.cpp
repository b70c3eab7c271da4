// Counts the large blocks that operator new hands out while frames are drawn: this program
// replaces the global operators, so it is a test program of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "Splatter.h"
#include "Surfel1.h"
#include "model/Object.h"
#include "model/Scene.h"

namespace
{

// Anything a frame of pixels or of surfels needs is far larger.
const std::size_t frameSized = 16 * 1024;
// The atomics are constant-initialised, so the operators below can use them before main and from
// several threads. Counting starts off and is switched on only around the code being measured.
std::atomic<bool> counting{false};
std::atomic<int> largeAllocations{0};
std::atomic<int> largeReleases{0};

void* allocate(std::size_t size, std::size_t alignment)
{
    if (counting && size >= frameSized)
    {
        ++largeAllocations;
    }
    // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
    // up: 100 bytes at alignment 64 give (100 + 63) / 64 * 64 = 128. Zero is raised to 1 first, so
    // that an empty request still gets a block.
    const std::size_t rounded =
        (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
    void* block = alignment > alignof(std::max_align_t) ? std::aligned_alloc(alignment, rounded)
                                                        : std::malloc(rounded);
    // These operators must not return null; a failed request ends the program instead of throwing
    // std::bad_alloc.
    if (block == nullptr)
    {
        std::abort();
    }
    return block;
}

// The unsized deletes pass 0 and so never count as large; only sized deletes reach the tally.
// std::free takes blocks of both malloc and aligned_alloc, so no alignment is needed here.
void release(void* block, std::size_t size)
{
    if (counting && size >= frameSized)
    {
        ++largeReleases;
    }
    std::free(block);
}

} // namespace

void* operator new(std::size_t size)
{
    return allocate(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size)
{
    return allocate(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* block) noexcept
{
    release(block, 0);
}
void operator delete[](void* block) noexcept
{
    release(block, 0);
}
void operator delete(void* block, std::size_t size) noexcept
{
    release(block, size);
}
void operator delete[](void* block, std::size_t size) noexcept
{
    release(block, size);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    release(block, 0);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    release(block, 0);
}
void operator delete(void* block, std::size_t size, std::align_val_t) noexcept
{
    release(block, size);
}
void operator delete[](void* block, std::size_t size, std::align_val_t) noexcept
{
    release(block, size);
}

namespace
{

// A shuffled sphere of n surfels off the origin, as the active object.
Object* addSphere(int n)
{
    std::vector<Vector3D> normals;
    // The golden angle, about 2.4 radians: turning by it from point to point spreads the points
    // evenly around the axis.
    const double golden = 3.14159265358979 * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < n; ++i)
    {
        // Takes the middle of n equal slices of the height, so no point falls on a pole: n = 4
        // gives 0.75, 0.25, -0.25 and -0.75.
        const double y = 1.0 - 2.0 * (i + 0.5) / n;
        const double ring = std::sqrt(1.0 - y * y);
        normals.emplace_back(static_cast<float>(ring * std::cos(golden * i)), static_cast<float>(y),
                             static_cast<float>(ring * std::sin(golden * i)));
    }
    // The fixed seed keeps the order the same from run to run.
    std::shuffle(normals.begin(), normals.end(), std::mt19937(3));
    Object* object = new Object("sphere");
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    // The root of the area per surfel, scaled to the sphere's radius of 40: for 60000 surfels
    // about 0.0145 * 40 = 0.58. Used as the surfel radius, it makes neighbours overlap.
    const float spacing = static_cast<float>(std::sqrt(4.0 * 3.14159265358979 / n)) * 40.0f;
    for (const Vector3D& normal : normals)
    {
        collection->addSurfel(normal * 40.0f, normal, Vector3D(), Vector3D(), spacing,
                              qRgb(200, 120, 40), 0xffffffffu, 0, 0.3f, 0.7f, 0.4f, 9.0f, {0, 0},
                              false);
    }
    object->setPosition(Vector3D(7, -3, -170), false);
    Scene::getInstance()->addObject(object, true, false);
    return object;
}

} // namespace

TEST(SplatterFrames, AllocateNoFrameSizedMemoryAfterTheFirst)
{
    // The hook sees what it should.
    counting = true;
    // A block of exactly the limit. The vector object itself is far smaller, so one allocation and
    // one release are expected; the release also proves that vectors free through a sized delete.
    std::vector<char>* probe = new std::vector<char>(frameSized);
    delete probe;
    counting = false;
    ASSERT_EQ(largeAllocations.load(), 1);
    ASSERT_EQ(largeReleases.load(), 1);
    largeAllocations = 0;
    largeReleases = 0;

    Object* object = addSphere(60000);
    for (bool tiled : {true, false})
    {
        Splatter splatter;
        splatter.initialize(false, nullptr);
        splatter.setViewPortSize(QSize(300, 300));
        splatter.setViewFrustum({30.0f, 1.0f, 3.0f, 100000.0f});
        splatter.setTilingEnabled(tiled);
        const float angles[] = {0.0f, 0.4f, 1.3f, 2.9f};
        // The first frame of each view fills the renderer's buffers.
        for (float angle : angles)
        {
            object->setRotation(angle, 0, 1, 1, false);
            splatter.renderFrame(10, true);
        }
        // constBits does not detach the image, so taking the address causes no copy that would
        // change it.
        const uchar* picture = splatter.getFrameBuffer()->getImage()->constBits();
        const SplatPixel* pixels =
            static_cast<SurfelGPFrameBuffer*>(splatter.getFrameBuffer())->getSplatPixels();
        counting = true;
        for (int round = 0; round < 3; ++round)
        {
            for (float angle : angles)
            {
                object->setRotation(angle, 0, 1, 1, false);
                splatter.renderFrame(10, true);
            }
        }
        // Stops before the checks, so that allocations made by them stay out of the tally.
        counting = false;
        EXPECT_EQ(largeAllocations.load(), 0) << "tiled " << tiled;
        EXPECT_EQ(largeReleases.load(), 0) << "tiled " << tiled;
        // Nor any that does not come through operator new.
        EXPECT_EQ(splatter.getFrameBuffer()->getImage()->constBits(), picture);
        EXPECT_EQ(static_cast<SurfelGPFrameBuffer*>(splatter.getFrameBuffer())->getSplatPixels(),
                  pixels);
        // Frames that draw nothing could pass the checks above, so the middle pixel must show the
        // sphere.
        EXPECT_TRUE(splatter.getFrameBuffer()->isPixelCovered(150, 150));
        largeAllocations = 0;
        largeReleases = 0;
    }
    Scene::destroyInstance();
}
