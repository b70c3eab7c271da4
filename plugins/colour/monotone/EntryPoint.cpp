#include <QtGlobal>

#include "Monotone.h"

// The entry points the plug-in manager looks up.

extern "C" Q_DECL_EXPORT PluginInterface* createPlugin()
{
    return new Monotone();
}

extern "C" Q_DECL_EXPORT const char* getPluginName()
{
    return "Greyscale";
}

extern "C" Q_DECL_EXPORT const char* getPluginDescription()
{
    return "Converts the color of the selection or the whole <em>active</em> object to greyscale.";
}
