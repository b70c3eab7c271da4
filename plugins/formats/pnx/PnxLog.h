#pragma once

#include <QLoggingCategory>

// Debug lines of the pnx format; off unless enabled through QT_LOGGING_RULES
// ("tessaly.formats.pnx.debug=true").
Q_DECLARE_LOGGING_CATEGORY(pnxLog)
