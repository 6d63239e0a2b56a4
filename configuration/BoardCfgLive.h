#pragma once

// One step of the board-configuration live view, run by the background timer
// while gBoardCfgLiveActive is set. The outputs it refreshes belong to the
// board-configuration window; this step handles the stop request and keeps
// the view to at most one refresh a second.
void UpdateBoardCfgLiveDisplay();
