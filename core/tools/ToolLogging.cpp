/*
 * Defines the tools' log category, with debug lines off by default.
 */
#include "ToolLogging.h"

Q_LOGGING_CATEGORY(lcTools, "tessaly.tools", QtInfoMsg)
