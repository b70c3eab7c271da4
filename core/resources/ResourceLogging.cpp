/*
 * Defines the category with messages below warning level off by default.
 */
#include "ResourceLogging.h"

Q_LOGGING_CATEGORY(resourceLog, "tessaly.resources", QtWarningMsg)
