/*
 * Defines the pnx log category, with debug and info output disabled by default.
 */
#include "PnxLog.h"

Q_LOGGING_CATEGORY(pnxLog, "tessaly.formats.pnx", QtWarningMsg)
