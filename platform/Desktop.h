#pragma once

namespace Desktop {

// True when windows can be shown: a Qt platform with a screen is chosen
// (QT_QPA_PLATFORM other than "offscreen" or "minimal"), or, without a
// choice, an X11 or Wayland display is named (DISPLAY, WAYLAND_DISPLAY).
bool DisplayAvailable();

}  // namespace Desktop
