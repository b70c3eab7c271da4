/*
 * Defines the dialogs' logging category, with debug and info output off by default.
 */
#include "DialogLog.h"

Q_LOGGING_CATEGORY(dialogLog, "tessaly.dialogs", QtWarningMsg)
