#pragma once

#include <QLoggingCategory>

#include "tessalycore_export.h"

// Debug lines of the brushes and resource tools: QT_LOGGING_RULES="tessaly.resources=true".
TESSALYCORE_EXPORT Q_DECLARE_LOGGING_CATEGORY(resourceLog)
