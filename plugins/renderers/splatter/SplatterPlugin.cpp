#include <QtGlobal>

#include "Splatter.h"

// The entry points the renderer manager looks up.

extern "C" Q_DECL_EXPORT RendererInterface* createRenderer()
{
    return new Splatter();
}

extern "C" Q_DECL_EXPORT const char* getRendererType()
{
    return "Splatter";
}
