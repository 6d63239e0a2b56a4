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
//   DayOnSimulatedInstruments/1: the display on three simulated instruments
//     (addresses 1 to 3, four quantities each, the first one's outputs on the
//     gauges) on an in-process line, logging every second to a text file and
//     a workbook for VARNEL_BENCH_HOURS (default 24) hours on a test clock;
//     /0 the same with the workbook kept whole in memory until Stop.
//     At the end of every hour it prints the heap in use (malloc's count, so
//     the C allocations of the workbook writer too) and the resident set
//     size; the counters give the first and the last hour's and the heap's
//     growth per hour after the first.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

#include "base/Globals.h"
#include "bench/BenchClocks.h"
#include "bench/Runs.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "live/LiveDisplay.h"
#include "live/LiveLog.h"
#include "platform/SpreadsheetApp.h"
#include "support/FakeClock.h"
#include "support/InstrumentSim.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/SimSerialLink.h"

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
    gConnectedUnit().SetUnitType(5);
    gConnectedUnit().SetSoftwareVersion(108);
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

// The heap in use, C and C++ allocations alike, and the resident set size, in MB.
double HeapMb() { return static_cast<double>(mallinfo2().uordblks) / 1e6; }
double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0;
  long long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

void DayOnSimulatedInstruments(benchmark::State& state) {
  const QByteArray env = qgetenv("VARNEL_BENCH_HOURS");
  const int hours = env.isEmpty() ? 24 : env.toInt();
  const bool streamed = state.range(0) != 0;
  Spreadsheet::SetLauncher([streamed] {
    auto app = std::make_shared<SpreadsheetApp>();
    app->streamRows = streamed;
    return app;
  });
  for (auto _ : state) {
    FakeClock clock(QDateTime(QDate(2026, 1, 1), QTime(0, 0)), 0);
    InstrumentSim sim;
    SimSerialLink link(sim, clock);
    ScriptedDialogs dialogs;
    RecordingShell shell;
    QTemporaryDir dir;
    gDatabase().Init();
    gDatabase().ImportDatabase(VARNEL_SOURCE_DIR "/data/database.vdb");
    gDatabase().SetSimulationMode(false);
    gSimulationMode = false;
    gCommsManager().Init();
    gCommsManager().SetControlProvider([&link] { return &link; });
    gConnectedUnit().SetUnitType(5);
    gConnectedUnit().SetSoftwareVersion(108);
    for (uint8_t a = 1; a <= 3; ++a) sim.AddSlave(a);
    if (!gCommsManager().OpenPort(1)) return state.SkipWithError("the line did not open");
    gCommsManager().SetDeviceSlaveAddress(1);
    gCommsManager().EstablishDeviceByteOrderAndRegSize();
    std::vector<bool> valid(CDatabase::kRegisterCount, false);
    std::vector<uint8_t> types(CDatabase::kRegisterCount, 0);
    gDatabase().GetRegisterMapDetails(valid, types);
    gCommsManager().InitRegisterPool(CDatabase::kRegisterCount, valid, types);

    LiveDisplay live;
    LiveLogSettings settings;
    settings.logToFile = true;
    settings.logToExcel = true;
    settings.filename = dir.filePath("day.txt");
    settings.secs = "1";
    live.hooks.LogSettings = [&settings] { return settings; };
    live.hooks.Responders = [] { return QStringList{"1", "2", "3"}; };
    live.form.slave = {"1", "2", "3"};
    const std::pair<const char*, int16_t> chosen[] = {
        {"Line density", 257}, {"Ref. density", 258}, {"Temperature", 259}, {"Status", 256}};
    for (int s = 0; s < 12; ++s) {
      live.form.quantity[s] = chosen[s % 4].first;
      gLiveRegister[s] = chosen[s % 4].second;
      gLiveUnitsRegister[s] = -1;
    }
    live.Start();
    if (!gDataLoggingLiveActive) return state.SkipWithError("the display did not start");
    std::vector<double> heap;
    std::vector<double> resident;
    for (int h = 1; h <= hours; ++h) {
      for (int i = 0; i < 3600; ++i) {
        live.RunPass();
        sim.ClearRequests();
      }
      malloc_trim(0);
      heap.push_back(HeapMb());
      resident.push_back(ResidentMb());
      std::printf("%s hour %2d: heap %7.2f MB, resident %7.2f MB, %d records\n",
                  streamed ? "streamed" : "in memory", h, heap.back(), resident.back(), Records(settings.filename));
      std::fflush(stdout);
    }
    state.counters["records"] = Records(settings.filename);
    state.counters["heap_MB_first_hour"] = heap.front();
    state.counters["heap_MB_last_hour"] = heap.back();
    state.counters["rss_MB_first_hour"] = resident.front();
    state.counters["rss_MB_last_hour"] = resident.back();
    state.counters["heap_kB_per_hour"] = hours > 1 ? 1000.0 * (heap.back() - heap.front()) / (hours - 1) : 0.0;
    live.Stop();
    for (const QString& file : shell.opened) QFile::remove(file);
    CloseLiveLog();
    gCommsManager().ClosePort();
    gCommsManager().SetControlProvider(nullptr);
  }
  Spreadsheet::SetLauncher(nullptr);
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
BENCHMARK(DayOnSimulatedInstruments)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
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
