/*
 * Makes the shared instance on first request; after destroyInstance() the next request makes an
 * empty one.
 */
#include "CoreTools.h"

CoreTools* CoreTools::instance = nullptr;

CoreTools* CoreTools::getInstance()
{
    if (instance == nullptr)
    {
        instance = new CoreTools();
    }
    return instance;
}

void CoreTools::destroyInstance()
{
    delete instance;
    instance = nullptr;
}
