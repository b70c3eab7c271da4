/*
 * Turns a bench cloud, surfel by surfel, into an Object of the program's model.
 */
#include "BenchObject.h"

#include "model/Object.h"
#include "model/SurfelCollection.h"

Object* benchObjectOf(const BenchCloud& cloud, const char* name)
{
    Object* object = new Object(name);
    SurfelCollection* collection = object->getSurfelCollection();
    for (const BenchSurfel& s : cloud.surfels)
    {
        // Position, normal, radius and colour come from the cloud; the other arguments are the
        // same for every surfel.
        collection->addSurfel(Vector3D(s.position[0], s.position[1], s.position[2]),
                              Vector3D(s.normal[0], s.normal[1], s.normal[2]), Vector3D(),
                              Vector3D(), s.radius, s.colour, 0xffffffffu, 0, 0.5f, 0.75f, 0.25f,
                              8.0f, {0.0f, 0.0f}, false);
    }
    return object;
}
