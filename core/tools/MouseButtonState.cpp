/*
 * Folds held buttons and modifiers into one number that callers can compare with an exact
 * combination: RIGHT | SHIFT is 2 + 8 = 10.
 */
#include "MouseButtonState.h"

#include <QMouseEvent>

namespace MouseButtonState
{

int of(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    int state = 0;
    state |= (buttons & Qt::LeftButton) ? LEFT : 0;
    state |= (buttons & Qt::RightButton) ? RIGHT : 0;
    state |= (buttons & Qt::MiddleButton) ? MIDDLE : 0;
    state |= (modifiers & Qt::ShiftModifier) ? SHIFT : 0;
    state |= (modifiers & Qt::ControlModifier) ? CONTROL : 0;
    state |= (modifiers & Qt::AltModifier) ? ALT : 0;
    state |= (modifiers & Qt::MetaModifier) ? META : 0;
    return state;
}

int of(const QMouseEvent* event)
{
    // On a release, buttons() no longer holds the button just let go.
    return of(event->buttons(), event->modifiers());
}

} // namespace MouseButtonState
