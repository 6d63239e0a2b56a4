/*
 * Decides the diagnostics window's layout for the connected unit and builds the texts of one value
 * refresh, without touching any widget. DecideDiagnosticsLayout and ReadDiagnosticsValues both
 * rely on HasTwoTimePeriods, so a caption and the value beside it come from one decision. Values
 * come from gDatabase; in simulation each numeric value is multiplied by a scatter factor drawn
 * from the caller's random source, and outside simulation a failed pool read turns every text into
 * "<Exception>". NextActivityFrame steps the shared gActivityFrame counter.
 */
#include "live/DiagnosticsView.h"

#include <QVariant>
#include <cmath>

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/VbNumber.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "live/DiagnosticsRegisters.h"
#include "live/FormatCodes.h"

using namespace DiagnosticsRegisters;

namespace {

// The unit type that hides the Q controls, and with them the trap column.
constexpr int32_t kUnitDynamicViscometer = 3;
// The live frame's left position with the trap column shown, and without it below; used as given
// by the window's move.
constexpr int kFrameLeftWithTraps = 40;
constexpr int kFrameLeft = 64;
// NextActivityFrame wraps at this count, giving frames 0 to 5.
constexpr int kActivityFrames = 6;
const QString kException = QStringLiteral("<Exception>");

bool ShowsCycleTime() {
  return gDatabase().IsSupportedRegister(kCycleTime) &&
         gConnectedUnit().SoftwareVersion() >= kFirstVersionWithCycleTime;
}

// Truncates toward zero through int64 before narrowing, so 5.7 gives 5 and -1 gives 0xFFFFFFFF; a
// non-number or a non-finite value gives no bits.
std::optional<uint32_t> RegisterBits(const QVariant& value) {
  const std::optional<double> number = ToDouble(value);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return static_cast<uint32_t>(static_cast<int64_t>(*number));
}

// A value that is not a number is formatted as it is, without a scatter factor and without drawing
// a random number; otherwise random is called once for this value in simulation.
QString Shown(int16_t reg, int16_t code, const std::function<double()>& random) {
  const QVariant value = gDatabase().GetValue(reg);
  const std::optional<double> number = ToDouble(value);
  if (!number) return FormatNumberByCode(value, code);
  return FormatNumberByCode(gSimulationMode ? *number * ScatterFactor(random()) : *number, code);
}

}  // namespace

bool HasTwoTimePeriods() { return gDatabase().IsSupportedRegister(kTimePeriodA); }

DiagnosticsLayout DecideDiagnosticsLayout() {
  DiagnosticsLayout layout;
  layout.timePeriodB = HasTwoTimePeriods();
  layout.timePeriodCaption =
      layout.timePeriodB ? QStringLiteral("Transducer TP A (µs):") : QStringLiteral("Transducer TP (µs):");
  const ConnectedUnit& unit = gConnectedUnit();
  layout.qControls = unit.UnitType() != kUnitDynamicViscometer;
  // The trap column needs the Q controls, so a dynamic viscometer never shows it.
  layout.trapColumn = layout.qControls && unit.IsVeltrix() && unit.SoftwareVersion() >= kFirstVersionWithCycleTime;
  layout.liveFrameLeft = layout.trapColumn ? kFrameLeftWithTraps : kFrameLeft;
  layout.cycleTime = ShowsCycleTime();
  return layout;
}

// r = 0 gives 0.99, r = 0.5 gives 1.005, and r just under 1 gives just under 1.02.
double ScatterFactor(double r) { return (99.0 + 3.0 * r) / 100.0; }

std::array<bool, 3> TrapLampsLit(uint32_t status) {
  // The order A, B, AB matches the lamp order in the window's SetTrapLamps.
  return {(status & kTrappedA) != 0, (status & kTrappedB) != 0, (status & kTrappedAB) != 0};
}

QString CycleTimeText(int32_t milliseconds) {
  // 1234 becomes 1.234f before formatting.
  return StandardNumberText(QVariant(static_cast<float>(milliseconds) / 1000.0f));
}

DiagnosticsReadings ReadDiagnosticsValues(const std::function<double()>& random) {
  CDatabase& db = gDatabase();
  DiagnosticsReadings r;
  if (HasTwoTimePeriods()) {
    r.timePeriod = Shown(kTimePeriodA, kTimePeriodCode, random);
    r.timePeriodB = Shown(kTimePeriodB, kTimePeriodCode, random);
  } else {
    r.timePeriod = Shown(kTimePeriod, kTimePeriodCode, random);
  }
  r.resistance = Shown(kResistance, kLevelCode, random);
  r.pickup = Shown(kPickup, kLevelCode, random);
  // The exception branch below leaves status as read, so the trap lamps still follow it.
  r.status = RegisterBits(db.GetValue(kStatus));
  // cycleTime stays absent when the register is unsupported, its value is not a number or ToInt32
  // gives nothing, leaving the label unchanged.
  if (db.IsSupportedRegister(kCycleTime)) {
    if (const std::optional<double> ms = ToDouble(db.GetValue(kCycleTime)))
      if (const std::optional<int32_t> whole = ToInt32(*ms)) r.cycleTime = CycleTimeText(*whole);
  }
  // The simulated board has no pool refresh that could fail.
  if (!gSimulationMode && !gCommsManager().PoolReadValid()) {
    r.timePeriod = r.resistance = r.pickup = kException;
    // Set even on a unit with one time period or no cycle time, where these labels are hidden.
    r.timePeriodB = kException;
    r.cycleTime = kException;
  }
  return r;
}

int16_t NextActivityFrame() {
  // From frame 5 the next is 0.
  gActivityFrame = static_cast<int16_t>((gActivityFrame + 1) % kActivityFrames);
  return gActivityFrame;
}
