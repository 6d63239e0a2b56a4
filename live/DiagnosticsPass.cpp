/*
 * Decides what one pass of the background timer does for the diagnostics and hands it back as a
 * DiagnosticsPassRecord for the windows to apply. RunDiagnosticsPass checks in a fixed order and
 * takes only the first branch that applies: a pending stop, then the status view in front, then a
 * running Q measurement, then the diagnostics window in front. The state it reads and clears lives
 * in globals shared with the rest of the live views.
 */
#include "live/DiagnosticsPass.h"

#include <QVariant>
#include <cmath>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/VbNumber.h"
#include "device/CDatabase.h"
#include "live/DiagnosticsRegisters.h"
#include "live/DiagnosticsSession.h"
#include "live/QMeasurement.h"
#include "platform/Dialogs.h"
#include "windows/LivePacing.h"

using namespace DiagnosticsRegisters;

namespace {

// Empty when the value is not a number or not finite. The cast goes through int64_t so that a
// negative reading keeps its low 32 bits: -1.0 becomes 0xFFFFFFFF.
std::optional<uint32_t> Bits(const QVariant& value) {
  const std::optional<double> number = ToDouble(value);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return static_cast<uint32_t>(static_cast<int64_t>(*number));
}

DiagnosticsPassRecord Stop() {
  Dialogs::MsgBox("Diagnostics ABORTED.", Msg::OKOnly | Msg::Information, "Information");
  // Cleared here so the next pass does not stop a second time.
  gAbortRequested = false;
  ToolLiveViewRun().End();
  gDiagnosticsLiveActive = false;
  gStatusLiveActive = false;
  gQMeasurementActive = false;
  // Stopped or not, the unit gets its averaging back.
  DiagnosticsSession::End();
  return {.stopped = true};
}

DiagnosticsPassRecord RefreshStatus() {
  StatusLampBits lamps{.activityFrame = NextActivityFrame()};
  CDatabase& db = gDatabase();
  lamps.status = Bits(db.GetValue(kStatus));
  lamps.pll = db.IsSupportedRegister(kStatus2);
  // Without register 296, pllBits stays empty.
  if (lamps.pll) lamps.pllBits = Bits(db.GetValue(kStatus2));
  return {.statusLamps = lamps, .pacedAfterShowing = true};
}

// One step of a running Q measurement: waits for the next whole second, then
// follows the unit's measurement.
DiagnosticsPassRecord StepQ(const std::function<double()>& random) {
  WaitForNextWholeSecond();
  DiagnosticsPassRecord record{.activityFrame = NextActivityFrame()};
  const QPollStep step = StepQMeasurement(random);
  record.qResult = step.result;
  if (step.finished) {
    EndQMeasurement();
    record.qFinished = true;
  }
  return record;
}

}  // namespace

DiagnosticsPassRecord RunDiagnosticsPass(DiagnosticsFront front, const std::function<double()>& random) {
  if (gAbortRequested) return Stop();
  if (gStatusLiveActive && front.status) return RefreshStatus();
  if (gQMeasurementActive) return StepQ(random);
  // Nothing in front and nothing running gives an empty record, so the display changes nothing and
  // does not wait.
  if (!front.diagnostics) return {};
  DiagnosticsPassRecord record{.readings = ReadDiagnosticsValues(random)};
  record.activityFrame = NextActivityFrame();
  return record;
}
