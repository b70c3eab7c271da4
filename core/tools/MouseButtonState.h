#pragma once

#include <Qt>

#include "tessalycore_export.h"

class QMouseEvent;

// The buttons and modifier keys held during a mouse event as one word, the way the tools'
// tables name them: left 1, right 2, middle 4, Shift 8, Control 16, Alt 32, Meta 64.
namespace MouseButtonState
{

enum Bit
{
    LEFT = 1,
    RIGHT = 2,
    MIDDLE = 4,
    SHIFT = 8,
    CONTROL = 16,
    ALT = 32,
    META = 64
};

TESSALYCORE_EXPORT int of(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
TESSALYCORE_EXPORT int of(const QMouseEvent* event);

} // namespace MouseButtonState
