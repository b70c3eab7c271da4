/*
 * Defines the log category with warnings and above enabled by default.
 */
#include "UnfolderLog.h"

Q_LOGGING_CATEGORY(unfolderLog, "tessaly.tools.unfolder", QtWarningMsg)
