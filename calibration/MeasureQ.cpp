#include "calibration/MeasureQ.h"

#include <QCoreApplication>
#include <QVariant>
#include <cmath>

#include "base/Globals.h"
#include "base/VbNumber.h"
#include "base/WaitSeconds.h"
#include "calibration/FixBits.h"
#include "calibration/UnitRegisters.h"
#include "platform/Clock.h"
#include "windows/OperationStop.h"

namespace {

// How often a wait that processes window events looks at the clock.
constexpr qint64 kEventPollMs = 5;

constexpr int16_t kQRegister = 265;
constexpr double kSimulatedSeconds = 5.0;
constexpr double kTimeOutSeconds = 30.0;
constexpr float kClosingPauseSeconds = 2.0F;

// The result as the unit holds it now: the diagnostics window keeps register
// 265 in the register pool, whose copy predates the measurement.
std::optional<float> ReadQ() {
  const std::optional<double> q = ToDouble(Calibration::Unit().GetValue(kQRegister, true));
  if (!q) return std::nullopt;
  return static_cast<float>(*q);
}

double WholeSecond() { return std::floor(Clock::Timer()); }

// Processes window events until the whole second of the time of day moves
// on, or the user stops the operation the measurement belongs to.
void WaitForNextWholeSecond(double noted) {
  while (WholeSecond() == noted && !OperationStop::Stopping()) {
    QCoreApplication::processEvents();
    Clock::Sleep(kEventPollMs);
  }
}

// Polls register 22 until the unit clears the request bit; nullopt on a
// time-out, or once the user stops the operation the measurement belongs to.
std::optional<float> AwaitResult() {
  double start = Clock::Timer();
  for (;;) {
    if (OperationStop::Stopping()) return std::nullopt;
    const double noted = WholeSecond();
    const std::optional<int16_t> bits = FixBits::Read();
    const double now = Clock::Timer();
    if (now < start) start = now;  // midnight has passed
    // An unreadable register counts as a cleared request.
    if (!bits || (*bits & FixBits::kQRequest) == 0) return ReadQ();
    if (gSimulationMode && now - start > kSimulatedSeconds) return ReadQ();
    if (now - start > kTimeOutSeconds) return std::nullopt;
    WaitForNextWholeSecond(noted);
  }
}

}  // namespace

std::optional<float> MeasureQValue() {
  std::optional<float> q;
  if (Calibration::QuietSlaveAddress() > 0 && FixBits::Change(FixBits::kQRequest, true)) q = AwaitResult();
  FixBits::Change(FixBits::kQRequest, false);
  if (!OperationStop::Stopping()) WaitSeconds(kClosingPauseSeconds);
  return q;
}

float MeasureQ() { return MeasureQValue().value_or(0.0F); }
