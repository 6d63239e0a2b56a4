#pragma once
#include <cstdint>

namespace com {
class ControlHost;
}

// Colours and captions the side bars by unit type. The main window's bar
// shows the unit only while the port is open; otherwise it blends into the
// window (bar and caption in the window's background colour, no caption).
// Only windows that exist are painted.
void ShowUnitTypeOnSideBars(int32_t lUnitType);

// Paints the side bar of a device window made later as the others show;
// nothing before the first painting.
void ShowUnitTypeOnNewSideBar(com::ControlHost& bar);
