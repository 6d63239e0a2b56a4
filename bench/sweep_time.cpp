// The slave-address sweep as a person times it: the whole program started
// (headless), the simulated instrument in a process of its own answering as
// two fork densitometers on addresses 2 and 5 of COM3, and in the connection
// window COM3, "From address" 1, "To address" 8 and Connect. Real time
// throughout: the 1 s pauses and the 1 s reply time-outs are spent as they
// would be on a real line. Reports the seconds from the click until the
// sweep has ended, the unit at 2 is connected and the closing message
// ("Port opened successfully and auto-detection complete.") comes up.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "app/Startup.h"
#include "base/Globals.h"
#include "bench/InstrumentProcess.h"
#include "bench/Runs.h"
#include "connection/FrmComms.h"
#include "device/ConnectedUnit.h"
#include "support/ScriptedDialogs.h"
#include "windows/Windows.h"

namespace {

void BM_Sweep_1_to_8_TwoResponders(benchmark::State& state) {
  InstrumentProcess sim({"--slave", "2", "--slave", "5", "--unit", "6", "--version", "V1.12"});
  if (!sim.Ready()) return state.SkipWithError("no simulated instrument");
  qputenv("VARNEL_COM3", sim.Path().toLocal8Bit());
  ScriptedDialogs dialogs;  // a message box would wait for a click that never comes
  static bool started = false;  // the program starts once; each run connects again
  if (!started) {
    Startup::Options options = Startup::DefaultOptions();
    options.splashMinimumMs = 0;
    Startup::Main(options);
    started = true;
  }
  for (auto _ : state) {
    FrmComms& comms = Window<FrmComms>();
    comms.show();
    comms.BtnCOM[2]->setChecked(true);
    comms.TxtFrom->setText(QStringLiteral("1"));
    comms.TxtTo->setText(QStringLiteral("8"));
    QElapsedTimer timer;
    timer.start();
    comms.BtnConnect->click();  // returns once the sweep and the connection are done
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    state.counters["seconds"] = seconds;
    if (comms.CmbResponses->count() != 2 || comms.CmbResponses->itemText(0) != QLatin1String("2") ||
        comms.CmbResponses->itemText(1) != QLatin1String("5") || gConnectedUnit().UnitType() != 6)
      return state.SkipWithError("the sweep did not find the two units");
    // The one message a person sees, at the end (answered here at once).
    if (dialogs.messages.size() != 1 ||
        dialogs.messages.first().text != QLatin1String("Port opened successfully and auto-detection complete."))
      return state.SkipWithError("another message box came up");
  }
}

}  // namespace

BENCHMARK(BM_Sweep_1_to_8_TwoResponders)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(3)->Apply(MedianAndRange);

int main(int argc, char** argv) {
  QTemporaryDir config;  // registry and settings of the run, not the user's
  qputenv("VARNEL_WINDIR", config.path().toLocal8Bit());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Windows::DestroyAll();
  return 0;
}
