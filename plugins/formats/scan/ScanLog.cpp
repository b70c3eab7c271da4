/*
 * Redirects Open3D's messages to a Qt logging category by swapping the print function of its
 * shared logger.
 */
#include "ScanLog.h"

#include <open3d/utility/Logging.h>
#include <string>

Q_LOGGING_CATEGORY(scanLog, "tessaly.formats.scan", QtWarningMsg)

LibraryMessageRoute::LibraryMessageRoute()
{
    open3d::utility::Logger& logger = open3d::utility::Logger::GetInstance();
    // Passing the text through "%s" keeps percent signs in it literal.
    logger.SetPrintFunction([](const std::string& text) { qCDebug(scanLog, "%s", text.c_str()); });
    logger.SetVerbosityLevel(open3d::utility::VerbosityLevel::Warning);
}

LibraryMessageRoute::~LibraryMessageRoute()
{
    open3d::utility::Logger::GetInstance().ResetPrintFunction();
}
