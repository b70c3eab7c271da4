#include "LogCategories.h"

// Info and above only by default: debug lines stay quiet until enabled.
Q_LOGGING_CATEGORY(lcRender, "tessaly.render", QtInfoMsg)
Q_LOGGING_CATEGORY(lcView, "tessaly.view", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlugins, "tessaly.plugins", QtInfoMsg)
