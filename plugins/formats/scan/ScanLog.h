#pragma once

#include <QLoggingCategory>

// Debug lines of the scan format, also those of the library it reads with; off unless enabled
// through QT_LOGGING_RULES ("tessaly.formats.scan.debug=true").
Q_DECLARE_LOGGING_CATEGORY(scanLog)

// While it lives, the library's own messages go to the category instead of the terminal. Only
// for the time of a read: the library keeps the route beyond the plug-in, which may be
// unloaded before the library goes.
class LibraryMessageRoute
{
public:
    LibraryMessageRoute();
    ~LibraryMessageRoute();
    LibraryMessageRoute(const LibraryMessageRoute&) = delete;
    LibraryMessageRoute& operator=(const LibraryMessageRoute&) = delete;
};
