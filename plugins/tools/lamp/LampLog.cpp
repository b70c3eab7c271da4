/*
 * Defines the lamp tool's log category, with debug output off by default.
 */
#include "LampLog.h"

Q_LOGGING_CATEGORY(lampLog, "tessaly.tools.lamp", QtWarningMsg)
