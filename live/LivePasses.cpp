#include "live/LivePasses.h"

#include "base/Globals.h"
#include "base/Windows.h"
#include "live/FrmLiveDisp.h"
#include "platform/Dialogs.h"

void RunDataLoggingLiveDisplay() { Window<FrmLiveDisp>().Logic().RunPass(); }

void UpdateDiagnosticsLiveDisplay() {
  if (gAbortRequested) {
    Dialogs::MsgBox("Diagnostics ABORTED.", Msg::OKOnly | Msg::Information, "Information");
    gAbortRequested = false;
    gDiagnosticsLiveActive = false;
    gStatusLiveActive = false;
    gQMeasurementActive = false;
  }
}
