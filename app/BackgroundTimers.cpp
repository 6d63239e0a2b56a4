#include "app/BackgroundTimers.h"

#include "base/Globals.h"
#include "device/CCommsManager.h"

namespace {

// Clears a re-entry flag on every way out of a tick.
class TickGuard {
 public:
  explicit TickGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~TickGuard() { flag_ = false; }
  TickGuard(const TickGuard&) = delete;
  TickGuard& operator=(const TickGuard&) = delete;

 private:
  bool& flag_;
};

template <class F, class... Args>
void call(const F& f, Args... args) {
  if (f) f(args...);
}

}  // namespace

BackgroundScheduler::BackgroundScheduler(BackgroundOperations operations) : ops_(std::move(operations)) {}

void BackgroundScheduler::CommsTick() {
  // A tick that comes due while a reply is awaited (the windows paint
  // meanwhile) waits for the next one.
  if (inCommsTick_ || gCommsManager().InReplyWait()) return;
  TickGuard guard(inCommsTick_);
  CCommsManager::Background background(gCommsManager());
  // Also while foreground work runs: the pool is refreshed whenever such work
  // lets window events through.
  const bool simulating = ops_.IsSimulationMode ? ops_.IsSimulationMode() : gSimulationMode;
  if (!simulating) call(ops_.ReadRegisterPool);
}

void BackgroundScheduler::BkgndChecksTick() {
  if (inBkgndTick_ || gCommsManager().InReplyWait()) return;
  TickGuard guard(inBkgndTick_);
  if (gBoardResetting || gBusy || gLoadInProgress || gDumpInProgress) return;
  if (gLeaveSimulationPending) CompleteLeavingSimulation();
  {
    CCommsManager::Background background(gCommsManager());
    RunOnePass();
  }
  call(ops_.ShowSilenceNotice);
}

void BackgroundScheduler::CompleteLeavingSimulation() {
  call(ops_.ClosePort);
  gLeaveSimulationPending = false;
  gSimulationMode = false;
  call(ops_.SetSimulationMode, false);
  call(ops_.ShowUnitTypeOnSideBars, static_cast<int>(kUnitNone));
  call(ops_.BuildTitle);
  gDeviceIdentified = false;
}

// Exactly one view per tick, by priority: a lower view waits until every
// higher flag is cleared.
void BackgroundScheduler::RunOnePass() {
  if (gDataLoggingLiveActive) {
    call(ops_.RunDataLoggingLiveDisplay);
  } else if (gBoardCfgLiveActive) {
    call(ops_.UpdateBoardCfgLiveDisplay);
  } else if (gDiagnosticsLiveActive) {
    call(ops_.UpdateDiagnosticsLiveDisplay);
  } else {
    call(ops_.CheckForkStartupWarning);
  }
}
