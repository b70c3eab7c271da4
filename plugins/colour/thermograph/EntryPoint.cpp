/*
 * Exports the plug-in's factory, name and description with C linkage, so that their symbols are
 * unmangled; each createPlugin() call makes a new operation.
 */
#include <QtGlobal>

#include "Thermograph.h"

// The entry points the plug-in manager looks up.

extern "C" Q_DECL_EXPORT PluginInterface* createPlugin()
{
    return new Thermograph();
}

extern "C" Q_DECL_EXPORT const char* getPluginName()
{
    return "Predator";
}

extern "C" Q_DECL_EXPORT const char* getPluginDescription()
{
    return "Converts the color of the selection or the whole <em>active</em> object to a heat "
           "map, like in the movie Predator.";
}
