#include "app/BackgroundTimers.h"

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/ConnectedUnit.h"
#include "windows/OperationStop.h"
#include "windows/Windows.h"
#include "windows/WindowsAtWork.h"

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
  commsDue_ = true;
  RunDue();
}

void BackgroundScheduler::BkgndChecksTick() {
  bkgndDue_ = true;
  RunDue();
}

void BackgroundScheduler::RunDueAsked() {
  retryAsked_ = false;
  RunDue();
}

void BackgroundScheduler::RunDue() {
  while (!running_ && (commsDue_ || bkgndDue_)) {
    // While the live display logs, each of its passes begins with the pool's
    // refresh: a refresh of its own between two passes would be in no record.
    if (gDataLoggingLiveActive && !bkgndDue_) {
      commsDue_ = false;
      return;
    }
    if (gCommsManager().InReplyWait() || OperationStop::Requested() || BackgroundHold::Active()) {
      // Another's transaction holds the line (its wait lets window events
      // through), an operation the user stopped is ending (its waits let
      // them through, and every request would be cut), or a command's
      // opening checks run: the work runs once the wait, the operation or
      // the checks are over.
      AskToRunSoon();
      return;
    }
    if (InputWaits()) {
      // The user's input that a reply wait held acts first, from the event loop.
      AskToRunSoon();
      return;
    }
    {
      // The main window's work, whichever timer started it (the retry's is
      // no event of the window): a window closed meanwhile waits for it.
      const WindowsAtWork::Working work(Windows::Owner());
      TickGuard guard(running_);
      // The pool first, so that a pass shows what was read just before it.
      if (gDataLoggingLiveActive) commsDue_ = true;
      if (commsDue_) RunComms();
      // A click held during one of the pool's reply waits acts before the
      // pool's next request (the refresh goes on afterwards) and before the
      // pass asks anything; a live display's pass follows its pool refresh
      // at once (the record of its second comes first).
      if (bkgndDue_ && (gDataLoggingLiveActive || !InputWaits())) RunBkgndChecks();
    }
    // What fell due meanwhile runs next, but from the event loop, which a
    // sequence of passes must not keep from running.
    if ((commsDue_ || bkgndDue_) && ops_.RunDueSoon) {
      AskToRunSoon();
      return;
    }
  }
}

bool BackgroundScheduler::InputWaits() const { return ops_.InputWaiting && ops_.InputWaiting(); }

void BackgroundScheduler::AskToRunSoon() {
  if (retryAsked_ || !ops_.RunDueSoon) return;
  retryAsked_ = true;
  ops_.RunDueSoon();
}

void BackgroundScheduler::RunComms() {
  commsDue_ = false;
  TickGuard guard(inCommsTick_);
  CCommsManager::Background background(gCommsManager());
  // Also while foreground work runs: the pool is refreshed whenever such work
  // lets window events through.
  const bool simulating = ops_.IsSimulationMode ? ops_.IsSimulationMode() : gSimulationMode;
  if (simulating || !ops_.ReadRegisterPool) return;
  if (!ops_.ReadRegisterPool([this] { return !gDataLoggingLiveActive && InputWaits(); })) commsDue_ = true;
}

void BackgroundScheduler::RunBkgndChecks() {
  bkgndDue_ = false;
  TickGuard guard(inBkgndTick_);
  if (gBoardResetting || gBusy || gLoadInProgress || gDumpInProgress) return;
  if (gLeaveSimulationPending) CompleteLeavingSimulation();
  {
    CCommsManager::Background background(gCommsManager());
    RunOnePass();
    // The probe too waits for the user's held input.
    if (gDataLoggingLiveActive || !InputWaits()) call(ops_.ProbeSilentUnit);
  }
  call(ops_.ShowSilenceNotice);
}

void BackgroundScheduler::CompleteLeavingSimulation() {
  call(ops_.ClosePort);
  gLeaveSimulationPending = false;
  gSimulationMode = false;
  call(ops_.SetSimulationMode, false);
  gConnectedUnit().Forget();
}

// Exactly one view per tick, by priority: a lower view waits until every
// higher flag is cleared.
void BackgroundScheduler::RunOnePass() {
  if (gDataLoggingLiveActive) {
    call(ops_.RunDataLoggingLiveDisplay);
    // Its pass ends with the whole second, and the next one follows from the
    // event loop: each second's reads begin as it begins, whatever the phase
    // of the timers, so that one unanswered request (a second's reply wait)
    // leaves no second without a request.
    if (gDataLoggingLiveActive && ops_.RunDueSoon) bkgndDue_ = true;
  } else if (gBoardCfgLiveActive) {
    call(ops_.UpdateBoardCfgLiveDisplay);
  } else if (gDiagnosticsLiveActive) {
    call(ops_.UpdateDiagnosticsLiveDisplay);
  } else {
    call(ops_.CheckForkStartupWarning);
  }
}
