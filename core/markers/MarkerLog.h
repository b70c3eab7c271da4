#pragma once

#include <QLoggingCategory>

// Debug lines of the markers; off unless enabled, e.g.
// QT_LOGGING_RULES="tessaly.markers.debug=true".
Q_DECLARE_LOGGING_CATEGORY(markerLog)
