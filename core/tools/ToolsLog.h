#pragma once

#include <QLoggingCategory>

// Debug lines of the built-in tools; off unless enabled with QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(toolsLog)
