#pragma once

// Reads the connected unit's whole configuration, in one blocking pass with
// the progress window, into the board configuration window and its
// companions (alarms, special function, API referral and the matrix window's
// labels), ending with the board configuration's live output tables. The
// progress bar advances after each step (39 steps on a unit with three
// analogue outputs) and a stop request (gAbortRequested, left set) is honoured
// after each; a stopped read says "Board configuration ABORTED." and leaves
// the later controls as they were. Its only write: register 29 without the
// user-range bit when the unit has no user alarm variable (register 184).
void ReadBoardConfiguration();
