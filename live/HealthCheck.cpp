#include "live/HealthCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "base/Codes.h"
#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/Services.h"
#include "base/VbNumber.h"
#include "calibration/MeasureQ.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"
#include "live/FormatCodes.h"
#include "platform/Auxlib.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/EventLoopWait.h"
#include "windows/OperationStop.h"

namespace HealthCheck {

namespace {

constexpr int16_t kStatus = 256;
constexpr int16_t kTemperatureUnits = 5;
constexpr int16_t kTimePeriodA = 286;
constexpr int16_t kTimePeriodB = 287;
constexpr int16_t kTimePeriod = 261;
constexpr int16_t kTemperature = 259;
constexpr int16_t kPickup = 264;
constexpr int16_t kQ = 265;
constexpr int16_t kLineDensity = 257;
constexpr int16_t kK1 = 129;
constexpr int16_t kK2 = 130;
constexpr int16_t kK19 = 132;

constexpr uint32_t kInLock = 0x1;
constexpr float kSimulatedAirDensity = 1.23f;
// How long one pass of the dump wait sleeps in the event loop at most.
constexpr qint64 kDumpPollMs = 50;
// How long the one-second wait between samples sleeps in the event loop at a time.
constexpr qint64 kWaitSliceMs = 50;

bool gRunning = false;

// The minimum and maximum of the samples that were read.
std::optional<std::pair<float, float>> Spread(const Samples& samples) {
  std::optional<std::pair<float, float>> range;
  for (const QVariant& sample : samples) {
    const std::optional<double> v = ToDouble(sample);
    if (!v) continue;
    const float f = static_cast<float>(*v);
    if (!range) range = std::make_pair(f, f);
    if (f < range->first) range->first = f;
    if (f > range->second) range->second = f;
  }
  return range;
}

// Half the spread times `scale`, rounded half up: the spread and its scaling
// in single precision, the rounding in double.
std::optional<double> HalfSpread(const Samples& samples, float scale) {
  const auto range = Spread(samples);
  if (!range) return std::nullopt;
  const float half = (range->second - range->first) * scale / 2.0f;
  return std::floor(static_cast<double>(half) + 0.5);
}

// Processes pending window events once.
void Yield() { QCoreApplication::processEvents(); }

// The user stopped the run: its ABORT or its window's close (gAbortRequested),
// or the stop of the operation it runs in, which holds until the run is over
// whatever another window's command does with the flag meanwhile.
bool StopRequested() { return gAbortRequested || OperationStop::Stopping(); }

// Yields until a second of the timer has passed since gLastTickTime, then
// takes the timer's value as the new tick, or until the user stops the run.
// A timer that went past midnight starts the second again from there.
void WaitOneSecond() {
  for (;;) {
    if (StopRequested()) return;
    Clock::MonotonicMs();  // lets a test clock move on
    const double now = Clock::Timer();
    if (now < gLastTickTime) gLastTickTime = static_cast<float>(now);
    const double remaining = 1.0 - (now - static_cast<double>(gLastTickTime));
    if (remaining <= 0) break;
    Yield();
    // In slices, so that a stop given meanwhile ends the wait.
    WaitInEventLoop(std::min<qint64>(kWaitSliceMs, static_cast<qint64>(std::ceil(remaining * 1000.0))));
  }
  gLastTickTime = static_cast<float>(Clock::Timer());
}

void Info(const QString& text) { Dialogs::MsgBox(text, Msg::Information, QStringLiteral("Information")); }

// One run; every step that may stop returns false when the user stopped it.
class Run {
 public:
  Run(View& view, DumpWindow& dump, const Device& device) : view_(view), dump_(dump), device_(device) {}

  // False when the run was stopped.
  bool Perform(const std::function<bool(const QString&)>& prependReport);

 private:
  bool Stopped() const { return StopRequested(); }
  QVariant Read(int16_t reg) { return device_.read(reg); }
  // A reading shown in a label, then a yield and a stop check.
  bool Display(int16_t reg, Label label, int16_t code, const QString& status, bool* read = nullptr);
  // The 20 samples and their stability (a series from its second step).
  bool Sample(int16_t reg, Samples& samples, const QString& counting, Label stability, bool temperature);
  bool TimePeriodSeries(int16_t reg, Samples& samples, Label display, const QString& status, const QString& counting,
              Label stability);
  bool AirPointCheck();
  bool DumpAndReport(const std::function<bool(const QString&)>& prependReport);

  View& view_;
  // Abort stops the run once the unit is found in lock; the caller's value
  // comes back when the run is over.
  FlagGuard abortable_{gAbortableOperation, gAbortableOperation};
  DumpWindow& dump_;
  const Device& device_;
  bool periodRead_ = false;
  bool temperatureRead_ = false;
  bool unitsRead_ = false;
};

bool Run::Display(int16_t reg, Label label, int16_t code, const QString& status, bool* read) {
  view_.SetStatus(status);
  const QVariant value = Read(reg);
  if (read) *read = ToDouble(value).has_value();
  view_.SetCaption(label, FormatNumberByCode(value, code));
  Yield();
  return !Stopped();
}

bool Run::Sample(int16_t reg, Samples& samples, const QString& counting, Label stability, bool temperature) {
  gLastTickTime = static_cast<float>(Clock::Timer());
  for (int i = 0; i < kSamples; ++i) {
    view_.SetStatus(counting + QString::number(i + 1) + QStringLiteral(" of 20) ..."));
    samples[static_cast<size_t>(i)] = Read(reg);
    Yield();
    if (Stopped()) return false;
    WaitOneSecond();
  }
  view_.SetCaption(stability, temperature ? TemperatureStability(samples) : TimePeriodStability(samples));
  Yield();
  return !Stopped();
}

bool Run::TimePeriodSeries(int16_t reg, Samples& samples, Label display, const QString& status, const QString& counting,
                 Label stability) {
  bool* read = display == Label::TimePeriod ? &periodRead_ : nullptr;
  return Display(reg, display, kTimePeriodCode, status, read) && Sample(reg, samples, counting, stability, false);
}

bool Run::AirPointCheck() {
  view_.SetStatus(QStringLiteral("   Reading line density..."));
  float density = 0;
  if (const auto d = ToDouble(Read(kLineDensity))) density = static_cast<float>(*d);
  if (gDatabase().IsSimulationMode()) density = kSimulatedAirDensity;
  view_.SetCaption(Label::AirDensity, FormatNumberByCode(static_cast<double>(density), kLevelCode));
  Yield();
  if (Stopped()) return false;

  const double tau = Auxlib::IntlVal(view_.Caption(Label::TimePeriod));
  double celsius = Auxlib::IntlVal(view_.Caption(Label::Temperature));
  if (view_.Caption(Label::TempUnits) == QStringLiteral("°F")) celsius = (celsius - 32.0) * 5.0 / 9.0;

  std::optional<double> k[3];
  const std::pair<int16_t, const char*> factors[] = {
      {kK1, "   Reading K1..."}, {kK2, "   Reading K2..."}, {kK19, "   Reading K19..."}};
  for (int i = 0; i < 3; ++i) {
    view_.SetStatus(QString::fromUtf8(factors[i].second));
    k[i] = ToDouble(Read(factors[i].first));
  }
  Yield();
  if (Stopped()) return false;

  // A value that was never read is no zero: the check would be a number
  // computed from nothing.
  const bool allRead = periodRead_ && temperatureRead_ && unitsRead_ && k[0] && k[1] && k[2];
  const std::optional<double> result =
      allRead ? HealthCheck::AirPointCheck(tau, celsius, *k[0], *k[1], *k[2])
              : std::nullopt;
  if (result) {
    view_.SetCaption(Label::AirCheck, FormatNumberByCode(*result, kTimePeriodCode));
  } else {
    Dialogs::MsgBox(allRead ? QStringLiteral("Unable to calculate air point check - bad data (one or more KFactors "
                                             "are zero).")
                            : QStringLiteral("Unable to calculate air point check - one or more of its values could "
                                             "not be read."),
                    Msg::Exclamation, QStringLiteral("Calculation Failure"));
    view_.SetCaption(Label::AirCheck, QStringLiteral("FAILED"));
  }
  return true;
}

bool Run::DumpAndReport(const std::function<bool(const QString&)>& prependReport) {
  const int answer = Dialogs::MsgBox(
      QStringLiteral("Would you like to perform a register dump and store the results in a file (Results will NOT be "
                     "stored to a file if you do not choose a register dump)?"),
      Msg::YesNo | Msg::Question, QStringLiteral("Health Check Results"));
  if (answer != Msg::Yes) {
    Info(QStringLiteral("Health check complete."));
    return true;
  }
  Info(QStringLiteral("Use the register dump/load window as normal to perform the dump. The health check results "
                      "will be added at the start automatically."));
  dump_.Prepare();
  Cursor::SetDefault();
  Yield();
  view_.SetStatus(QStringLiteral("   Performing dump..."));

  // A dump that ended because it was stopped (ABORT, a failed write) is no
  // dump to put the report into: the run ends as aborted.
  while (!Stopped() && !dump_.DumpEnded()) {
    Yield();
    if (Stopped()) break;
    WaitInEventLoop(kDumpPollMs);
  }
  if (Stopped()) {
    dump_.Hide();
    view_.SetStatus(QString());
    return false;
  }

  dump_.Hide();
  Yield();
  Cursor::SetHourglass();
  const QString file = dump_.FileName();
  view_.SetStatus(QStringLiteral("   Adding health check..."));
  const bool written = prependReport(file);
  Cursor::SetDefault();
  if (written)
    Info(QStringLiteral("Health check complete. The report is at the start of the file ") +
         QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()) + QStringLiteral("."));
  return true;
}

bool Run::Perform(const std::function<bool(const QString&)>& prependReport) {
  Cursor::SetHourglass();
  view_.SetOkCaption(QStringLiteral("ABORT"));
  for (Label label : {Label::TimePeriodA, Label::TPAStab, Label::TimePeriod, Label::TPstab, Label::Temperature,
                      Label::TempStab, Label::Pickup, Label::Q, Label::AirDensity, Label::AirCheck})
    view_.SetCaption(label, QString());

  if (const auto status = ToDouble(Read(kStatus)); status && (static_cast<uint32_t>(*status) & kInLock) == 0) {
    Dialogs::MsgBox(QStringLiteral("Health check cannot be performed while transducer is not in lock."),
                    Msg::Exclamation, QStringLiteral("General Error"));
    return true;
  }
  Yield();
  abortable_.Set(true);

  Series& series = LastSeries();
  const bool twoPeriods = IsTwoPeriodUnit();
  if (twoPeriods && !TimePeriodSeries(kTimePeriodA, series.a, Label::TimePeriodA,
                                  QStringLiteral("   Reading time period A..."),
                                  QStringLiteral("   Reading time period A ("), Label::TPAStab))
    return false;
  const bool seriesB =
      twoPeriods ? TimePeriodSeries(kTimePeriodB, series.b, Label::TimePeriod, QStringLiteral("   Reading time period B..."),
                                QStringLiteral("   Reading time period B ("), Label::TPstab)
                 : TimePeriodSeries(kTimePeriod, series.b, Label::TimePeriod, QStringLiteral("   Reading time period..."),
                                QStringLiteral("   Reading time period ("), Label::TPstab);
  if (!seriesB) return false;

  if (!Display(kTemperature, Label::Temperature, kLevelCode, QStringLiteral("   Reading temperature..."),
               &temperatureRead_))
    return false;

  view_.SetStatus(QStringLiteral("   Reading temperature units..."));
  const QVariant units = Read(kTemperatureUnits);
  unitsRead_ = ToDouble(units).has_value();
  view_.SetCaption(Label::TempUnits, gTextManager().FormatValue(kTemperatureUnits, units, QStringLiteral("TO")));
  Yield();
  if (Stopped()) return false;

  if (!Sample(kTemperature, series.t, QStringLiteral("   Reading temperature ("), Label::TempStab, true)) return false;

  if (!Display(kPickup, Label::Pickup, kLevelCode, QStringLiteral("   Reading coil pickup level..."))) return false;

  if (gDatabase().IsSimulationMode()) {
    const std::optional<double> q = ToDouble(Read(kQ));
    view_.SetCaption(Label::Q, q ? StandardNumberText(QVariant(static_cast<float>(*q))) : QString());
  } else if (gConnectedUnit().UnitType() != kUnitVS31Dynamic) {
    view_.SetStatus(QStringLiteral("   Measuring Q..."));
    const float q = device_.measureQ();
    view_.SetCaption(Label::Q, q == 0.0f ? QStringLiteral("FAILED") : FormatNumberByCode(static_cast<double>(q), 0));
  }

  if (gConnectedUnit().UnitType() != kUnitVS31Dynamic && !AirPointCheck()) return false;
  return DumpAndReport(prependReport);
}

}  // namespace

Series& LastSeries() {
  static Series series;
  return series;
}

bool IsTwoPeriodUnit() {
  const ConnectedUnit& unit = gConnectedUnit();
  return unit.IsVeltrix() && unit.UnitType() != kUnitTR21Standard && unit.UnitType() != kUnitFQ11;
}

QString TimePeriodStability(const Samples& samples) {
  const std::optional<double> n = HalfSpread(samples, 1000.0f);
  return n ? QString::number(static_cast<qint64>(*n)) : QString();
}

QString TemperatureStability(const Samples& samples) {
  const std::optional<double> n = HalfSpread(samples, 100.0f);
  if (!n) return {};
  QString text = QString::number(*n / 100.0, 'f', 2);
  text.replace(QLatin1Char('.'), GetDecimalSymbol());
  return text;
}

std::optional<double> AirPointCheck(double tau, double celsius, double k1, double k2, double k19) {
  const double denominator = k1 + 2.0 * k2 * tau;
  if (denominator == 0.0) return std::nullopt;
  return tau + k19 * (celsius - 20.0) / denominator;
}

Device LiveDevice() {
  // Samples from the unit itself: a pooled copy may repeat the last sample.
  return {[](int16_t reg) { return gDatabase().GetValue(reg, true); }, [] { return MeasureQ(); }};
}

bool Running() { return gRunning; }

void PerformHealthCheck(View& view, DumpWindow& dump, const Device& device,
                        const std::function<bool(const QString&)>& prependReport) {
  gRunning = true;
  // A serial device that fails during the run stops it and is named by its
  // own notice: the run then adds no message of its own.
  const bool deviceWasThere = !gCommsManager().DeviceGone();
  Run run(view, dump, device);
  if (!run.Perform(prependReport)) {
    Cursor::SetDefault();
    if (!(deviceWasThere && gCommsManager().DeviceGone())) Info(QStringLiteral("Health check aborted."));
  }
  view.SetStatus(QString());
  view.SetOkCaption(QStringLiteral("OK"));
  dump.Release();
  Cursor::SetDefault();
  gAbortRequested = false;
  gRunning = false;
}

}  // namespace HealthCheck
