#pragma once

#include <QLoggingCategory>

// Off unless enabled, e.g. QT_LOGGING_RULES="tessaly.tools.daub.debug=true".
Q_DECLARE_LOGGING_CATEGORY(daubLog)
