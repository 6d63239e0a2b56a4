#pragma once
#include <functional>

// What the two one-second ticks call. The main window fills these with the
// program's operations; tests fill them with recorders.
struct BackgroundOperations {
  std::function<bool()> IsSimulationMode;
  std::function<void()> ReadRegisterPool;
  std::function<void()> ClosePort;
  std::function<void(bool)> SetSimulationMode;
  std::function<void(int)> ShowUnitTypeOnSideBars;
  std::function<void()> BuildTitle;
  std::function<void()> RunDataLoggingLiveDisplay;
  std::function<void()> UpdateBoardCfgLiveDisplay;
  std::function<void()> UpdateDiagnosticsLiveDisplay;
  std::function<void()> CheckForkStartupWarning;
  // After a background checks tick that ran: names a unit that stopped
  // answering (once per loss).
  std::function<void()> ShowSilenceNotice;
};

// The logic of the main window's two timers, without the timers:
// `tmrComms` keeps the register pool fresh; `tmrBkgndChecks` completes a
// pending switch back from simulation and then runs one pass of the live
// view with the highest priority, or else the fork start-up check.
//
// Both run as background traffic (CCommsManager::Background): a unit that
// stops answering is left alone but for a slow probe.
//
// A pass may process window events (it waits for the next whole second or
// shows a message), so a timer can fire again while its previous tick is
// still being handled; such a tick is dropped rather than nested.
class BackgroundScheduler {
 public:
  explicit BackgroundScheduler(BackgroundOperations operations);

  void CommsTick();
  void BkgndChecksTick();

  bool InCommsTick() const { return inCommsTick_; }
  bool InBkgndChecksTick() const { return inBkgndTick_; }

 private:
  void CompleteLeavingSimulation();
  void RunOnePass();

  BackgroundOperations ops_;
  bool inCommsTick_ = false;
  bool inBkgndTick_ = false;
};
