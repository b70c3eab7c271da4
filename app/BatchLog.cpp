/*
 * Defines the batch logging category; its debug lines are off by default.
 */
#include "BatchLog.h"

Q_LOGGING_CATEGORY(lcBatch, "tessaly.batch", QtInfoMsg)
