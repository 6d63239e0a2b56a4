// The processor time of the program while the board configuration's live
// view runs for 60 s against the simulated instrument: the program starts as
// it does for the user, connects on COM1 to the stand-alone instrument (a
// process of its own, so its time is not counted), opens the board
// configuration (a legacy unit with a HART board: three live gauges) and
// keeps that window active. Counted: the process-wide processor time (all
// threads: the GUI thread and the serial-port control's reader) over the
// 60 s, as a percentage of one core; the first gauge's needle shows that the
// view ran.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <string>

#include "app/Startup.h"
#include "app/ToolWindowCommands.h"
#include "base/Globals.h"
#include "bench/BenchClocks.h"
#include "bench/InstrumentProcess.h"
#include "bench/Runs.h"
#include "configuration/AnalogueOutputSetup.h"
#include "configuration/FrmBoardCfg.h"
#include "connection/FrmComms.h"
#include "device/ConnectedUnit.h"
#include "platform/forms/Gauge.h"
#include "support/ScriptedDialogs.h"
#include "windows/Windows.h"

namespace {

constexpr int kSeconds = 60;

// The stand-alone instrument: a legacy unit with a HART board whose three
// outputs carry line density, temperature and line density again, each with
// a range that puts the needle inside the dial.
QStringList InstrumentArgs() {
  return {"--unit", "-1", "--hart", "--set", "10=0", "--set", "11=2", "--set", "12=0",
          // 4 mA / 20 mA values: 0 to 1000, 0 to 100, 500 to 1000 (single precision)
          "--set", "140=0", "--set", "141=0x447A0000", "--set", "142=0", "--set", "143=0x42C80000",
          "--set", "144=0x43FA0000", "--set", "145=0x447A0000",
          // live line density 800, temperature 21
          "--set", "257=0x44480000", "--set", "259=0x41A80000"};
}

void RunFor(int ms) {
  QTimer::singleShot(ms, qApp, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

void BM_BoardCfgLiveCpu(benchmark::State& state) {
  InstrumentProcess sim(InstrumentArgs());
  if (!sim.Ready()) return state.SkipWithError("no simulated instrument");
  qputenv("VARNEL_COM1", sim.Path().toLocal8Bit());
  ScriptedDialogs dialogs;  // the HART question is answered Yes

  static bool started = false;
  if (!started) {
    Startup::Main({.splashMinimumMs = 0, .observer = {}});
    started = true;
  }
  FrmComms& comms = Window<FrmComms>();
  comms.BtnCOM[0]->setChecked(true);
  comms.TxtFrom->setText(QStringLiteral("1"));
  comms.TxtTo->setText(QStringLiteral("1"));
  comms.BtnConnect->click();
  if (!gConnectedUnit().Identified()) return state.SkipWithError("the unit was not connected");
  comms.hide();

  for (auto _ : state) {
    dialogs.AnswerMessage(Msg::Yes);
    picBoardConfiguration_Click();
    FrmBoardCfg& cfg = Window<FrmBoardCfg>();
    if (!cfg.isVisible() || !gBoardCfgLiveActive) return state.SkipWithError("no live view");
    // The live tables as the board configuration read leaves them.
    ReadAnalogueOutputSetup(3);
    cfg.activateWindow();
    QApplication::setActiveWindow(&cfg);
    RunFor(1500);  // the first cycle

    const double cpu = ProcessCpuSeconds();
    RunFor(kSeconds * 1000);
    const double used = ProcessCpuSeconds() - cpu;
    state.counters["cpu_percent_of_one_core"] = 100.0 * used / kSeconds;
    for (int k = 0; k < 3; ++k) state.counters["gauge_" + std::to_string(k) + "_percent"] = cfg.GgeAnalogue[k]->Percent();
    cfg.BtnOK->click();
  }
}

}  // namespace

BENCHMARK(BM_BoardCfgLiveCpu)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(3)->Apply(MedianAndRange);

int main(int argc, char** argv) {
  QTemporaryDir config;  // registry and settings of the run, not the user's
  qputenv("VARNEL_WINDIR", config.path().toLocal8Bit());
  qputenv("VARNEL_SPLASH_MS", "0");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
