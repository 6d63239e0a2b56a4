#pragma once
class QWidget;

namespace Windows {

// Called with every window that Window<T>() makes, once it is made. The
// window layer gives a new window (the first one, or one made again after a
// title-bar close) what the other windows show of the connected unit.
// nullptr removes the hook.
void SetNewWindowHook(void (*hook)(QWidget* window));

}  // namespace Windows
