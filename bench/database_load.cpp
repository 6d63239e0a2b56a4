// Time to read the shipped register database into a fresh map, as start-up does.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>

#include "device/CDatabase.h"

static void BM_LoadShippedDatabase(benchmark::State& state) {
  const QString path = QStringLiteral(VARNEL_PROGRAM_DIR "/database.vdb");
  for (auto _ : state) {
    auto db = std::make_unique<CDatabase>();
    db->Init();
    const bool ok = db->ImportDatabase(path);
    if (!ok) state.SkipWithError("database.vdb did not load");
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_LoadShippedDatabase)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
