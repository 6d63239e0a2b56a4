#pragma once
// The live display logging line density and temperature once a second on the
// system clock, with the main window's two timers and background sequence as
// the main window runs them: for the benchmarks and the end-to-end tests
// that run in real time.
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <vector>

#include "app/BackgroundTimers.h"
#include "app/UnitSilence.h"
#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "live/FrmLiveDisp.h"
#include "live/LiveDisplay.h"
#include "live/LiveLog.h"
#include "windows/Windows.h"

// The live display window logging the units' line density and temperature
// (or up to four other registers of each) to a text file once a second, with
// the main window's two timers (the pool's started first) and background
// sequence, from Start() until Stop(); the display stops with the object.
class LiveLogging {
 public:
  struct Quantity {
    QString name;
    int16_t reg = 0;
  };
  explicit LiveLogging(int units, const std::vector<Quantity>& quantities = {{QStringLiteral("Line density"), 257},
                                                                            {QStringLiteral("Temperature"), 259}})
      : window_(Window<FrmLiveDisp>()), live_(window_.Logic()) {
    settings_.logToFile = true;
    settings_.filename = logDir_.filePath("live.txt");
    settings_.secs = QStringLiteral("1");
    window_.show();
    live_.hooks.LogSettings = [this] { return settings_; };
    live_.hooks.Responders = [] { return QStringList{"1", "2", "3"}; };
    live_.hooks.HideOtherForms = [](const QString&) {};
    live_.hooks.ReadAnalogueOutputSetup = [](int16_t row) {
      const int16_t codes[] = {257, 259, -4};
      const float lo[] = {600, 0, 0};
      const float hi[] = {1200, 100, 0};
      for (int i = 0; i < 3; ++i) {
        gOutVariableRegister[row][i] = codes[i];
        gOut4mAValue[row][i] = lo[i];
        gOut20mAValue[row][i] = hi[i];
      }
    };
    for (int row = 0; row < 3; ++row) {
      live_.form.slave[row] = row < units ? QString::number(row + 1) : QString();
      for (int k = 0; k < 4; ++k) live_.form.quantity[4 * row + k] = kClickHere;
      if (row >= units) continue;
      for (size_t k = 0; k < quantities.size() && k < 4; ++k) {
        const size_t cell = 4 * static_cast<size_t>(row) + k;
        live_.form.quantity[cell] = quantities[k].name;
        gLiveRegister[cell] = quantities[k].reg;
        gLiveUnitsRegister[cell] = -1;
      }
    }

    BackgroundOperations ops;
    ops.IsSimulationMode = [] { return false; };
    ops.ReadRegisterPool = [](const auto& giveWay) {
      gCommsManager().ReadRegisterPool(giveWay);
      return !gCommsManager().PoolRefreshUnfinished();
    };
    ops.RunDataLoggingLiveDisplay = [this] { live_.RunPass(); };
    ops.ShowSilenceNotice = ShowSilenceNotice;
    ops.ProbeSilentUnit = ProbeSilentUnit;
    // A retry still pending goes with the run.
    ops.RunDueSoon = [this] { QTimer::singleShot(10, &retries_, [this] { scheduler_->RunDueAsked(); }); };
    scheduler_ = std::make_unique<BackgroundScheduler>(ops);
    tmrComms_.setInterval(1000);
    tmrBkgndChecks_.setInterval(1000);
    QObject::connect(&tmrComms_, &QTimer::timeout, [this] { scheduler_->CommsTick(); });
    QObject::connect(&tmrBkgndChecks_, &QTimer::timeout, [this] { scheduler_->BkgndChecksTick(); });
  }
  ~LiveLogging() {
    live_.Stop();
    window_.hide();
  }
  LiveLogging(const LiveLogging&) = delete;
  LiveLogging& operator=(const LiveLogging&) = delete;

  bool Start() {
    live_.Start();
    if (!gDataLoggingLiveActive) return false;
    tmrComms_.start();
    tmrBkgndChecks_.start();
    return true;
  }
  void Stop() {
    gDataLoggingLiveActive = false;
    tmrComms_.stop();
    tmrBkgndChecks_.stop();
  }
  QString File() const { return settings_.filename; }

 private:
  QTemporaryDir logDir_;
  LiveLogSettings settings_;
  FrmLiveDisp& window_;
  LiveDisplay& live_;
  QObject retries_;
  std::unique_ptr<BackgroundScheduler> scheduler_;
  QTimer tmrComms_;
  QTimer tmrBkgndChecks_;
};
