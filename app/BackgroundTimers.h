#pragma once
#include <functional>

// What the two one-second ticks call. The main window fills these with the
// program's operations; tests fill them with recorders.
struct BackgroundOperations {
  std::function<bool()> IsSimulationMode;
  // Refreshes the register pool, giving way before a request while
  // `giveWay` holds; then returns false, and the next call goes on with it.
  std::function<bool(const std::function<bool()>& giveWay)> ReadRegisterPool;
  std::function<void()> ClosePort;
  std::function<void(bool)> SetSimulationMode;
  std::function<void()> RunDataLoggingLiveDisplay;
  std::function<void()> UpdateBoardCfgLiveDisplay;
  std::function<void()> UpdateDiagnosticsLiveDisplay;
  std::function<void()> CheckForkStartupWarning;
  // After a background checks tick that ran: names a unit that stopped
  // answering (once per loss), without holding the passes.
  std::function<void()> ShowSilenceNotice;
  // After a background checks tick that ran: a connected unit that does not
  // answer gets its slow probe, whichever views ran.
  std::function<void()> ProbeSilentUnit;
  // Calls RunDueAsked shortly from the event loop: work fell due while a
  // transaction that is not the scheduler's own awaited its reply.
  std::function<void()> RunDueSoon;
  // The user's input that a reply wait held has not been acted on yet: it
  // goes first, so the next request of the sequence waits for the event loop.
  std::function<bool()> InputWaiting;
};

// While alive, the sequence starts nothing: what falls due meanwhile runs
// once the last one has gone. A command's opening checks hold it, so that
// no pass (the alarm check lets window events through) asks the unit
// between their requests and the command's window.
class BackgroundHold {
 public:
  BackgroundHold() { ++depth_; }
  ~BackgroundHold() { --depth_; }
  BackgroundHold(const BackgroundHold&) = delete;
  BackgroundHold& operator=(const BackgroundHold&) = delete;
  static bool Active() { return depth_ > 0; }

 private:
  static inline int depth_ = 0;
};

// The logic of the main window's two timers, without the timers:
// `tmrComms` keeps the register pool fresh; `tmrBkgndChecks` completes a
// pending switch back from simulation and then runs one pass of the live
// view with the highest priority, or else the fork start-up check.
//
// Both run as background traffic (CCommsManager::Background): a unit that
// stops answering is left alone but for a slow probe.
//
// A tick only marks its work as due; the work runs as one background
// sequence, one step after another, never nested and never inside a reply
// wait. A pass may process window events (it waits for the next whole second,
// or a transaction awaits its reply meanwhile), so a timer can fire while the
// sequence runs: what falls due then runs as soon as the current step ends
// (from the event loop, through RunDueSoon), rather than being dropped. Ticks
// that fall due while the same work is already due count once.
class BackgroundScheduler {
 public:
  explicit BackgroundScheduler(BackgroundOperations operations);

  void CommsTick();
  void BkgndChecksTick();
  // Runs what is due, when no reply is awaited and the sequence is not
  // already running.
  void RunDue();
  // The call that RunDueSoon asked for.
  void RunDueAsked();

  // The pool refresh or a background checks tick is being handled.
  bool InCommsTick() const { return inCommsTick_; }
  bool InBkgndChecksTick() const { return inBkgndTick_; }
  bool CommsDue() const { return commsDue_; }
  bool BkgndChecksDue() const { return bkgndDue_; }

 private:
  void RunComms();
  void RunBkgndChecks();
  void AskToRunSoon();
  bool InputWaits() const;
  void CompleteLeavingSimulation();
  void RunOnePass();

  BackgroundOperations ops_;
  bool commsDue_ = false;
  bool bkgndDue_ = false;
  bool running_ = false;
  bool retryAsked_ = false;
  bool inCommsTick_ = false;
  bool inBkgndTick_ = false;
};
