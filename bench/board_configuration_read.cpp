// The board configuration command of a legacy unit (three analogue outputs,
// the user alarm range covered) as the user starts it from its launcher
// picture: the alarm check's status read, the three register 61 probes of
// the HART check, the status read of the option-board check, then the read.
// Against the simulated instrument paced like a real 9600-baud line (8N2:
// 1.146 ms a character), next to the time its frames need on the line: every
// request and reply, the 3.5 characters of silence that end each request
// before the unit may answer and the 3.5 that end each reply before the next
// request; and next to libmodbus sending the same requests one after another
// on a line of its own. Five runs, each reported as median and range.
// Counters: read_ms (wall), wire_ms, frames_only_ms (characters alone), ratio
// (read_ms / wire_ms; the target is 1.10 at most), libmodbus_ms,
// ratio_to_libmodbus, transactions, and turnaround_us / libmodbus_turnaround_us:
// the median time the client left the line idle between handing over a
// reply's last character and the next request's first byte, as the
// instrument sees it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "app/ToolWindowCommands.h"
#include "base/Globals.h"
#include "app/UnitSilence.h"
#include "bench/LibmodbusReplay.h"
#include "bench/Runs.h"
#include "configuration/FrmBoardCfg.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "platform/Clock.h"
#include "support/InstrumentSim.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

namespace {

constexpr int kBaud = 9600;
constexpr double kCharacterMs = 11.0 * 1000.0 / kBaud;
constexpr double kFrameEndCharacters = 3.5;

double WallMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A legacy unit with every alarm coverage bit (the user range too).
void MakeUnit(InstrumentSim& sim) {
  sim.AddSlave(1);
  sim.SetIdentity(1, {.unitType = kUnitLegacy});
  sim.SetRegister(1, 29, 0x1F);
  sim.SetRegister(1, 184, 1);
}

void BM_BoardConfigurationRead_Paced9600(benchmark::State& state) {
  QTemporaryDir config;
  qputenv("VARNEL_WINDIR", config.path().toLocal8Bit());
  InstrumentSim sim;
  MakeUnit(sim);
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
  if (!gConnectedUnit().Identified() || gConnectedUnit().UnitType() != kUnitLegacy)
    return state.SkipWithError("unit not identified");
  Window<FrmBoardCfg>().UpdateState();
  InstallUnitSilenceWatch();  // reply waits let window events through, as in the program
  sim.SetPacing(kBaud);
  // The same unit on a line of its own for libmodbus, and once more, unpaced,
  // for the replies' lengths.
  InstrumentSim other;
  MakeUnit(other);
  if (!other.Start()) return state.SkipWithError("no pseudo-terminal");
  other.SetPacing(kBaud);
  InstrumentSim replies;
  MakeUnit(replies);
  ToolWindowCommands::SetOperations(ToolWindowCommands::DefaultOperations());

  for (auto _ : state) {
    Window<FrmBoardCfg>().hide();
    gBoardCfgLiveActive = false;
    // The alarm check's status read is due, as a while after the last one.
    gLastAlarmCheckTime = static_cast<float>(Clock::Timer() - 6);
    sim.ClearRequests();
    sim.ClearTurnarounds();
    other.ClearTurnarounds();
    gAbortRequested = false;
    const double start = WallMs();
    picBoardConfiguration_Click();
    const double readMs = WallMs() - start;
    gBoardCfgLiveActive = false;
    double characters = 0;
    const std::vector<QByteArray> requests = sim.Requests();
    for (const QByteArray& r : requests) {
      characters += static_cast<double>(r.size());
      for (const InstrumentSim::Chunk& c : replies.Respond(r)) characters += static_cast<double>(c.bytes.size());
    }
    const double framesMs = characters * kCharacterMs;
    const double wireMs = framesMs + static_cast<double>(requests.size()) * 2 * kFrameEndCharacters * kCharacterMs;
    const double libmodbusMs = 1e3 * LibmodbusReplaySeconds(other.PortPath(), requests);
    if (libmodbusMs < 0) return state.SkipWithError("libmodbus could not send the same requests");
    state.counters["read_ms"] = readMs;
    state.counters["wire_ms"] = wireMs;
    state.counters["frames_only_ms"] = framesMs;
    state.counters["ratio"] = readMs / wireMs;
    state.counters["libmodbus_ms"] = libmodbusMs;
    state.counters["ratio_to_libmodbus"] = readMs / libmodbusMs;
    state.counters["transactions"] = static_cast<double>(requests.size());
    state.counters["turnaround_us"] = Median(sim.TurnaroundsUs());
    state.counters["libmodbus_turnaround_us"] = Median(other.TurnaroundsUs());
  }
  comms.ClosePort();
  Windows::DestroyAll();
}
BENCHMARK(BM_BoardConfigurationRead_Paced9600)
    ->Iterations(1)
    ->Repetitions(5)
    ->Apply(MedianAndRange)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The comms core alone: one register read after another through
// ReadRegisters on the paced line, beside libmodbus reading the same register
// on a line of its own. Counters: turnaround_us and libmodbus_turnaround_us
// (medians, as above), us_per_read and libmodbus_us_per_read.
void BM_RegisterReads_Paced9600(benchmark::State& state) {
  constexpr int kReads = 60;
  InstrumentSim sim;
  sim.AddSlave(1);
  InstrumentSim other;
  other.AddSlave(1);
  if (!sim.Start() || !other.Start()) return state.SkipWithError("no pseudo-terminal");
  sim.SetPacing(kBaud);
  other.SetPacing(kBaud);
  qputenv("VARNEL_COM6", sim.PortPath().toLocal8Bit());
  CCommsManager comms;
  comms.Init();
  if (!comms.OpenPort(6) || !comms.EstablishDeviceByteOrderAndRegSize()) return state.SkipWithError("no answer");
  const std::vector<QByteArray> requests(kReads, InstrumentSim::WithCrc(QByteArray::fromHex("0103000A0001")));
  for (auto _ : state) {
    sim.ClearTurnarounds();
    other.ClearTurnarounds();
    CCommsManager::ValueArray value{0};
    const double start = WallMs();
    for (int i = 0; i < kReads; ++i)
      if (!comms.ReadRegisters(1, 10, 1, value, true)) return state.SkipWithError("a read failed");
    const double oursMs = WallMs() - start;
    const double libmodbusMs = 1e3 * LibmodbusReplaySeconds(other.PortPath(), requests);
    if (libmodbusMs < 0) return state.SkipWithError("libmodbus could not send the same requests");
    state.counters["us_per_read"] = 1e3 * oursMs / kReads;
    state.counters["libmodbus_us_per_read"] = 1e3 * libmodbusMs / kReads;
    state.counters["turnaround_us"] = Median(sim.TurnaroundsUs());
    state.counters["libmodbus_turnaround_us"] = Median(other.TurnaroundsUs());
  }
  comms.ClosePort();
}
BENCHMARK(BM_RegisterReads_Paced9600)
    ->Iterations(1)
    ->Repetitions(5)
    ->Apply(MedianAndRange)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
