// Time to read the shipped register database into a fresh map, as start-up does.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "bench/Runs.h"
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
BENCHMARK(BM_LoadShippedDatabase)->Unit(benchmark::kMillisecond)->Repetitions(5)->Apply(MedianAndRange);

// One register whose availability is a long expression: operands in
// parentheses joined by OR, n words in all. Start-up time must grow with n,
// not with its square (reported as the fitted complexity).
static void BM_LongAvailabilityExpression(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  QString expression = QStringLiteral("A");
  for (int i = 1; i < n; ++i) expression += (i % 2) ? QStringLiteral(" OR (A AND B)") : QStringLiteral(" OR B");
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("database.vdb"));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(("DEFINITION A = 1\r\nDEFINITION B = 2\r\nDEFINITION R = 40\r\nLOCATION R, \"x\", " + expression +
              ", 1, 1, 255, 0, 0, 0, 0, 0\r\n")
                 .toLatin1());
  file.close();
  for (auto _ : state) {
    CDatabase db;
    db.Init();
    benchmark::DoNotOptimize(db.ImportDatabase(path));
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_LongAvailabilityExpression)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
