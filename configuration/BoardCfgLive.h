#pragma once
#include <cstdint>
#include <functional>

#include "configuration/BoardCfgLiveRecord.h"

class Gauge;

// One pass of the board-configuration live view, run by the background timer
// while gBoardCfgLiveActive is set: it refreshes one analogue output of the
// live window (the dynamic viscometer's window for that unit, else the board
// configuration window) while that window is the active one, and after the
// last output steps the activity picture and waits, asleep in the event
// loop, for the next whole second. A stop request ends the view with its
// notice and hides the window.
void UpdateBoardCfgLiveDisplay();

// The reads of one pass, without the window: output gLiveOutputIndex of the
// `shown` outputs (the index starts again when it lies past the outputs the
// unit has), read only when its gauge is shown; after the last output the
// index starts again and gActivityFrame steps.
BoardCfgLiveRecord ReadBoardCfgLiveStep(bool dynamicWindow, const LiveOutputsShown& shown,
                                        const std::function<double()>& random);

// Puts the needle of a gauge picture at the percentage (-1 below the range,
// 101 above it; anything further out lies on the end stop).
void DrawGauge(Gauge& picture, int16_t percent);
