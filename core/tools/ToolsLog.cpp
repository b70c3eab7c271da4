/*
 * Defines the category with warnings and worse enabled by default.
 */
#include "ToolsLog.h"

Q_LOGGING_CATEGORY(toolsLog, "tessaly.tools", QtWarningMsg)
