#pragma once

#include <QLoggingCategory>

// Debug lines of the batch commands, with the time each step took: "tessaly.batch".
Q_DECLARE_LOGGING_CATEGORY(lcBatch)
