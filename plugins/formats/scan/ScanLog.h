#pragma once

#include <QLoggingCategory>

// Debug lines of the scan format, also those of the library it reads with; off unless enabled
// through QT_LOGGING_RULES ("tessaly.formats.scan.debug=true").
Q_DECLARE_LOGGING_CATEGORY(scanLog)

// Sends the library's own messages to the category instead of the terminal; once per process.
void routeLibraryMessages();
