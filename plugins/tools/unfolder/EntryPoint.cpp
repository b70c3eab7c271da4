#include <QtGlobal>

#include "Unfolder.h"

// The entry points the tool manager looks up.

extern "C" Q_DECL_EXPORT ToolInterface* createTool()
{
    return new Unfolder();
}

extern "C" Q_DECL_EXPORT const char* getToolName()
{
    return "Parameterization Tool";
}
