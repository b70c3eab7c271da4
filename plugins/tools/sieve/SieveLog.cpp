/*
 * Defines the filter tool's log category; warnings show by default.
 */
#include "SieveLog.h"

Q_LOGGING_CATEGORY(sieveLog, "tessaly.tools.sieve", QtWarningMsg)
