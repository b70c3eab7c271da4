#pragma once

#include <QLoggingCategory>

// Debug lines of the main window's dialogs: QT_LOGGING_RULES="tessaly.dialogs.debug=true".
Q_DECLARE_LOGGING_CATEGORY(dialogLog)
