#pragma once

// Reads the connected unit's whole configuration (ReadBoardConfigurationRecord),
// in one blocking pass with the progress window, and shows the record on the
// board configuration window and its companions (alarms, special function,
// API referral and the matrix window's labels), ending with the board
// configuration's live output tables. The progress bar advances after each
// step; a stopped read shows what it reached, says "Board configuration
// ABORTED." and leaves the later controls as they were.
void ReadBoardConfiguration();
