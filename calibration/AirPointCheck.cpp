/*
 * Works out the air point check from six unit register values. AirPointCheckCaption reads the
 * values, gives an empty caption if any cannot be read as a number, and hands them to
 * AirPointCheck. AirPointCheck converts the temperature to Celsius and returns tau +
 * k19·(t−20)/(k1+2·k2·tau). It refuses a zero denominator or any value beyond float range, which
 * brings up an error box and an empty caption.
 */
#include "calibration/AirPointCheck.h"

#include <QVariant>
#include <array>
#include <cmath>
#include <limits>

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/VbNumber.h"
#include "calibration/UnitRegisters.h"
#include "platform/Dialogs.h"

namespace {

constexpr int16_t kK1Register = 129;
constexpr int16_t kK2Register = 130;
constexpr int16_t kK19Register = 132;
constexpr int16_t kTemperatureRegister = 259;
constexpr int16_t kTemperatureUnitsRegister = 5;
constexpr int32_t kFahrenheit = 33;

// Finite and within float magnitude, so results that would overflow a float are refused.
bool Representable(double value) {
  return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}

}  // namespace

std::optional<double> AirPointCheck(const AirPointInputs& inputs) {
  double t = inputs.temperature;
  // Example: 68 °F gives (68−32)·5/9 = 20, making the correction zero.
  if (inputs.fahrenheit) t = (t - 32.0) * 5.0 / 9.0;
  // Example: k1=1, k2=0.5, tau=2 gives 3; with k19=3 and t=30 the correction is 10 and the check
  // 12.
  const double denominator = inputs.k1 + 2.0 * inputs.k2 * inputs.tau;
  if (denominator == 0.0 || !Representable(denominator)) return std::nullopt;
  const double correction = inputs.k19 * (t - 20.0) / denominator;
  const double check = inputs.tau + correction;
  if (!Representable(correction) || !Representable(check)) return std::nullopt;
  return check;
}

QString AirPointCheckCaption() {
  UnitRegisters& unit = Calibration::Unit();
  const int16_t tauRegister = Calibration::TimePeriodRegister();
  // Order matters: the reads are unpacked by index into AirPointInputs below.
  const std::array<int16_t, 6> registers = {kK1Register, kK2Register,          kK19Register,
                                            tauRegister, kTemperatureRegister, kTemperatureUnitsRegister};
  std::array<std::optional<double>, 6> read{};
  // Past the register pool: the time period and temperature may be fixed
  // values written just before.
  for (size_t i = 0; i < registers.size(); ++i) read[i] = ToDouble(unit.GetValue(registers[i], true));
  for (const std::optional<double>& value : read)
    if (!value) return {};  // a check from missing inputs would look like a real one

  // An unconvertible units value compares unequal to kFahrenheit, so Celsius is assumed.
  const std::optional<int32_t> units = ToInt32(*read[5]);
  const AirPointInputs inputs{*read[0], *read[1], *read[2], *read[3], *read[4], units == kFahrenheit};
  const std::optional<double> check = AirPointCheck(inputs);
  if (!check) {
    Dialogs::MsgBox(QStringLiteral("Unable to calculate air point check - bad data (one or more KFactors are zero)."),
                    Msg::Exclamation | Msg::OKOnly, QStringLiteral("Calculation Failure"));
    return {};
  }
  return FormatNumberByCode(*check, 3) + QStringLiteral(" \u00B5s");
}
