#pragma once

#include <QString>

// The brushes and bitmaps that come with the program, so that a new user can paint and
// sculpt at once. Brushes are written through the program's own brush class.
bool writeBundledBrushes(const QString& directory);
bool writeBundledBitmaps(const QString& directory);
