#include "calibration/VerifyReadings.h"

#include <QCoreApplication>
#include <QVariant>

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/VbNumber.h"
#include "base/WaitSeconds.h"
#include "calibration/MeasureQ.h"
#include "calibration/UnitRegisters.h"
#include "device/ConnectedUnit.h"
#include "platform/Clock.h"
#include "windows/OperationStop.h"

namespace {

// How often a wait that processes window events looks at the clock.
constexpr qint64 kPausePollMs = 5;

using Field = VerifyReadingsView::Field;

constexpr double kOpeningPauseSeconds = 2.0;
constexpr float kReferredViscosityPauseSeconds = 2.0F;
constexpr int32_t kKinematicSource = 290;
constexpr int32_t kDynamicSource = 289;

// A pause that processes window events, until the user stops the operation
// it belongs to; a pause that spans midnight starts again from midnight
// rather than waiting a day.
void PauseProcessingEvents(double seconds) {
  double start = Clock::Timer();
  for (;;) {
    if (OperationStop::Stopping()) return;
    const double now = Clock::Timer();
    if (now < start) start = now;
    if (now - start >= seconds) return;
    QCoreApplication::processEvents();
    Clock::Sleep(kPausePollMs);
  }
}

// A reading that failed shows no text: "0" would pass for the device's answer.
QString ReadingText(const QVariant& value, int16_t code) {
  return ToDouble(value) ? FormatNumberByCode(value, code) : QString();
}

// What the unit computes from the fixes just written, past the register pool
// (the diagnostics window behind keeps its time periods there).
QVariant ReadNow(int16_t reg) { return Calibration::Unit().GetValue(reg, true); }

QString Reading(int16_t reg, int16_t code) { return ReadingText(ReadNow(reg), code); }

void ShowDynamicViscosity(VerifyReadingsView& view) {
  const QVariant dynamic = ReadNow(289);
  view.Show(Field::LblDynViscosityResult, ReadingText(dynamic, 4));
  const std::optional<double> source = ToDouble(ReadNow(403));
  QString boxText;  // an unreadable source names no viscosity
  if (source) {
    const std::optional<int32_t> code = ToInt32(*source);
    if (code == kKinematicSource)
      boxText = Reading(290, 4);
    else if (code == kDynamicSource)
      boxText = ReadingText(dynamic, 4);
    else
      boxText = FormatNumberByCode(0.0, 4);  // referred viscosity is switched off
  }
  view.Show(Field::TxtDynViscosity, boxText);
}

}  // namespace

void RefreshVerifyValues(int32_t mask, VerifyReadingsView& view) {
  HourglassGuard hourglass;
  view.ShowUpdating(true);
  PauseProcessingEvents(kOpeningPauseSeconds);

  if (mask & 1) {
    const QString text = Reading(257, 4);
    view.Show(Field::TxtLineDensity, text);
    view.Show(Field::LblLineDensityResult, text);
  }
  if (mask & 2) {
    const QString text = Reading(258, 4);
    view.Show(Field::TxtBaseDensity, text);
    view.Show(Field::LblBaseDensityResult, text);
  }
  if (mask & 8) view.Show(Field::TxtTimePeriod, Reading(Calibration::TimePeriodRegister(), 3));
  if (mask & 4) view.Show(Field::TxtTemperature, Reading(259, 2));
  if (mask & 16) view.Show(Field::TxtPressure, Reading(146, 3));
  if (mask & 32) view.Show(Field::LblSpecialFNResult, Reading(260, 6));
  if (gConnectedUnit().IsViscometer()) {
    if (mask & 256) {
      const std::optional<float> q = MeasureQValue();
      view.Show(Field::TxtQ, q ? FormatNumberByCode(static_cast<double>(*q), 0) : QString());
    }
    if (mask & 64) ShowDynamicViscosity(view);
    if (mask & 128) {
      WaitSeconds(kReferredViscosityPauseSeconds);
      view.Show(Field::LblBaseViscosityResult, Reading(291, 4));
    }
  }

  view.ShowUpdating(false);
}
