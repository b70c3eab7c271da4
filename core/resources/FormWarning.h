#pragma once

#include "tessalycore_export.h"

// The line a form's handler writes while no subclass provides it.
TESSALYCORE_EXPORT void warnNotImplemented(const char* formClass, const char* slot);
