// Arbitrary bytes as the register dump that the health check's report is
// put in front of: the first byte picks the unit type and which samples were
// read, the rest is the dump. Reading it back must never read or write
// outside its buffers; a dump past the readers' bound is left as it was, and
// any other comes back line for line after the report (its first line
// without its "Date:" tail, which the report's first line took).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <map>

#include "base/Globals.h"
#include "device/ConnectedUnit.h"
#include "fuzz/FuzzSupport.h"
#include "live/HealthCheckReport.h"
#include "registertools/TextLineFile.h"

namespace {
class Captions : public HealthCheck::View {
 public:
  void SetCaption(HealthCheck::Label label, const QString& text) override { captions_[label] = text; }
  QString Caption(HealthCheck::Label label) const override {
    const auto it = captions_.find(label);
    return it == captions_.end() ? QString() : it->second;
  }
  void SetStatus(const QString&) override {}
  void SetOkCaption(const QString&) override {}

 private:
  std::map<HealthCheck::Label, QString> captions_;
};

QStringList Lines(TextLineFile& file) {
  QStringList lines;
  while (!file.AtEnd()) lines << file.ReadLine();
  return lines;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString path = [] {
    QuietDialogs();
    gErrorLogPath.clear();
    return WorkFolder("report") + QStringLiteral("/unit.txt");
  }();
  if (size < 1) return 0;
  const uint8_t control = data[0];
  gConnectedUnit().SetUnitType(static_cast<int32_t>(control % 8) - 1);
  HealthCheck::Series series;
  for (int i = 0; i < HealthCheck::kSamples; ++i) {
    const auto at = static_cast<size_t>(i);
    if (control & 0x08) continue;  // no sample read
    series.a[at] = 1234.5678 + i;
    series.b[at] = (control & 0x10) ? QVariant(static_cast<float>(-0.0005 * i)) : QVariant(2345.6789 - i);
    series.t[at] = 20.0 + 0.01 * i;
  }
  Captions view;
  view.SetCaption(HealthCheck::Label::TempUnits, QStringLiteral("°C"));
  view.SetCaption(HealthCheck::Label::Pickup, QStringLiteral("12.5"));
  PutFile(path, data + 1, size - 1);

  const QByteArray dump(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const bool written = PrependHealthCheckReport(path, view, series);
  if (dump.size() > TextLineFile::kLargestFile) {
    QFile file(path);
    if (written || !file.open(QIODevice::ReadOnly) || file.readAll() != dump) __builtin_trap();
    return 0;
  }
  if (!written) __builtin_trap();

  TextLineFile original;
  original.SetText(dump);
  QStringList expected = Lines(original);
  if (expected.isEmpty()) expected << QString();
  const QStringList report = HealthCheckReport(view, series, expected.first());
  if (const qsizetype at = expected.first().indexOf(QStringLiteral("Date:")); at >= 0) expected.first().truncate(at);
  TextLineFile result;
  if (result.Open(path) != TextLineFile::OpenResult::Opened) __builtin_trap();
  if (Lines(result) != report + expected) __builtin_trap();
  return 0;
}
