#include <QtGlobal>

#include "Sieve.h"

// The entry points the tool manager looks up.

extern "C" Q_DECL_EXPORT ToolInterface* createTool()
{
    return new Sieve();
}

extern "C" Q_DECL_EXPORT const char* getToolName()
{
    return "Sieve";
}

extern "C" Q_DECL_EXPORT void destroyTool(ToolInterface* tool)
{
    delete tool;
}
