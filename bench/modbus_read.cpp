// 1,000 single-register reads from the simulated instrument on a
// pseudo-terminal with no added latency: our comms manager (through the
// serial-port control) against a libmodbus client, same simulator, same
// request bytes (16-bit-word device, quantity 2). Then the CPU cost of waiting
// on a silent device for one attempt.
#include <benchmark/benchmark.h>
#include <modbus/modbus.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <ctime>
#include <vector>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "support/InstrumentSim.h"

namespace {
constexpr int kReads = 1000;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
}  // namespace

static void BM_OurCommsManager_1000Reads(benchmark::State& state) {
  InstrumentSim sim;
  sim.AddSlave(1, false, false);
  sim.SetRegister(1, 10, 12345);
  if (!sim.Start()) return state.SkipWithError("no pseudo-terminal");
  qputenv("VARNEL_COM5", sim.PortPath().toLocal8Bit());
  CCommsManager comms;
  comms.Init();
  if (!comms.OpenPort(5)) return state.SkipWithError("port did not open");
  CCommsManager::ValueArray value{0};
  for (auto _ : state) {
    for (int i = 0; i < kReads; ++i) {
      if (!comms.ReadRegisters(1, 10, 1, value, true) || value[0] != QVariant(12345))
        return state.SkipWithError("read failed");
      // The control's receive notices, as the program's event loop takes them.
      if (i % 100 == 99) QCoreApplication::processEvents();
    }
  }
  state.counters["us_per_read"] =
      benchmark::Counter(kReads, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  comms.ClosePort();
}

static void BM_Libmodbus_1000Reads(benchmark::State& state) {
  InstrumentSim sim;
  sim.AddSlave(1, false, false);
  sim.SetRegister(1, 10, 12345);
  if (!sim.Start()) return state.SkipWithError("no pseudo-terminal");
  modbus_t* ctx = modbus_new_rtu(sim.PortPath().toLocal8Bit().constData(), 9600, 'N', 8, 2);
  if (!ctx || modbus_connect(ctx) != 0) return state.SkipWithError("libmodbus could not open the port");
  modbus_set_slave(ctx, 1);
  modbus_set_response_timeout(ctx, 1, 0);
  uint16_t words[2];
  for (auto _ : state) {
    for (int i = 0; i < kReads; ++i) {
      if (modbus_read_registers(ctx, 10, 2, words) != 2 || words[1] != 12345) {
        state.SkipWithError("read failed");
        break;
      }
    }
  }
  state.counters["us_per_read"] =
      benchmark::Counter(kReads, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  modbus_close(ctx);
  modbus_free(ctx);
}

// One attempt at a silent device: about a second of waiting, almost no CPU.
static void BM_SilentAttemptCpu(benchmark::State& state) {
  InstrumentSim sim;
  sim.AddSlave(1);
  if (!sim.Start()) return state.SkipWithError("no pseudo-terminal");
  qputenv("VARNEL_COM6", sim.PortPath().toLocal8Bit());
  CCommsManager comms;
  comms.Init();
  if (!comms.OpenPort(6)) return state.SkipWithError("port did not open");
  std::array<uint8_t, 8> request{1, 3, 0, 0, 0, 1, 0x84, 0x0A};
  double cpu = 0;
  for (auto _ : state) {
    sim.QueueFault({InstrumentSim::FaultKind::Silence});
    const double before = ProcessCpuSeconds();
    benchmark::DoNotOptimize(comms.ModbusSendMessage(request, 8));
    cpu += ProcessCpuSeconds() - before;
  }
  state.counters["cpu_percent_of_one_core"] =
      benchmark::Counter(100.0 * cpu, benchmark::Counter::kAvgIterations);
  comms.ClosePort();
}

BENCHMARK(BM_OurCommsManager_1000Reads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_Libmodbus_1000Reads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_SilentAttemptCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv) {
  QTemporaryDir config;  // registry and settings of the run, not the user's
  qputenv("VARNEL_WINDIR", config.path().toLocal8Bit());
  QCoreApplication app(argc, argv);
  gPortOpen = false;
  // The two clients take turns, so a busy machine slows both alike.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
