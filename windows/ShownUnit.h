#pragma once

// Keeps the windows that show the connected unit (the side bars, the main
// window's title) in step with it: each identification or loss of the unit
// repaints the windows that exist; a window made later paints itself from
// what the others show. Installing again replaces the earlier listener.
void FollowConnectedUnit();
