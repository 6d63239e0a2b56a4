/*
 * Runs one pass of the live display window's logic.
 */
#include "live/LivePasses.h"

#include "live/FrmLiveDisp.h"
#include "windows/Windows.h"

void RunDataLoggingLiveDisplay() { Window<FrmLiveDisp>().Logic().RunPass(); }
