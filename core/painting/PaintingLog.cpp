/*
 * Defines the painting log category, whose default threshold drops messages below warning.
 */
#include "PaintingLog.h"

Q_LOGGING_CATEGORY(paintingLog, "tessaly.painting", QtWarningMsg)
