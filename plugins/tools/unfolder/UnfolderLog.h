#pragma once

#include <QLoggingCategory>

// Debug lines of the parameterization; off unless enabled, e.g.
// QT_LOGGING_RULES="tessaly.tools.unfolder.debug=true".
Q_DECLARE_LOGGING_CATEGORY(unfolderLog)
