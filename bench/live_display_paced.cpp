// The live display window logging once a second on a real 9600-baud line:
// the simulated instrument on a pseudo-terminal, paced like the line (8N2,
// 1.146 ms a character), the program's two one-second timers and its
// background sequence on the system clock, as the main window runs them.
// Line density and temperature of 1 or 3 units; every reply on time, or
// every reply 0.3 s late. Each run lasts VARNEL_BENCH_SECONDS (default 30)
// seconds. Counters: records_per_interval (text records over the whole
// seconds that passed; 1 when no interval goes without its record),
// longest_gap_s (between two records, in the records' whole seconds),
// first_record_s (from the start to the first record, whole seconds of the
// time of day: the first pass comes with the first tick, a second after the
// start, and its record after the next whole second), cpu_percent_of_one_core
// (the whole process, every thread, over the run) and transactions_per_s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <cstdlib>
#include <cstring>

#include "app/BackgroundTimers.h"
#include "app/UnitSilence.h"
#include "base/Globals.h"
#include "bench/BenchClocks.h"
#include "bench/Runs.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "live/FrmLiveDisp.h"
#include "live/LiveDisplay.h"
#include "live/LiveLog.h"
#include "support/InstrumentSim.h"
#include "support/ScriptedDialogs.h"
#include "windows/Windows.h"

namespace {

constexpr int kBaud = 9600;

int RunSeconds() {
  const int seconds = qEnvironmentVariableIntValue("VARNEL_BENCH_SECONDS");
  return seconds > 0 ? seconds : 30;
}

void SetFloat(InstrumentSim& sim, uint8_t address, int reg, float value) {
  int32_t image = 0;
  std::memcpy(&image, &value, sizeof image);
  sim.SetRegister(address, reg, image);
}

// The records' times of day.
std::vector<QTime> RecordTimes(const QString& file) {
  QFile f(file);
  std::vector<QTime> times;
  if (!f.open(QIODevice::ReadOnly)) return times;
  static const QRegularExpression stamp(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d)\\t"));
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QRegularExpressionMatch m = stamp.match(QString::fromLatin1(line));
    if (m.hasMatch()) times.push_back(QTime::fromString(m.captured(1), QStringLiteral("hh:mm:ss")));
  }
  return times;
}

void BM_LiveDisplay_Paced9600(benchmark::State& state) {
  const int units = static_cast<int>(state.range(0));
  const int lateMs = static_cast<int>(state.range(1));
  QTemporaryDir config;
  qputenv("VARNEL_WINDIR", config.path().toLocal8Bit());
  ScriptedDialogs dialogs;
  InstrumentSim sim;
  for (int u = 1; u <= units; ++u) {
    sim.AddSlave(static_cast<uint8_t>(u));
    sim.SetIdentity(static_cast<uint8_t>(u), {.unitType = kUnitTR21Standard});
    SetFloat(sim, static_cast<uint8_t>(u), 257, 998.25f);
    SetFloat(sim, static_cast<uint8_t>(u), 259, 21.5f);
  }
  if (!sim.Start()) return state.SkipWithError("no pseudo-terminal");
  qputenv("VARNEL_COM7", sim.PortPath().toLocal8Bit());

  gDatabase().Init();
  if (!gDatabase().ImportDatabase(VARNEL_SOURCE_DIR "/data/database.vdb")) return state.SkipWithError("no database");
  CCommsManager& comms = gCommsManager();
  comms.Init();
  if (!comms.OpenPort(7)) return state.SkipWithError("port did not open");
  gConnectedUnit().ClearResponders();
  gConnectedUnit().AddResponder(QStringLiteral("1"));
  ConnectToSelectedSlave();
  if (!gDeviceIdentified) return state.SkipWithError("unit not identified");
  InstallUnitSilenceWatch();  // reply waits let window events, and the timers, through
  sim.SetPacing(kBaud);
  if (lateMs > 0) sim.QueueFault({InstrumentSim::FaultKind::LateReply, lateMs}, 100000000);

  for (auto _ : state) {
    QTemporaryDir logDir;
    LiveLogSettings settings;
    settings.logToFile = true;
    settings.filename = logDir.filePath("live.txt");
    settings.secs = QStringLiteral("1");
    FrmLiveDisp& window = Window<FrmLiveDisp>();
    window.show();
    LiveDisplay& live = window.Logic();
    live.hooks.LogSettings = [&settings] { return settings; };
    live.hooks.Responders = [] { return QStringList{"1", "2", "3"}; };
    live.hooks.HideOtherForms = [](const QString&) {};
    live.hooks.ReadAnalogueOutputSetup = [](int16_t row) {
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
      live.form.slave[row] = row < units ? QString::number(row + 1) : QString();
      for (int k = 0; k < 4; ++k) live.form.quantity[4 * row + k] = kClickHere;
      if (row >= units) continue;
      live.form.quantity[4 * row] = QStringLiteral("Line density");
      gLiveRegister[4 * row] = 257;
      gLiveUnitsRegister[4 * row] = -1;
      live.form.quantity[4 * row + 1] = QStringLiteral("Temperature");
      gLiveRegister[4 * row + 1] = 259;
      gLiveUnitsRegister[4 * row + 1] = -1;
    }
    live.Start();
    if (!gDataLoggingLiveActive) return state.SkipWithError("the display did not start");

    // The main window's two timers, the pool's started first.
    BackgroundOperations ops;
    ops.IsSimulationMode = [] { return false; };
    ops.ReadRegisterPool = [] { gCommsManager().ReadRegisterPool(); };
    ops.RunDataLoggingLiveDisplay = [&live] { live.RunPass(); };
    ops.ShowSilenceNotice = ShowSilenceNotice;
    ops.ProbeSilentUnit = ProbeSilentUnit;
    BackgroundScheduler* self = nullptr;
    QObject retries;  // a retry still pending goes with the run
    ops.RunDueSoon = [&self, &retries] { QTimer::singleShot(10, &retries, [&self] { self->RunDueAsked(); }); };
    BackgroundScheduler scheduler(ops);
    self = &scheduler;
    QTimer tmrComms;
    QTimer tmrBkgndChecks;
    tmrComms.setInterval(1000);
    tmrBkgndChecks.setInterval(1000);
    QObject::connect(&tmrComms, &QTimer::timeout, [&scheduler] { scheduler.CommsTick(); });
    QObject::connect(&tmrBkgndChecks, &QTimer::timeout, [&scheduler] { scheduler.BkgndChecksTick(); });
    tmrComms.start();
    tmrBkgndChecks.start();

    sim.ClearRequests();
    const QTime startTime = QTime::currentTime();
    const double wall0 = WallSeconds();
    const double cpu0 = ProcessCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(RunSeconds() * 1000, &loop, &QEventLoop::quit);
    // The display's pass may hold the quit while it waits for its second:
    // the run ends once the loop is back.
    loop.exec();
    gDataLoggingLiveActive = false;
    tmrComms.stop();
    tmrBkgndChecks.stop();
    const double wall = WallSeconds() - wall0;
    const double cpu = ProcessCpuSeconds() - cpu0;
    live.Stop();

    const std::vector<QTime> times = RecordTimes(settings.filename);
    int gap = 0;
    for (size_t i = 1; i < times.size(); ++i) gap = std::max(gap, static_cast<int>(times[i - 1].secsTo(times[i])));
    // The first record comes at the start, then one each second.
    const double intervals = std::round(wall);
    state.counters["records"] = static_cast<double>(times.size());
    state.counters["records_per_interval"] = static_cast<double>(times.size()) / intervals;
    state.counters["longest_gap_s"] = gap;
    state.counters["first_record_s"] = times.empty() ? -1 : startTime.secsTo(times.front());
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
    state.counters["transactions_per_s"] = static_cast<double>(sim.RequestCount()) / wall;
    window.hide();
  }
  CloseLiveLog();
  comms.ClosePort();
  sim.Stop();
  Windows::DestroyAll();
}

BENCHMARK(BM_LiveDisplay_Paced9600)
    ->ArgNames({"units", "late_ms"})
    ->Args({1, 0})
    ->Args({3, 0})
    ->Args({1, 300})
    ->Args({3, 300})
    ->Iterations(1)
    ->Repetitions(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
