#include "live/LivePasses.h"

#include "base/Globals.h"
#include "platform/Dialogs.h"

void RunDataLoggingLiveDisplay() {
  if (gAbortRequested) {
    Dialogs::MsgBox("Live display ABORTED.", Msg::OKOnly | Msg::Information, "Information");
    gAbortRequested = false;
    gDataLoggingLiveActive = false;
  }
}

void UpdateDiagnosticsLiveDisplay() {
  if (gAbortRequested) {
    Dialogs::MsgBox("Diagnostics ABORTED.", Msg::OKOnly | Msg::Information, "Information");
    gAbortRequested = false;
    gDiagnosticsLiveActive = false;
    gStatusLiveActive = false;
    gQMeasurementActive = false;
  }
}
