/*
 * Defines the markers' log category; by default only warnings and above pass.
 */
#include "MarkerLog.h"

Q_LOGGING_CATEGORY(markerLog, "tessaly.markers", QtWarningMsg)
