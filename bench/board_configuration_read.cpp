// The whole board configuration read of a legacy unit (three analogue outputs,
// the user alarm range covered) against the simulated instrument paced like a
// real 9600-baud line (8N2: 1.146 ms a character), next to the time its frames
// need on the line: every request and reply, the 3.5 characters of silence
// that end each request before the unit may answer and the 3.5 that end each
// reply before the next request; and next to libmodbus sending the same
// requests one after another on the same line. Five runs, each reported as
// median and range. Counters: read_ms (wall), wire_ms, frames_only_ms
// (characters alone), ratio (read_ms / wire_ms; the target is 1.10 at most),
// libmodbus_ms, ratio_to_libmodbus and transactions.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include "base/Globals.h"
#include "bench/LibmodbusReplay.h"
#include "bench/Runs.h"
#include "configuration/BoardConfigurationRead.h"
#include "configuration/FrmBoardCfg.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/ConnectionSequence.h"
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

// Characters of the reply to a request (32-bit registers, no faults).
int ReplyCharacters(const QByteArray& request) {
  if (request.size() < 6) return 0;
  if (static_cast<uint8_t>(request[1]) == 16) return 8;
  const int quantity = (static_cast<uint8_t>(request[4]) << 8) | static_cast<uint8_t>(request[5]);
  return 5 + 4 * quantity;
}

void BM_BoardConfigurationRead_Paced9600(benchmark::State& state) {
  QTemporaryDir config;
  qputenv("VARNEL_WINDIR", config.path().toLocal8Bit());
  InstrumentSim sim;
  sim.AddSlave(1);
  sim.SetIdentity(1, {.unitType = kUnitLegacy});
  sim.SetRegister(1, 29, 0x1F);  // every alarm coverage bit, the user range too
  sim.SetRegister(1, 184, 1);
  if (!sim.Start()) return state.SkipWithError("no pseudo-terminal");
  qputenv("VARNEL_COM7", sim.PortPath().toLocal8Bit());

  gDatabase().Init();
  if (!gDatabase().ImportDatabase(VARNEL_SOURCE_DIR "/data/database.vdb")) return state.SkipWithError("no database");
  CCommsManager& comms = gCommsManager();
  comms.Init();
  if (!comms.OpenPort(7)) return state.SkipWithError("port did not open");
  ConnectionWindowHooks hooks;
  hooks.selectedResponder = [] { return QStringLiteral("1"); };
  SetConnectionWindowHooks(hooks);
  ConnectToSelectedSlave();
  if (!gDeviceIdentified || gUnitType != kUnitLegacy) return state.SkipWithError("unit not identified");
  Window<FrmBoardCfg>().UpdateState();
  Window<FrmBoardCfg>().LblSlave->setText(QStringLiteral("1"));
  sim.SetPacing(kBaud);
  // The same unit on a line of its own for libmodbus.
  InstrumentSim other;
  other.AddSlave(1);
  other.SetIdentity(1, {.unitType = kUnitLegacy});
  other.SetRegister(1, 29, 0x1F);
  other.SetRegister(1, 184, 1);
  if (!other.Start()) return state.SkipWithError("no pseudo-terminal");
  other.SetPacing(kBaud);

  for (auto _ : state) {
    Window<FrmBoardCfg>().hide();
    sim.ClearRequests();
    gAbortRequested = false;
    const double start = WallMs();
    ReadBoardConfiguration();
    const double readMs = WallMs() - start;
    double characters = 0;
    const std::vector<QByteArray> requests = sim.Requests();
    for (const QByteArray& r : requests) characters += static_cast<double>(r.size() + ReplyCharacters(r));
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

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
