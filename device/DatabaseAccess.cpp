// Register access: GetValue / SetValue, the applicability and read-only rules,
// the simulated values, and the map details that the register pool takes.
#include <cfloat>
#include <cmath>
#include <random>

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/VbNumber.h"
#include "device/BitPattern.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "device/DatabaseComms.h"

namespace {

// Registers of the second analogue output and its PWM settings.
constexpr int16_t kAOUT2PWMGroup[] = {11, 16, 17, 68, 69, 142, 143};

// The random status word answered for this register in simulation.
constexpr int16_t kSimulatedStatusRegister = 296;
// Bit 20 (fork baseboard initialising) would make the program wait for a
// start-up that never ends, so the simulated status never has it.
constexpr uint32_t kWithoutInitialisingBit = 0xFFEFFFFFu;

// The buffer of one value: texts span up to six registers.
constexpr int kBufferEntries = 6;

// Uniform in [0, 1), single precision.
float Rnd() {
  static std::mt19937 generator{std::random_device{}()};
  const float r = std::generate_canonical<float, 24>(generator);
  return r < 1.0f ? r : std::nextafter(1.0f, 0.0f);  // libstdc++ may round up to 1
}

bool IsText(const QVariant& v) { return v.metaType().id() == QMetaType::QString; }

// The simulated variance: a number, or the file's text read with "." as the
// decimal point whatever the locale, as every number of the file is.
float Variance(const QVariant& variance) {
  if (!variance.isValid() || variance.isNull()) return 0.0f;
  const double v = IsText(variance) ? NumberTextValue(variance.toString()) : ToDouble(variance).value_or(0.0);
  return std::isfinite(v) && std::fabs(v) <= FLT_MAX ? static_cast<float>(v) : 0.0f;
}

// A register image of a value for an integer-like register. Bit patterns
// (hexadecimal and bit-mask registers) may also be written unsigned.
std::optional<int32_t> IntegerImage(const QVariant& value, uint8_t byDisplayType) {
  if (byDisplayType == kDisplayHex || byDisplayType == kDisplayBits) {
    const std::optional<uint32_t> pattern = BitPatternOf(value);
    if (!pattern) return std::nullopt;
    return static_cast<int32_t>(*pattern);
  }
  const std::optional<double> number = ToDouble(value);
  return number ? ToInt32(*number) : std::nullopt;
}

// Fills buffer entries 0..n-1 with the register images of a value; False,
// with nothing to send, when the value cannot be converted for the register.
bool StoreValueInBuffer(const QVariant& value, const RegisterLocation& loc, QVariantList& buffer) {
  if (!value.isValid() || value.isNull()) return false;
  const auto n = static_cast<int16_t>(CDatabase::RegistersPerValue(loc.CommsType));
  if (n > 1) {
    DatabaseComms::StringToBufferValues(value.toString(), buffer, 0, n);
    return true;
  }
  switch (loc.DisplayType) {
    case kDisplayFloat: {
      const std::optional<double> number = ToDouble(value);
      if (!number || !FitsSingle(*number)) return false;
      DatabaseComms::FloatToBufferValue(static_cast<float>(*number), buffer, 0);
      return true;
    }
    case kDisplayText:
    case kDisplayPacked:
      DatabaseComms::StringToBufferValues(value.toString(), buffer, 0, 1);
      return true;
    default: {
      const std::optional<int32_t> image = IntegerImage(value, loc.DisplayType);
      if (!image) return false;
      buffer[0] = *image;
      return true;
    }
  }
}

QVariant SimulatedValue(int16_t iModbusReg, const RegisterLocation& loc) {
  QVariant result = loc.SimBaseValue;
  const float variance = Variance(loc.SimVariance);
  if (variance != 0.0f && !IsText(result)) {
    if (const std::optional<double> base = ToDouble(result))
      result = *base + static_cast<double>(Rnd() * variance);
  }
  if (iModbusReg == kSimulatedStatusRegister) {
    const float word = Rnd() * -2147483648.0f;
    const auto status = static_cast<uint32_t>(ToInt32(word).value_or(0));
    result = static_cast<int32_t>(status & kWithoutInitialisingBit);
  }
  return result;
}

QVariantList EmptyBuffer() { return QVariantList(kBufferEntries, QVariant::fromValue<int32_t>(0)); }

}  // namespace

QVariant CDatabase::GetValue(int16_t iModbusReg, bool bPastPool) {
  if (!InMap(iModbusReg)) return {};
  RegisterLocation& loc = Locations_[iModbusReg];
  if (!AppliesToCurrentUnit(loc.Availability)) return {};
  if (bSimMode_) return SimulatedValue(iModbusReg, loc);
  if (!DatabaseComms::IsOnline()) return loc.Value;

  const auto n = static_cast<int16_t>(RegistersPerValue(loc.CommsType));
  QVariantList buffer = EmptyBuffer();
  if (!DatabaseComms::ReadRegisters(iModbusReg, n, buffer, bPastPool))
    loc.Value = QVariant();  // the failure is counted and logged by the read
  else if (n > 1)
    loc.Value = DatabaseComms::BufferValuesToString(buffer, 0, n);
  else
    loc.Value = InterpretValue(buffer, 0, loc.DisplayType);
  return loc.Value;
}

bool CDatabase::SetValue(int16_t iModbusReg, const QVariant& varValue) {
  if (!InMap(iModbusReg)) return false;
  if (!IsSupportedRegister(iModbusReg) || IsReadOnlyRegister(iModbusReg)) return false;
  RegisterLocation& loc = Locations_[iModbusReg];

  QVariantList buffer = EmptyBuffer();
  if (!StoreValueInBuffer(varValue, loc, buffer)) return false;

  if (bSimMode_) {
    loc.SimBaseValue = varValue;
    return true;
  }
  loc.Value = varValue;
  if (!DatabaseComms::IsOnline()) return false;
  return DatabaseComms::WriteRegisters(iModbusReg, static_cast<int16_t>(RegistersPerValue(loc.CommsType)), buffer);
}

void CDatabase::SetSimValueDirect(int16_t iModbusReg, const QVariant& varValue) {
  if (InMap(iModbusReg)) Locations_[iModbusReg].SimBaseValue = varValue;
}

bool CDatabase::IsAOUT2PWMRegister(int16_t iModbusReg) {
  for (int16_t r : kAOUT2PWMGroup)
    if (r == iModbusReg) return true;
  return false;
}

bool CDatabase::IsSupportedRegister(int16_t iModbusReg) const {
  if (!InMap(iModbusReg)) return false;
  const RegisterLocation& loc = Locations_[iModbusReg];
  if (!AppliesToCurrentUnit(loc.Availability)) return false;
  const ConnectedUnit& unit = gConnectedUnit();
  const int16_t version = unit.SoftwareVersion();
  const int32_t type = unit.UnitType();
  if (version < loc.RequiredSWIssue) return !unit.IsVeltrix() && IsAOUT2PWMRegister(iModbusReg);

  if (type == kUnitVS31Dynamic) {
    // Registers that the dynamic viscometer's software gained in later versions.
    struct Limit {
      int16_t first, last, version;
    };
    static constexpr Limit kLimits[] = {
        {295, 295, 109}, {337, 339, 109}, {422, 425, 110}, {322, 324, 111}, {326, 328, 109}};
    for (const Limit& limit : kLimits)
      if (iModbusReg >= limit.first && iModbusReg <= limit.last && version < limit.version) return false;
  }

  if (IsAOUT2PWMRegister(iModbusReg) && type != kUnitLegacy) {
    // Only the simulated units that really have the second output offer it.
    if (bSimMode_ && type != kUnitVS31Dynamic && type != kUnitVS31Quellmont) return false;
    return bAOUT2PWMsValid_;
  }
  return true;
}

QVariant CDatabase::InterpretValue(const QVariantList& varReadValues, int16_t iIndex, uint8_t byDisplayType) const {
  if (iIndex < 0 || iIndex >= varReadValues.size()) return {};
  switch (byDisplayType) {
    case kDisplayFloat:
      return DatabaseComms::BufferValueToFloat(varReadValues, iIndex);
    case kDisplayText:
    case kDisplayPacked:
      return DatabaseComms::BufferValuesToString(varReadValues, iIndex, 1);
    default:
      return varReadValues[iIndex];
  }
}

void CDatabase::GetRegisterMapDetails(std::vector<bool>& bRegisterValid, std::vector<uint8_t>& byDataType) const {
  if (bRegisterValid.size() < kRegisterCount) bRegisterValid.resize(kRegisterCount, false);
  if (byDataType.size() < kRegisterCount) byDataType.resize(kRegisterCount, 0);
  for (int16_t r = 0; r < kRegisterCount; ++r) {
    bRegisterValid[static_cast<size_t>(r)] = IsSupportedRegister(r);
    const uint8_t comms = Locations_[r].CommsType;
    switch (comms) {
      case kCommsFloat: byDataType[static_cast<size_t>(r)] = 1; break;
      case kCommsInt: byDataType[static_cast<size_t>(r)] = 0; break;
      case kCommsText8: case kCommsText12: case kCommsText16: case kCommsText24:
        byDataType[static_cast<size_t>(r)] = comms;
        break;
      default: break;  // no pool type of its own: the entry keeps what it had
    }
  }
}
