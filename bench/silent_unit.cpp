// The program against a unit that stops answering, in real time: the whole
// program started (headless), connected on COM1 to the simulated instrument
// in a process of its own, which is then stopped (no reply to anything, the
// line open, as with a cable pulled).
//
// 1. Command latency: at ten moments spread over the background passes, the
//    Communications command is given, and the time from that moment to its
//    window being shown is reported. A click waits while a reply is awaited
//    (reply waits deliver no input), so the command runs at the first moment
//    after the moment given at which no reply is awaited, as a click would.
// 2. The sweep over three silent addresses (the instrument answers only at
//    7): seconds per silent address next to the least it can take, the 1 s
//    pause before an address plus its three attempts of 1 s each (4.0 s).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "app/Startup.h"
#include "app/ToolWindowCommands.h"
#include "app/VarnelApplication.h"
#include "base/Globals.h"
#include "bench/InstrumentProcess.h"
#include "connection/FrmComms.h"
#include "device/CCommsManager.h"
#include "device/ConnectedUnit.h"
#include "support/ScriptedDialogs.h"
#include "windows/Windows.h"

namespace {

void StartProgram() {
  static bool started = false;
  if (started) return;
  started = true;
  Startup::Options options = Startup::DefaultOptions();
  options.splashMinimumMs = 0;
  Startup::Main(options);
}

void Sweep(int port, const char* from, const char* to) {
  FrmComms& comms = Window<FrmComms>();
  comms.show();
  comms.BtnCOM[static_cast<size_t>(port - 1)]->setChecked(true);
  comms.TxtFrom->setText(QString::fromLatin1(from));
  comms.TxtTo->setText(QString::fromLatin1(to));
  comms.BtnConnect->click();  // returns once the sweep and the connection are done
}

// Lets the program run (its timers, its background passes) for `ms`.
void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void BM_CommandWhileTheUnitIsSilent(benchmark::State& state) {
  InstrumentProcess sim({"--slave", "1", "--unit", "6", "--version", "V1.12"});
  if (!sim.Ready()) return state.SkipWithError("no simulated instrument");
  qputenv("VARNEL_COM1", sim.Path().toLocal8Bit());
  ScriptedDialogs dialogs;  // the notices are answered at once
  StartProgram();
  Sweep(1, "1", "1");
  if (!gConnectedUnit().Identified()) return state.SkipWithError("not connected");
  Window<FrmComms>().hide();
  sim.Pause();
  RunFor(3000);  // the background passes find it silent
  std::vector<double> ms;
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) {
      RunFor(700 + 370 * i % 1300);
      QElapsedTimer timer;
      timer.start();
      double latency = -1;
      QEventLoop done;
      std::function<void()> attempt = [&] {
        if (gCommsManager().InReplyWait()) {
          QTimer::singleShot(1, attempt);
          return;
        }
        picCommunications_Click();
        if (Window<FrmComms>().isVisible()) latency = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        Window<FrmComms>().hide();
        done.quit();
      };
      QTimer::singleShot(0, attempt);
      done.exec();
      ms.push_back(latency);
    }
  }
  sim.Resume();
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["max_ms"] = ms.back();
  // The notices of the loss (the connection's own message is no notice).
  state.counters["notices"] = static_cast<double>(std::ranges::count_if(
      dialogs.messages, [](const MessageRequest& m) { return m.title == QLatin1String("Communications Error"); }));
  if (ms.front() < 0) state.SkipWithError("the window was not shown");
}

void BM_SweepSilentAddresses(benchmark::State& state) {
  InstrumentProcess sim({"--slave", "7", "--unit", "6", "--version", "V1.12"});
  if (!sim.Ready()) return state.SkipWithError("no simulated instrument");
  qputenv("VARNEL_COM2", sim.Path().toLocal8Bit());
  ScriptedDialogs dialogs;
  StartProgram();
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    Sweep(2, "1", "3");
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    state.counters["s_per_silent_address"] = seconds / 3;
    state.counters["pause_and_attempts_s"] = 4.0;
  }
}

}  // namespace

BENCHMARK(BM_CommandWhileTheUnitIsSilent)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SweepSilentAddresses)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
  QTemporaryDir config;  // registry and settings of the run, not the user's
  qputenv("VARNEL_WINDIR", config.path().toLocal8Bit());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  VarnelApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Windows::DestroyAll();
  return 0;
}
