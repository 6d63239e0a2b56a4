// Single-register reads from the simulated instrument, our comms manager
// (through the serial-port control) against a libmodbus client in the same
// run, same requests (16-bit-word device, quantity 2). The instrument runs
// in a process of its own, so the processor time counted is the client's
// alone (all of its threads). Two lines:
//   Pty:   a pseudo-terminal that delivers at once;
//   Paced: the instrument answering at the pace of a real 9600-baud line.
// Counters: us_per_read (wall), cpu_us_per_read (process-wide),
// switches_per_read (the times a thread of the client gave up the processor
// to wait: each a sleep and a wake-up) and, for ours, allocs_per_read. The
// clients' runs are interleaved, each reported as median and range. Then the
// CPU cost of waiting on a silent device.
#include <benchmark/benchmark.h>
#include <modbus/modbus.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/Globals.h"
#include "bench/BenchClocks.h"
#include "bench/InstrumentProcess.h"
#include "bench/Runs.h"
#include "device/CCommsManager.h"
#include "support/InstrumentSim.h"

namespace {
std::atomic<long> gAllocations{0};

// The instrument on a pseudo-terminal, at once or paced.
QStringList InstrumentArgs(bool paced) {
  QStringList args{"--slave", "1", "--16bit", "--set", "10=12345"};
  if (paced) args << "--paced";
  return args;
}

// Voluntary context switches of the whole process so far.
long Switches() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw;
}

void Report(benchmark::State& state, int reads, double wallSeconds, double cpuSeconds, long switches,
            long allocations) {
  state.counters["us_per_read"] = 1e6 * wallSeconds / reads;
  state.counters["switches_per_read"] = static_cast<double>(switches) / reads;
  state.counters["cpu_us_per_read"] = 1e6 * cpuSeconds / reads;
  if (allocations >= 0) state.counters["allocs_per_read"] = static_cast<double>(allocations) / reads;
}

void Ours(benchmark::State& state, bool paced, int reads) {
  InstrumentProcess sim(InstrumentArgs(paced));
  if (!sim.Ready()) return state.SkipWithError("no simulated instrument");
  qputenv("VARNEL_COM5", sim.Path().toLocal8Bit());
  CCommsManager comms;
  comms.Init();
  if (!comms.OpenPort(5)) return state.SkipWithError("port did not open");
  comms.SetDeviceSlaveAddress(1);
  if (!comms.EstablishDeviceByteOrderAndRegSize()) return state.SkipWithError("no answer");
  CCommsManager::ValueArray value{0};
  for (auto _ : state) {
    const double wall = WallSeconds();
    const double cpu = ProcessCpuSeconds();
    const long allocations = gAllocations;
    const long switches = Switches();
    for (int i = 0; i < reads; ++i) {
      if (!comms.ReadRegisters(1, 10, 1, value, true) || value[0].toInt() != 12345)
        return state.SkipWithError("read failed");
    }
    Report(state, reads, WallSeconds() - wall, ProcessCpuSeconds() - cpu, Switches() - switches,
           gAllocations - allocations);
    // The control's receive notice, as the program's event loop takes it.
    QCoreApplication::processEvents();
  }
  comms.ClosePort();
}

void Libmodbus(benchmark::State& state, bool paced, int reads) {
  InstrumentProcess sim(InstrumentArgs(paced));
  if (!sim.Ready()) return state.SkipWithError("no simulated instrument");
  modbus_t* ctx = modbus_new_rtu(sim.Path().toLocal8Bit().constData(), 9600, 'N', 8, 2);
  if (!ctx || modbus_connect(ctx) != 0) return state.SkipWithError("libmodbus could not open the port");
  modbus_set_slave(ctx, 1);
  modbus_set_response_timeout(ctx, 1, 0);
  uint16_t words[2];
  for (auto _ : state) {
    const double wall = WallSeconds();
    const double cpu = ProcessCpuSeconds();
    const long switches = Switches();
    for (int i = 0; i < reads; ++i) {
      if (modbus_read_registers(ctx, 10, 2, words) != 2 || words[1] != 12345) {
        state.SkipWithError("read failed");
        break;
      }
    }
    Report(state, reads, WallSeconds() - wall, ProcessCpuSeconds() - cpu, Switches() - switches, -1);
  }
  modbus_close(ctx);
  modbus_free(ctx);
}

constexpr int kPtyReads = 1000;
constexpr int kPacedReads = 100;
}  // namespace

void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

static void BM_Read_Ours_Pty(benchmark::State& s) { Ours(s, false, kPtyReads); }
static void BM_Read_Libmodbus_Pty(benchmark::State& s) { Libmodbus(s, false, kPtyReads); }
static void BM_Read_Ours_Paced9600(benchmark::State& s) { Ours(s, true, kPacedReads); }
static void BM_Read_Libmodbus_Paced9600(benchmark::State& s) { Libmodbus(s, true, kPacedReads); }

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
  state.counters["cpu_percent_of_one_core"] = benchmark::Counter(100.0 * cpu, benchmark::Counter::kAvgIterations);
  comms.ClosePort();
}

BENCHMARK(BM_Read_Ours_Pty)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(9)->Apply(MedianAndRange);
BENCHMARK(BM_Read_Libmodbus_Pty)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(9)->Apply(MedianAndRange);
BENCHMARK(BM_Read_Ours_Paced9600)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->Apply(MedianAndRange);
BENCHMARK(BM_Read_Libmodbus_Paced9600)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->Apply(MedianAndRange);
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
