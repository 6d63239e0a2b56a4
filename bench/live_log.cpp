// The processor time and memory of live logging once a second, in
// simulation (every value from the register database's simulated values)
// with four quantities logged to a text file and a workbook:
//   HourOnFakeClock/0 (text file) and /1 (text file and workbook): 3600
//     passes on a test clock, so the whole hour's work runs at once;
//     cpu_percent_of_one_core is its processor time over the hour, and
//     heap_bytes_per_record the live heap's growth per record over the second
//     half hour: none for the file, the workbook's own cells (a row of five,
//     one of them text) for the workbook.
//   RealSeconds: the display as the program runs it, on the system clock,
//     for VARNEL_BENCH_SECONDS (default 60) seconds: the wait for each next
//     second sleeps in the event loop.
// Both log every second and report records_per_interval: the text records
// over the intervals that passed (1 when no interval goes without its record).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <new>

#include "base/Globals.h"
#include "bench/BenchClocks.h"
#include "bench/Runs.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "live/LiveDisplay.h"
#include "live/LiveLog.h"
#include "support/FakeClock.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"

namespace {

std::atomic<long long> gHeapBytes{0};
constexpr int kHeaderLines = 8;

// Text records written: the file's lines past its header.
int32_t Records(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  return static_cast<int32_t>(f.readAll().count("\r\n")) - kHeaderLines;
}

// A display in simulation logging slots 0 to 3 to a file and a workbook.
class SimulatedLog {
 public:
  explicit SimulatedLog(bool workbook = true) {
    gDatabase().Init();
    gDatabase().ImportDatabase(VARNEL_SOURCE_DIR "/data/database.vdb");
    gCommsManager().Init();
    SetUnitType(5);
    gSoftwareVersion = 108;
    gSimulationMode = true;
    gDatabase().SetSimulationMode(true);
    settings.logToFile = true;
    settings.logToExcel = workbook;
    settings.filename = dir.filePath("live.txt");
    settings.secs = "1";
    live.hooks.LogSettings = [this] { return settings; };
    live.form.slave[0] = "1";
    const std::pair<const char*, int16_t> chosen[] = {
        {"Line density", 257}, {"Ref. density", 258}, {"Temperature", 259}, {"Status", 256}};
    for (int s = 0; s < 4; ++s) {
      live.form.quantity[s] = chosen[s].first;
      gLiveRegister[s] = chosen[s].second;
      gLiveUnitsRegister[s] = -1;
    }
  }
  ~SimulatedLog() { CloseLiveLog(); }

  ScriptedDialogs dialogs;
  RecordingShell shell;
  QTemporaryDir dir;
  LiveLogSettings settings;
  LiveDisplay live;
};

void HourOnFakeClock(benchmark::State& state) {
  constexpr int kPasses = 3600;
  for (auto _ : state) {
    FakeClock clock(QDateTime(QDate(2026, 1, 1), QTime(8, 0)), 0);
    SimulatedLog log(state.range(0) != 0);
    log.live.Start();
    if (!gDataLoggingLiveActive) return state.SkipWithError("the display did not start");
    const double cpu = ProcessCpuSeconds();
    long long heapHalf = 0;
    int32_t recordsHalf = 0;
    for (int i = 0; i < kPasses; ++i) {
      log.live.RunPass();
      if (i == kPasses / 2) {
        heapHalf = gHeapBytes;
        recordsHalf = Records(log.settings.filename);
      }
    }
    const double used = ProcessCpuSeconds() - cpu;
    const long long heapEnd = gHeapBytes;
    const int32_t total = Records(log.settings.filename);
    const int32_t records = total - recordsHalf;
    state.counters["records"] = total;
    state.counters["records_per_interval"] = static_cast<double>(total) / kPasses;
    state.counters["cpu_percent_of_one_core"] = 100.0 * used / kPasses;
    state.counters["heap_bytes_per_record"] = records > 0 ? static_cast<double>(heapEnd - heapHalf) / records : 0.0;
    log.live.Stop();
  }
}

void RealSeconds(benchmark::State& state) {
  const QByteArray env = qgetenv("VARNEL_BENCH_SECONDS");
  const int seconds = env.isEmpty() ? 60 : env.toInt();
  for (auto _ : state) {
    SimulatedLog log;
    log.live.Start();
    if (!gDataLoggingLiveActive) return state.SkipWithError("the display did not start");
    const double cpu = ProcessCpuSeconds();
    const qint64 start = Clock::MonotonicMs();
    while (Clock::MonotonicMs() - start < seconds * 1000LL) log.live.RunPass();
    const double wall = (Clock::MonotonicMs() - start) / 1000.0;
    const int32_t records = Records(log.settings.filename);
    state.counters["records"] = records;
    state.counters["records_per_interval"] = wall > 0 ? records / wall : 0.0;
    state.counters["cpu_percent_of_one_core"] = 100.0 * (ProcessCpuSeconds() - cpu) / wall;
    log.live.Stop();
  }
}

}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  gHeapBytes += static_cast<long long>(malloc_usable_size(p));
  return p;
}
void operator delete(void* p) noexcept {
  if (p) gHeapBytes -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

BENCHMARK(HourOnFakeClock)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->Apply(MedianAndRange);
BENCHMARK(RealSeconds)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->Apply(MedianAndRange);

int main(int argc, char** argv) {
  QTemporaryDir config;  // settings of the run, not the user's
  qputenv("VARNEL_WINDIR", config.path().toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
