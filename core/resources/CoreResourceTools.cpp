/*
 * Creates the shared registry on first use; after destroyInstance() the next getInstance() starts
 * with an empty one.
 */
#include "CoreResourceTools.h"

CoreResourceTools* CoreResourceTools::instance = nullptr;

CoreResourceTools* CoreResourceTools::getInstance()
{
    if (instance == nullptr)
    {
        instance = new CoreResourceTools();
    }
    return instance;
}

void CoreResourceTools::destroyInstance()
{
    delete instance;
    instance = nullptr;
}
