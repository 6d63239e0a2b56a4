#include "live/LivePasses.h"

#include "base/Windows.h"
#include "live/FrmLiveDisp.h"

void RunDataLoggingLiveDisplay() { Window<FrmLiveDisp>().Logic().RunPass(); }
