#include <QtGlobal>

#include "Daub.h"

// The entry points the tool manager looks up.

extern "C" Q_DECL_EXPORT ToolInterface* createTool()
{
    return new Daub();
}

extern "C" Q_DECL_EXPORT const char* getToolName()
{
    return "Daub";
}
