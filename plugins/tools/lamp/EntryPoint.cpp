#include <QtGlobal>

#include "Lamp.h"

// The entry points the tool manager looks up.

extern "C" Q_DECL_EXPORT ToolInterface* createTool()
{
    return new Lamp();
}

extern "C" Q_DECL_EXPORT const char* getToolName()
{
    return "Lamp";
}
