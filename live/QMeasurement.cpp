#include "live/QMeasurement.h"

#include <QVariant>
#include <cmath>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/VbNumber.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "live/DiagnosticsRegisters.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"

using namespace DiagnosticsRegisters;

namespace {

constexpr double kSimulatedCompletionS = 10;
constexpr double kTimeOutS = 30;
const QString kCalculating = QStringLiteral("Calculating...");
const QString kFailed = QStringLiteral("FAILED");
const QString kLive = QStringLiteral("Live");

// The measurement's registers are read from the unit, past the register pool:
// the pool's copies of 256 and 265 predate the request (the old result would
// pass for the new one), and the cancel's wait reads the status faster than
// the pool is refreshed.
QVariant ReadNow(int16_t reg) { return gDatabase().GetValue(reg, true); }

std::optional<int64_t> ReadWhole(int16_t reg) {
  const std::optional<double> value = ToDouble(ReadNow(reg));
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return static_cast<int64_t>(*value);
}

// Register 22 as the button reads it: a 16-bit value, anything else 0.
int32_t FixBits() {
  const std::optional<double> value = ToDouble(ReadNow(kFixBits));
  return value ? ToInt16(*value).value_or(0) : 0;
}

// Reads the register and writes it back with the bits cleared; nothing is
// written when the read fails.
void ClearBits(int16_t reg, uint32_t bits) {
  if (const std::optional<int64_t> value = ReadWhole(reg))
    gDatabase().SetValue(reg, static_cast<int32_t>(static_cast<uint32_t>(*value) & ~bits));
}

float WholeSecondOfDay() { return static_cast<float>(std::floor(Clock::Timer())); }

double SecondsSinceStart() { return std::floor(Clock::Timer()) - gQStartTime; }

void RestartCountAfterMidnight() {
  if (Clock::Timer() < gQStartTime) gQStartTime = static_cast<float>(Clock::Timer());
}

QMeasurementTexts CancelMeasurement(int32_t fixBits) {
  gQMeasurementActive = false;
  gDatabase().SetValue(kFixBits, static_cast<int32_t>(fixBits & ~static_cast<int32_t>(kQRequestBit)));
  QMeasurementTexts texts{.result = QString(), .liveFrame = std::nullopt};
  // The unit ends its diagnostics soon after the request is dropped; one
  // that does not is not waited for longer than this.
  const qint64 start = Clock::MonotonicMs();
  while (Clock::MonotonicMs() - start < kCancelWaitMs) {
    const std::optional<int64_t> status = ReadWhole(kStatus);
    if (!status || !(*status & kDiagnosticsOnBit)) break;
  }
  Cursor::SetDefault();
  texts.liveFrame = kLive;
  return texts;
}

QMeasurementTexts StartMeasurement(int32_t fixBits) {
  Cursor::SetHourglass();
  const std::optional<int64_t> status = ReadWhole(kStatus);
  if (status && !(*status & kInLockBit)) {
    Dialogs::MsgBox(QStringLiteral("Q cannot be measured when the transducer is not in lock."), Msg::Information,
                    QStringLiteral("General Error"));
    Cursor::SetDefault();
    return {};
  }
  QMeasurementTexts texts{.result = kCalculating, .liveFrame = QStringLiteral("(Paused)")};
  gLastTickTime = WholeSecondOfDay();
  gQStartTime = gLastTickTime;
  gDatabase().SetValue(kFixBits, static_cast<int32_t>(fixBits | static_cast<int32_t>(kQRequestBit)));
  gQMeasurementActive = true;
  return texts;  // the hourglass stays until the measurement finishes
}

}  // namespace

QMeasurementTexts PressQButton(const std::function<void()>& pressOtherOKs) {
  BusyGuard busy;
  if (gConnectedUnit().IsViscometer()) {
    // A viscometer measures Q by itself: its latest result is shown.
    const std::optional<double> q = ToDouble(gDatabase().GetValue(kQ));
    if (!q || !std::isfinite(*q)) return {};
    return {.result = QString::number(RoundHalfEven(*q), 'f', 0), .liveFrame = std::nullopt};
  }
  if (pressOtherOKs) pressOtherOKs();
  const int32_t fixBits = FixBits();
  return gQMeasurementActive ? CancelMeasurement(fixBits) : StartMeasurement(fixBits);
}

QPollStep StepQMeasurement(const std::function<double()>& random) {
  const std::optional<int64_t> status = ReadWhole(kStatus);
  if (status && !(*status & kDiagnosticsOnBit)) return {.finished = true, .result = kFailed};

  if (const std::optional<double> q = ToDouble(ReadNow(kQ)); q && std::isfinite(*q) && *q != 0)
    return {.finished = true, .result = QString::number(std::floor(*q), 'f', 0)};

  QPollStep step;
  RestartCountAfterMidnight();
  if (gSimulationMode && SecondsSinceStart() >= kSimulatedCompletionS) {
    // The simulated board never measures: it answers with a made-up result.
    ClearBits(kFixBits, kQRequestBit);
    const float q = static_cast<float>(2000 + std::floor(200 * random()));
    gDatabase().SetValue(kQ, q);
    step.result = QString::number(static_cast<double>(q), 'f', 0);
    ClearBits(kStatus, kDiagnosticsOnBit);
  }
  RestartCountAfterMidnight();
  if (SecondsSinceStart() < kTimeOutS) {
    const std::optional<int64_t> fixBits = ReadWhole(kFixBits);
    step.finished = fixBits && !(*fixBits & kQRequestBit);
    return step;
  }
  return {.finished = true, .result = kFailed};
}

void EndQMeasurement() {
  gQMeasurementActive = false;
  ClearBits(kFixBits, kQRequestBit);
  Cursor::SetDefault();
}

QString FinishedQText(const QString& shown) { return shown == kCalculating ? QStringLiteral("Stopped") : shown; }

QString FinishQMeasurement(const QString& shown) {
  EndQMeasurement();
  return FinishedQText(shown);
}
