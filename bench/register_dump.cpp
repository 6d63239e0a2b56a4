// A full register dump (configuration summary and the 512 registers) of a
// viscometer served by the simulated instrument at the pace of a real
// 9600-baud line (instrument-sim --paced, a process of its own), made as the
// user makes it: connected through the connection sequence, then the dump
// window's Dump button with full output (its identity labels, its progress).
// Reported next to the wire time of its frames (11 bits a character: 8 data
// bits, 2 stop bits and the start bit): every request and reply, the 3.5
// characters of silence that end each request before the unit may answer and
// the 3.5 that end each reply before the next request; and next to libmodbus
// sending the same requests one after another on the same line. The frames
// are counted by the same dump against an unpaced in-process instrument
// first. Five runs, each counter reported as median and range:
//   dump_s       the dump's wall time
//   wire_s       the frames' time on the line
//   frames_only_s  the characters alone
//   ratio        dump_s / wire_s (target: 1.05 at most)
//   libmodbus_s  libmodbus, the same requests
//   ratio_to_libmodbus  dump_s / libmodbus_s
//   cpu_s        processor time of the whole process during the dump
//   frames       transactions
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QDir>
#include <QTemporaryDir>

#include "base/Codes.h"
#include "base/Globals.h"
#include "base/Services.h"
#include "bench/BenchClocks.h"
#include "bench/InstrumentProcess.h"
#include "bench/LibmodbusReplay.h"
#include "bench/Runs.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "registertools/DumpDriver.h"
#include "registertools/DumpLoadCommands.h"
#include "registertools/FrmDumpLoad.h"
#include "windows/Windows.h"
#include "support/InstrumentSim.h"

namespace {

constexpr int32_t kUnit = kUnitVS31Quellmont;
constexpr double kSecondsPerByte = 11.0 / 9600.0;
constexpr double kFrameEndCharacters = 3.5;

// Opens the port on the device and connects to slave 1 as the connection
// window does: the unit's identity (type, version, labels) is the program's own.
bool Connect(int16_t port, const QString& device) {
  qputenv(QStringLiteral("VARNEL_COM%1").arg(port).toLatin1(), device.toLocal8Bit());
  CCommsManager& comms = gCommsManager();
  comms.ClosePort();
  if (!comms.OpenPort(port)) return false;
  gConnectedUnit().ClearResponders();
  gConnectedUnit().AddResponder(QStringLiteral("1"));
  ConnectToSelectedSlave();
  return gConnectedUnit().Identified() && gConnectedUnit().UnitType() == kUnit;
}

// The dump window's Dump button with full output in tab-separated cells.
bool Dump(const QString& file) {
  QFile::remove(file);  // no question about overwriting
  FrmDumpLoad& window = Window<FrmDumpLoad>();
  window.BtnFullOutput->setChecked(true);
  window.TxtFilename->setText(file);
  gModbusErrorCount = 0;
  window.BtnDump_Click();
  return gModbusErrorCount == 0 && QFile::exists(file);
}

// The bytes on the line, both ways, of the dump's transactions, counted
// against an in-process instrument that answers at once.
bool CountWireBytes(const QString& file, double& bytes, std::vector<QByteArray>& requests) {
  InstrumentSim sim;
  sim.AddSlave(1);
  InstrumentSim::Identity identity;
  identity.unitType = kUnit;
  sim.SetIdentity(1, identity);
  if (!sim.Start() || !Connect(7, sim.PortPath())) return false;
  sim.ClearRequests();
  if (!Dump(file)) return false;
  gCommsManager().ClosePort();
  InstrumentSim replies;  // the same instrument, asked again for the replies alone
  replies.AddSlave(1);
  replies.SetIdentity(1, identity);
  bytes = 0;
  requests = sim.Requests();
  for (const QByteArray& request : requests) {
    bytes += request.size();
    for (const InstrumentSim::Chunk& chunk : replies.Respond(request)) bytes += chunk.bytes.size();
  }
  return true;
}

void BM_FullDump_Paced9600(benchmark::State& state) {
  QTemporaryDir out;
  const QString file = QDir(out.path()).filePath("dump.txt");
  double bytes = 0;
  std::vector<QByteArray> requests;
  if (!CountWireBytes(file, bytes, requests)) return state.SkipWithError("counting dump did not run");
  const int frames = static_cast<int>(requests.size());
  const QStringList args{"--slave", "1", "--unit", QString::number(kUnit), "--version", "V1.08", "--paced"};
  InstrumentProcess instrument(args);
  InstrumentProcess other(args);  // the same unit on a line of its own for libmodbus
  if (!instrument.Ready() || !other.Ready()) return state.SkipWithError("no simulated instrument");
  if (!Connect(8, instrument.Path())) return state.SkipWithError("no answer");
  for (auto _ : state) {
    const double wall = WallSeconds();
    const double cpu = ProcessCpuSeconds();
    if (!Dump(file)) return state.SkipWithError("a read failed");
    const double dump = WallSeconds() - wall;
    state.counters["dump_s"] = dump;
    state.counters["cpu_s"] = ProcessCpuSeconds() - cpu;
    const double framesOnly = bytes * kSecondsPerByte;
    const double wire = framesOnly + frames * 2 * kFrameEndCharacters * kSecondsPerByte;
    const double libmodbus = LibmodbusReplaySeconds(other.Path(), requests);
    if (libmodbus < 0) return state.SkipWithError("libmodbus could not send the same requests");
    state.counters["libmodbus_s"] = libmodbus;
    state.counters["ratio_to_libmodbus"] = dump / libmodbus;
    state.counters["wire_s"] = wire;
    state.counters["frames_only_s"] = framesOnly;
    state.counters["ratio"] = dump / wire;
    state.counters["frames"] = frames;
  }
  gCommsManager().ClosePort();
  Windows::DestroyAll();
}

}  // namespace

BENCHMARK(BM_FullDump_Paced9600)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(5)->Apply(MedianAndRange);

int main(int argc, char** argv) {
  QTemporaryDir config;  // registry and settings of the run, not the user's
  qputenv("VARNEL_WINDIR", config.path().toLocal8Bit());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  gPortOpen = false;
  gErrorLogPath = QDir(config.path()).filePath("Varnel_ERROR.LOG");
  gDatabase().Init();
  if (!gDatabase().ImportDatabase(VARNEL_SOURCE_DIR "/data/database.vdb")) return 1;
  gCommsManager().Init();
  gTextManager().Init();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
