#pragma once

#include <QLoggingCategory>

// Debug lines of the tool manager and the built-in tools; off unless enabled, e.g.
// QT_LOGGING_RULES="tessaly.tools.debug=true".
Q_DECLARE_LOGGING_CATEGORY(toolsLog)
