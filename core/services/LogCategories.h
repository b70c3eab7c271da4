#pragma once

#include <QLoggingCategory>

#include "tessalycore_export.h"

// Debug lines, one category per subsystem. They are off unless the user enables them, e.g.
// QT_LOGGING_RULES="tessaly.render.debug=true" or "tessaly.*.debug=true".
TESSALYCORE_EXPORT const QLoggingCategory& lcRender();  // "tessaly.render"
TESSALYCORE_EXPORT const QLoggingCategory& lcView();    // "tessaly.view"
TESSALYCORE_EXPORT const QLoggingCategory& lcPlugins(); // "tessaly.plugins"
