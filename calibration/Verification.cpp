/*
 * Turns the verification window's actions into register traffic through Calibration::Unit().
 * Check-box clicks change single bits of register 22 through FixBits. Enter in a value box checks
 * the text, writes it as a float to the registers EntryRegisters picks, and refreshes the readings
 * named by a mask through RefreshVerifyValues. Register 403 decides whether viscosity uses its
 * kinematic or dynamic registers and bit.
 */
#include "calibration/Verification.h"

#include <QVariant>
#include <vector>

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/VbNumber.h"
#include "calibration/FixBits.h"
#include "calibration/UnitRegisters.h"
#include "calibration/VerifyReadings.h"
#include "device/ConnectedUnit.h"
#include "platform/Dialogs.h"

namespace Verification {

namespace {

constexpr int16_t kViscositySourceRegister = 403;
constexpr int32_t kKinematicSource = 290;
constexpr int32_t kDynamicSource = 289;
constexpr int16_t kPressureRegister = 146;

std::optional<int32_t> ReadViscositySource() {
  const std::optional<double> value = ToDouble(Calibration::Unit().GetValue(kViscositySourceRegister));
  if (!value) return std::nullopt;
  return ToInt32(*value);
}

// A failed read counts as "referred viscosity switched off".
bool KinematicSource() { return ReadViscositySource() == kKinematicSource; }

// Registers an entry writes, in order: the fixed value and, in simulation,
// the live registers that make the value appear among the readings.
std::vector<int16_t> EntryRegisters(Fix fix) {
  const bool sim = gSimulationMode;
  switch (fix) {
    case Fix::LineDensity:
      return sim ? std::vector<int16_t>{23, 257} : std::vector<int16_t>{23};
    case Fix::BaseDensity:
      return sim ? std::vector<int16_t>{24, 258} : std::vector<int16_t>{24};
    case Fix::Temperature:
      return sim ? std::vector<int16_t>{25, 259} : std::vector<int16_t>{25};
    case Fix::Q:
      return sim ? std::vector<int16_t>{384, 265} : std::vector<int16_t>{384};
    case Fix::Viscosity:
      // Register 403 is read again on every viscosity entry, so a change of source between entries
      // picks the other pair of registers.
      if (KinematicSource()) return sim ? std::vector<int16_t>{388, 290} : std::vector<int16_t>{388};
      return sim ? std::vector<int16_t>{387, 289} : std::vector<int16_t>{387};
    case Fix::TimePeriod:
      // Outside simulation a time-period entry goes to 385 on a viscometer, else to 139. In
      // simulation 261 is written too, and on a viscometer also 287, so either register
      // TimePeriodRegister may pick holds the value.
      if (!sim) return {static_cast<int16_t>(gConnectedUnit().IsViscometer() ? 385 : 139)};
      if (gConnectedUnit().IsViscometer()) return {261, 385, 287};
      return {261, 139};
  }
  return {};
}

// The common end of an entry: format check, writes, refresh.
template <class Registers>
Entry WriteEntry(Registers registers, const QString& text, int32_t mask, VerifyReadingsView& view) {
  // Text with an E or e is refused whatever IsLocalNumeric says, so "1e3" gives FormatError.
  if (!IsLocalNumeric(text) || text.contains(QLatin1Char('E'), Qt::CaseInsensitive)) {
    Dialogs::MsgBox(QStringLiteral("Value must be a float."), Msg::Exclamation | Msg::OKOnly,
                    QStringLiteral("Format Error"));
    return Entry::FormatError;
  }
  // A number the register cannot hold is named, never cut to fit.
  const std::optional<double> number = LocalNumberValue(text);
  if (!number || !FitsSingleRange(*number)) {
    Dialogs::MsgBox(OutOfRangeMessage(QStringLiteral("Value")), Msg::Exclamation | Msg::OKOnly,
                    QStringLiteral("Format Error"));
    return Entry::FormatError;
  }
  const QVariant value = QVariant::fromValue(static_cast<float>(*number));
  for (int16_t reg : registers()) Calibration::Unit().SetValue(reg, value);
  RefreshVerifyValues(mask, view);
  return Entry::Written;
}

}  // namespace

int32_t PageMask(int page) {
  // One mask for each of pages 0 to 4; the air check page and any other index give 0. For example,
  // page 2 refreshes 38 = 32|4|2: special FN, temperature and base density.
  static constexpr int32_t kMasks[] = {29, 23, 38, 320, 212};
  return page >= 0 && page < kAirCheckPage ? kMasks[page] : 0;
}

int32_t FixMask(Fix fix, int index) {
  switch (fix) {
    case Fix::LineDensity:
      return 3;
    case Fix::BaseDensity:
      return 34;
    case Fix::Temperature: {
      // The mask depends on the page of the box; for example, index 3 gives 132 = 128|4, which is
      // temperature plus base viscosity.
      static constexpr int32_t kMasks[kTemperatureBoxes] = {5, 6, 36, 132};
      return index >= 0 && index < kTemperatureBoxes ? kMasks[index] : 0;
    }
    case Fix::TimePeriod:
      return 9;
    case Fix::Q:
      return 320;
    case Fix::Viscosity:
      return 192;
  }
  return 0;
}

int16_t FixBit(Fix fix, bool kinematic) {
  switch (fix) {
    case Fix::LineDensity:
      return FixBits::kLineDensity;
    case Fix::BaseDensity:
      return FixBits::kBaseDensity;
    case Fix::Temperature:
      return FixBits::kTemperature;
    case Fix::TimePeriod:
      return FixBits::kTimePeriod;
    case Fix::Q:
      return FixBits::kQ;
    case Fix::Viscosity:
      return kinematic ? FixBits::kKinViscosity : FixBits::kDynViscosity;
  }
  return 0;
}

bool ClickFix(Fix fix, bool ticked) {
  // Tells the engineer when no port is open or no address is chosen; the
  // click goes on either way, as a closed port reaches only the last values.
  Calibration::Unit().SelectedSlaveAddress();
  const std::optional<int16_t> bits = FixBits::Read();
  if (!bits) return false;
  // Only the viscosity fix reads register 403, once per click, to choose between the kinematic and
  // the dynamic bit.
  const int16_t bit = FixBit(fix, fix == Fix::Viscosity && KinematicSource());
  FixBits::Write(static_cast<int16_t>(ticked ? (*bits | bit) : (*bits & ~bit)));
  return true;
}

Entry EnterValue(Fix fix, int index, const QString& text, bool fixTicked, VerifyReadingsView& view) {
  if (!fixTicked || text.isEmpty()) return Entry::Ignored;
  return WriteEntry([fix] { return EntryRegisters(fix); }, text, FixMask(fix, index), view);
}

Entry EnterPressure(int index, const QString& text, VerifyReadingsView& view) {
  if (text.isEmpty()) return Entry::Ignored;
  // Pressure always writes register 146 alone. Index 0 refreshes 17 = 16|1 (pressure and line
  // density), and any other index refreshes 18 = 16|2 (pressure and base density).
  return WriteEntry([] { return std::vector<int16_t>{kPressureRegister}; }, text, index == 0 ? 17 : 18, view);
}

Activation Activate(int16_t& lastGoodBits) {
  Activation result;
  gAbortRequested = true;
  if (const std::optional<int16_t> bits = FixBits::Read()) lastGoodBits = *bits;
  // The returned bits are always the last good read, so a failing register 22 keeps showing the
  // previous state.
  result.fixBits = lastGoodBits;
  if (gConnectedUnit().IsViscometer()) {
    const std::optional<int32_t> source = ReadViscositySource();
    result.source = source == kKinematicSource ? ViscositySource::Kinematic
                    : source == kDynamicSource ? ViscositySource::Dynamic
                                               : ViscositySource::SwitchedOff;
  }
  gAbortRequested = false;
  return result;
}

void ClearAllFixes() {
  if (Calibration::QuietSlaveAddress() > 0) FixBits::Write(0);
}

}  // namespace Verification
