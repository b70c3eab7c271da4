/*
 * Defines the brush tool's log category, which passes warnings by default.
 */
#include "DaubLog.h"

Q_LOGGING_CATEGORY(daubLog, "tessaly.tools.daub", QtWarningMsg)
