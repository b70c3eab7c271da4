#pragma once

#include <QLoggingCategory>

// Off unless enabled, e.g. QT_LOGGING_RULES="tessaly.tools.lamp.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lampLog)
