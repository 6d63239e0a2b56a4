// A full register dump (configuration summary and the 512 registers) of a
// viscometer served by the simulated instrument, every unit lacking the
// registers its type lacks by the database (instrument-sim --gaps), at the
// pace of a real 9600-baud line (instrument-sim --paced, a process of its
// own), made as the user makes it: connected through the connection
// sequence, then the dump window's Dump button with full output (its
// identity labels, its progress).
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
//
// BM_FullDump_Paced9600_Slow ("dump of a unit whose every reply is 1.2 s
// late"): the same dump of a unit with distinct values in its registers,
// every reply 1.2 s late from before Connect (instrument-sim --paced --slow
// 1.2), with the main window up, the dump begun as the main window's check
// of the unit's status has just given up waiting (its reply owed). One run:
//   dump_s       the dump's wall time
//   connect_s    Connect's
//   per_read_s   dump_s over the transactions of the dump on a clean line
//   named        registers the dump names as not read (goal: 0)
//   faults       lines that are not the unit's (a dump of it on a clean line),
//                other than those named as not read (must be 0)
//
// BM_FullDump_Paced9600_Fault ("dump with one fault"): the clean paced dump
// of a unit of the given type with distinct values, then the same dump with
// one fault on the first request that reads the fault register (the first
// from 140 on that the type has): fault 0 the request lost on the line
// (instrument-sim's lose), 1 its reply damaged (damage), 2 its reply 12 s
// late while the unit answers the others (late 12). Each run on a fresh
// instrument and Connect:
//   dump_s       the dump's wall time
//   clean_s      the dump with nothing wrong, just before
//   extra_s      dump_s - clean_s: what the fault cost (goal: 2.5 s at most)
//   named, faults  as above (the retry reads it: goal 0 named)
// BM_FullDump_Paced9600_LostRequestEveryType: fault 0 for each unit type,
// three runs each.
//
// BM_FullDump_Paced9600_MutedRegister ("dump with a register that never
// answers"): the clean paced dump, then the same dump with every request that
// reads the register left unanswered (instrument-sim's mute), or answered
// from another address (mute REG other), on a fresh instrument each run:
//   dump_s, clean_s, extra_s  as above
//   others_named  registers named as not read besides it (goal: 0)
//   faults        as above (must be 0)
//
// BM_FullDump_Paced9600_Gateway ("dump behind a 20-200 ms gateway"): the
// same dump of the unit with distinct values behind a network gateway of 20
// to 200 ms each way (instrument-sim --gateway 20-200, seed 1), nothing
// lost. Three runs:
//   dump_s, per_read_s, named, faults  as above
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
#include "app/BackgroundChecks.h"
#include "app/FrmVNLmain.h"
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
#include "registertools/DumpJudge.h"
#include "support/InstrumentSim.h"
#include "support/ScriptedDialogs.h"
#include "support/UnitMaps.h"

namespace {

constexpr int32_t kViscometer = kUnitVS31Quellmont;
const QString kVersion = QStringLiteral("V1.08");
constexpr double kSecondsPerByte = 11.0 / 9600.0;
constexpr double kFrameEndCharacters = 3.5;

// Opens the port on the device and connects to slave 1 as the connection
// window does: the unit's identity (type, version, labels) is the program's own.
bool Connect(int16_t port, const QString& device, int32_t unitType = kViscometer) {
  qputenv(QStringLiteral("VARNEL_COM%1").arg(port).toLatin1(), device.toLocal8Bit());
  CCommsManager& comms = gCommsManager();
  comms.ClosePort();
  if (!comms.OpenPort(port)) return false;
  gConnectedUnit().ClearResponders();
  gConnectedUnit().AddResponder(QStringLiteral("1"));
  ConnectToSelectedSlave();
  return gConnectedUnit().Identified() && gConnectedUnit().UnitType() == unitType;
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

// Slave 1, a unit of the type with its type's gaps, as instrument-sim --gaps serves it.
void ServeUnit(InstrumentSim& sim, int32_t unitType) {
  sim.AddSlave(1);
  const InstrumentSim::Identity identity{.unitType = unitType, .softwareVersion = kVersion};
  GiveTypeGaps(sim, 1, identity);
  sim.SetIdentity(1, identity);
}

// The bytes on the line, both ways, of the dump's transactions, counted
// against an in-process instrument that answers at once.
bool CountWireBytes(const QString& file, double& bytes, std::vector<QByteArray>& requests) {
  InstrumentSim sim;
  ServeUnit(sim, kViscometer);
  if (!sim.Start() || !Connect(7, sim.PortPath())) return false;
  sim.ClearRequests();
  if (!Dump(file)) return false;
  gCommsManager().ClosePort();
  InstrumentSim replies;  // the same instrument, asked again for the replies alone
  ServeUnit(replies, kViscometer);
  bytes = 0;
  requests = sim.Requests();
  for (const QByteArray& request : requests) {
    bytes += request.size();
    for (const InstrumentSim::Chunk& chunk : replies.Respond(request)) bytes += chunk.bytes.size();
  }
  return true;
}

QStringList UnitArgs(int32_t unitType) {
  return {"--slave", "1", "--unit", QString::number(unitType), "--version", kVersion, "--gaps"};
}

void BM_FullDump_Paced9600(benchmark::State& state) {
  QTemporaryDir out;
  const QString file = QDir(out.path()).filePath("dump.txt");
  double bytes = 0;
  std::vector<QByteArray> requests;
  if (!CountWireBytes(file, bytes, requests)) return state.SkipWithError("counting dump did not run");
  const int frames = static_cast<int>(requests.size());
  const QStringList args = UnitArgs(kViscometer) << "--paced";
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

// The dump file's lines, without their line ends.
QList<QByteArray> DumpLines(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QList<QByteArray> lines = f.readAll().split('\n');
  for (QByteArray& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  return lines;
}

QStringList DistinctUnit(int32_t unitType = kViscometer) { return UnitArgs(unitType) << "--distinct"; }

// The dump of the unit with distinct values on a clean, unpaced line.
QList<QByteArray> CleanDistinctDump(const QString& file, int32_t unitType = kViscometer) {
  InstrumentProcess clean(DistinctUnit(unitType));
  if (!clean.Ready() || !Connect(6, clean.Path(), unitType) || !Dump(file)) return {};
  gCommsManager().ClosePort();
  return DumpLines(file);
}

// The dump in `file` judged against the reference: registers named as not
// read (`spared`, when given, not counted: the fault's own, as others_named),
// and lines other than the unit's besides them.
void JudgeCounters(benchmark::State& state, const QString& file, const QList<QByteArray>& reference,
                   int spared = -1) {
  QList<QByteArray> lines = DumpLines(file);
  // The heading names the day of each dump, which may have turned since the reference.
  if (!lines.isEmpty() && !reference.isEmpty() && lines[0].contains("Date: ")) lines[0] = reference[0];
  const DumpVerdict verdict = JudgeDump(reference, lines);
  QSet<int> named = verdict.rawUnread + verdict.summaryUnread;
  if (spared >= 0) named.remove(spared);
  state.counters[spared >= 0 ? "others_named" : "named"] = static_cast<double>(named.size());
  state.counters["faults"] = static_cast<double>(verdict.faults.size());
}

void BM_FullDump_Paced9600_Slow(benchmark::State& state) {
  QTemporaryDir out;
  const QString file = QDir(out.path()).filePath("dump.txt");
  double bytes = 0;
  std::vector<QByteArray> requests;
  if (!CountWireBytes(file, bytes, requests)) return state.SkipWithError("counting dump did not run");
  const QList<QByteArray> reference = CleanDistinctDump(file);
  if (reference.isEmpty()) return state.SkipWithError("no clean dump");
  InstrumentProcess instrument(DistinctUnit() << "--paced" << "--slow" << "1.2");
  if (!instrument.Ready()) return state.SkipWithError("no simulated instrument");
  Window<FrmVNLmain>();  // its once-a-second check of the unit's status
  for (auto _ : state) {
    const double start = WallSeconds();
    if (!Connect(8, instrument.Path())) return state.SkipWithError("no answer");
    const double connected = WallSeconds();
    {
      // The main window's check has just run: its one attempt timed out and its reply is owed.
      const CCommsManager::Background check(gCommsManager());
      CheckForkStartupWarning();
    }
    const double checked = WallSeconds();
    const double cpu = ProcessCpuSeconds();
    Dump(file);
    const double dump = WallSeconds() - checked;
    state.counters["dump_s"] = dump;
    state.counters["connect_s"] = connected - start;
    state.counters["cpu_s"] = ProcessCpuSeconds() - cpu;
    state.counters["per_read_s"] = dump / static_cast<double>(requests.size());
    JudgeCounters(state, file, reference);
  }
  gCommsManager().ClosePort();
  Windows::DestroyAll();
}

enum class Fault { Lost, Damaged, Late12s };

// The instrument's command that strikes the first request that reads `reg`.
QByteArray FaultCommand(Fault fault, int reg) {
  const QByteArray r = QByteArray::number(reg);
  switch (fault) {
    case Fault::Lost: return "lose " + r;
    case Fault::Damaged: return "damage " + r;
    case Fault::Late12s: return "late 12 " + r;
  }
  return {};
}

// The first register from 140 on that the type has.
int FaultRegister(int32_t unitType) {
  const std::vector<bool> has = DatabaseMapOf(unitType, SoftwareVersionFromText(kVersion)).registers;
  int reg = 140;
  while (reg + 1 < static_cast<int>(has.size()) && !has[static_cast<size_t>(reg)]) ++reg;
  return reg;
}

// The clean paced dump, then the same dump after the instrument's `command`.
void FaultDump(benchmark::State& state, int32_t unitType, const QByteArray& command, int spared = -1) {
  QTemporaryDir out;
  const QString file = QDir(out.path()).filePath("dump.txt");
  const QList<QByteArray> reference = CleanDistinctDump(file, unitType);
  if (reference.isEmpty()) return state.SkipWithError("no clean dump");
  for (auto _ : state) {
    // A fresh unit and Connect each run: nothing left over from the run before.
    InstrumentProcess instrument(DistinctUnit(unitType) << "--paced");
    if (!instrument.Ready() || !Connect(8, instrument.Path(), unitType)) return state.SkipWithError("no answer");
    // The same dump with nothing wrong first, for what the fault costs.
    const double cleanStart = WallSeconds();
    if (!Dump(file)) return state.SkipWithError("a read failed on the clean line");
    const double clean = WallSeconds() - cleanStart;
    if (!instrument.Command(command)) return state.SkipWithError("the instrument took no command");
    const double start = WallSeconds();
    Dump(file);
    const double dump = WallSeconds() - start;
    state.counters["dump_s"] = dump;
    state.counters["clean_s"] = clean;
    state.counters["extra_s"] = dump - clean;
    JudgeCounters(state, file, reference, spared);
    gCommsManager().ClosePort();
  }
}

void BM_FullDump_Paced9600_Fault(benchmark::State& state) {
  const auto unitType = static_cast<int32_t>(state.range(0));
  FaultDump(state, unitType, FaultCommand(static_cast<Fault>(state.range(1)), FaultRegister(unitType)));
}

void BM_FullDump_Paced9600_LostRequestEveryType(benchmark::State& state) {
  const auto unitType = static_cast<int32_t>(state.range(0));
  FaultDump(state, unitType, FaultCommand(Fault::Lost, FaultRegister(unitType)));
}

void BM_FullDump_Paced9600_MutedRegister(benchmark::State& state) {
  const auto reg = static_cast<int>(state.range(1));
  FaultDump(state, static_cast<int32_t>(state.range(0)),
            "mute " + QByteArray::number(reg) + (state.range(2) != 0 ? " other" : ""), reg);
}

void BM_FullDump_Paced9600_Gateway(benchmark::State& state) {
  QTemporaryDir out;
  const QString file = QDir(out.path()).filePath("dump.txt");
  double bytes = 0;
  std::vector<QByteArray> requests;
  if (!CountWireBytes(file, bytes, requests)) return state.SkipWithError("counting dump did not run");
  const QList<QByteArray> reference = CleanDistinctDump(file);
  if (reference.isEmpty()) return state.SkipWithError("no clean dump");
  InstrumentProcess instrument(DistinctUnit() << "--paced" << "--gateway" << "20-200");
  if (!instrument.Ready() || !Connect(8, instrument.Path())) return state.SkipWithError("no answer");
  for (auto _ : state) {
    const double start = WallSeconds();
    Dump(file);
    const double dump = WallSeconds() - start;
    state.counters["dump_s"] = dump;
    state.counters["per_read_s"] = dump / static_cast<double>(requests.size());
    JudgeCounters(state, file, reference);
  }
  gCommsManager().ClosePort();
  Windows::DestroyAll();
}

}  // namespace

BENCHMARK(BM_FullDump_Paced9600)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(5)->Apply(MedianAndRange);
// Some 25 s a run: a standard densitometer's three faults, and the viscometer's lost request.
BENCHMARK(BM_FullDump_Paced9600_Fault)
    ->ArgNames({"unit", "fault"})
    ->Args({kUnitTR21Standard, static_cast<int>(Fault::Lost)})
    ->Args({kUnitTR21Standard, static_cast<int>(Fault::Damaged)})
    ->Args({kUnitTR21Standard, static_cast<int>(Fault::Late12s)})
    ->Args({kViscometer, static_cast<int>(Fault::Lost)})
    ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(5)->Apply(MedianAndRange);
BENCHMARK(BM_FullDump_Paced9600_LostRequestEveryType)
    ->ArgNames({"unit"})
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (const int32_t type : kEveryUnitType) b->Arg(type);
    })
    ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(3)->Apply(MedianAndRange);
BENCHMARK(BM_FullDump_Paced9600_MutedRegister)
    ->ArgNames({"unit", "reg", "other"})
    ->Args({kUnitTR21Standard, 9, 0})
    ->Args({kUnitTR21Standard, 9, 1})
    ->Args({kUnitTR21Standard, 263, 0})
    ->Args({kUnitTR21Standard, 265, 0})
    ->Args({kUnitTR21Standard, 264, 0})
    ->Args({kViscometer, 140, 0})
    ->Args({kViscometer, 141, 0})
    ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
// Some 65 s a run.
BENCHMARK(BM_FullDump_Paced9600_Gateway)
    ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(3)->Apply(MedianAndRange);
// Some 6 minutes; left out with --benchmark_filter=-Slow, chosen with =Slow.
BENCHMARK(BM_FullDump_Paced9600_Slow)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);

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
  // A box (registers not read) gets its default answer: the run goes on and its counters tell.
  ScriptedDialogs dialogs;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
