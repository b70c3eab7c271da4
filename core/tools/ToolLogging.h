#pragma once

#include <QLoggingCategory>

#include "tessalycore_export.h"

// Debug lines of the tool manager and the built-in tools; enable them with
// QT_LOGGING_RULES="tessaly.tools.debug=true".
TESSALYCORE_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcTools)
