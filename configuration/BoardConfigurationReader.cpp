/*
 * Reads the connected unit's board configuration, register by register, into a
 * BoardConfigurationRecord. It reads, in a fixed order, the serial and unit type, each analogue
 * output, the pulse output and alarm coverage, the special function, the user alarm, the API
 * referral, and then the pressure, averaging and density referral settings. After most reads,
 * Reader calls the step callback and tests gAbortRequested; the first stop ends Run with false and
 * leaves the record filled as far as it got. Values meant for program globals go into
 * record.state, and ApplyBoardConfigurationState later copies only those that were read. The alarm
 * coverage word may be written back with its user-range bit cleared.
 */
#include "configuration/BoardConfigurationReader.h"

#include <cmath>

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/VbNumber.h"
#include "configuration/AlarmSettings.h"
#include "configuration/AnalogueOutputSetup.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"

namespace {

using Record = BoardConfigurationRecord;

// kRangeFormat formats output ranges, user alarm limits and line pressure. kFactorFormat formats
// special-function factors, densities and referral values.
constexpr int16_t kRangeFormat = 4;
constexpr int16_t kFactorFormat = 16;

QVariant Get(int16_t reg) { return gDatabase().GetValue(reg); }
QString OptionText(int16_t reg, const QVariant& value) { return gTextManager().FormatValue(reg, value, QStringLiteral("TO")); }
ShownNumber NumberText(const QVariant& value, int16_t code) { return ShownNumberOf(value, code); }

// The value's plain text (serial numbers, the water density); none when empty.
std::optional<QString> PlainText(const QVariant& value) {
  // Formats with up to 15 significant digits, so whole serial numbers show without an exponent.
  const std::optional<double> v = ToDouble(value);
  if (!v) return std::nullopt;
  return QString::number(*v, 'g', 15);
}

// The low 16 bits of a whole value, when they fit a 16-bit signed integer.
std::optional<int16_t> Low16(const QVariant& value) {
  const std::optional<double> v = ToDouble(value);
  if (!v) return std::nullopt;
  const std::optional<int32_t> whole = ToInt32(*v);
  if (!whole) return std::nullopt;
  const int32_t low = *whole & 0xFFFF;
  if (low > 32767) return std::nullopt;
  return static_cast<int16_t>(low);
}

// Narrows to float, so later comparisons against 15.0f and 60.0f are made at float precision.
std::optional<float> Single(const QVariant& value) {
  const std::optional<double> v = ToDouble(value);
  if (!v) return std::nullopt;
  return static_cast<float>(*v);
}

// A unit without the user alarm variable refuses it: no failure of the read.
QVariant UserAlarmVariable() {
  // The guard covers only this one read and ends when the function returns.
  CCommsManager::RefusalExpected probing(gCommsManager());
  return Get(kUserAlarmVariableRegister);
}

// step_ refers to the caller's function, so a Reader must not outlive the call that made it.
class Reader {
 public:
  Reader(Record& record, const std::function<void()>& step) : r_(record), step_(step) {}
  bool Run();

 private:
  // A bar step followed by the stop test; false when the read stops.
  bool Bar() {
    if (step_) step_();
    return !gAbortRequested;
  }
  // Tests for a stop without advancing the bar. It is used where a read takes no progress step.
  static bool Going() { return !gAbortRequested; }
  bool Outputs();
  bool PulseAndAlarms();
  bool SpecialFunction();
  bool UserAlarm();
  bool Referral();
  bool Remainder();

  Record& r_;
  const std::function<void()>& step_;
  // Reference temperature and pressure. Both are read in Referral and read again in Remainder, and
  // the later values feed the reference conditions.
  std::optional<float> t_;
  std::optional<float> p_;
};

bool Reader::Run() {
  // Register 203 holds the serial. Register 204, the unit type, is formatted with an empty format
  // argument.
  r_.serial = PlainText(Get(203));
  if (!Bar()) return false;
  r_.boardCfg.unitType = gTextManager().FormatValue(204, Get(204), QString());
  if (!Bar()) return false;
  // The sections are chained with &&, so the first one that stops skips all the rest.
  return Outputs() && PulseAndAlarms() && SpecialFunction() && UserAlarm() && Referral() && Remainder();
}

bool Reader::Outputs() {
  // Each output takes four bar steps. Example for k = 1: variable register 11, units, low register
  // 142, high register 143.
  const int outputs = AnalogueOutputCount();
  for (int k = 0; k < outputs; ++k) {
    const auto index = static_cast<size_t>(k);
    const auto reg = static_cast<int16_t>(10 + k);
    const QVariant variable = Get(reg);
    if (const std::optional<double> v = ToDouble(variable))
      if (const std::optional<int16_t> code = ToInt16(*v)) r_.state.outputVariableCode[index] = *code;
    Record::Output& output = r_.boardCfg.outputs[index];
    output.variable = OptionText(reg, variable);
    if (!Bar()) return false;
    // A variable that did not read keeps the code the output had.
    const int16_t code = r_.state.outputVariableCode[index].value_or(gOutputVariableCode[index]);
    // The units register and value go into state so that ApplyBoardConfigurationState can copy
    // them to the globals.
    output.units = ReadOutputUnitsView(static_cast<int16_t>(k), code);
    r_.state.outputUnitsRegister[index] = output.units->unitsRegister;
    r_.state.outputUnitsValue[index] = output.units->choice.unitsValue;
    if (!Bar()) return false;
    output.low = NumberText(Get(static_cast<int16_t>(140 + 2 * k)), kRangeFormat);
    if (!Bar()) return false;
    output.high = NumberText(Get(static_cast<int16_t>(141 + 2 * k)), kRangeFormat);
    if (!Bar()) return false;
  }
  return true;
}

bool Reader::PulseAndAlarms() {
  const std::optional<double> pulse = ToDouble(Get(13));
  // A pulse mode of 0 means alarms and 1 means frequency; any other value, or no value, gives
  // None. pulseAlarms is true only for 0.
  const bool alarmsMode = pulse && *pulse == 0;
  r_.boardCfg.pulseOutput = alarmsMode                ? Record::PulseOutput::Alarms
                            : (pulse && *pulse == 1) ? Record::PulseOutput::Frequency
                                                     : Record::PulseOutput::None;
  r_.alarms.pulseAlarms = alarmsMode;
  if (!Bar()) return false;

  r_.alarms.untriggeredLevel = OptionText(kUntriggeredLevelRegister, Get(kUntriggeredLevelRegister));
  if (!Bar()) return false;

  const std::optional<int16_t> coverage = Low16(Get(kAlarmCoverageRegister));
  // A word not read from this unit is shown but never written back.
  r_.state.alarmCoverageRead = coverage.has_value();
  if (coverage) r_.state.alarmCoverage = *coverage;
  // A coverage word that did not read is shown from gAlarmCoverage instead.
  const int16_t word = coverage.value_or(gAlarmCoverage);
  Record::Coverage shown;
  shown.general = (word & kCoverageGeneral) != 0;
  for (size_t k = 0; k < 3; ++k) shown.outputs[k] = (word & kCoverageOutputs[k]) != 0;
  if (word & kCoverageUserRange) {
    // The reply count is taken before the probe, so a changed count shows the probe was answered.
    const uint32_t replies = gCommsManager().RepliesReceived();
    if (UserAlarmVariable().isNull()) {
      // Only a unit without the user alarm variable loses the bit: the
      // register is not in its map, or the unit answered that it has no such
      // register (exception 02). A read that went unanswered or failed
      // otherwise (a busy or failing unit), or a coverage word not read from
      // this unit, writes nothing.
      const CCommsManager::Result& read = gCommsManager().LastResult();
      constexpr uint8_t kIllegalDataAddress = 2;
      const bool refused = !gDatabase().IsSupportedRegister(kUserAlarmVariableRegister) ||
                           (gCommsManager().RepliesReceived() != replies &&
                            read.outcome == CCommsManager::Outcome::Exception &&
                            read.exceptionCode == kIllegalDataAddress);
      if (coverage && refused) {
        // The recorded state is cleared as well, so the global matches the word written back.
        const auto cleared = static_cast<int16_t>(word & ~kCoverageUserRange);
        r_.state.alarmCoverage = cleared;
        gDatabase().SetValue(kAlarmCoverageRegister, QVariant::fromValue<int16_t>(cleared));
      }
    } else {
      // A present variable checks the row. Outside Alarms mode, userRangeEnabled stays empty and
      // the row's controls keep their state.
      shown.userRange = true;
      // The row opens only where the pulse output carries the alarms.
      if (alarmsMode) shown.userRangeEnabled = true;
    }
  } else {
    // A clear bit both unchecks and disables the user range row.
    shown.userRange = false;
    shown.userRangeEnabled = false;
  }
  r_.alarms.coverage = shown;
  return Bar();
}

bool Reader::SpecialFunction() {
  Record::SpecialFunction& shown = r_.specialFunction;
  const QVariant type = Get(kSpecialFunctionTypeRegister);
  if (const std::optional<int16_t> code = Low16(type)) r_.state.specialFunctionType = *code;
  shown.type = OptionText(kSpecialFunctionTypeRegister, type);
  r_.boardCfg.specialFunctionType = shown.type;
  if (!Bar()) return false;
  // A type that did not read falls back to gSpecialFunctionType for the inputs and units.
  const int16_t fnType = r_.state.specialFunctionType.value_or(gSpecialFunctionType);
  shown.inputsFor = fnType;
  shown.name = OptionText(kSpecialFunctionNameRegister, Get(kSpecialFunctionNameRegister));
  if (!Bar()) return false;
  shown.units = QuadraticUnitsFor(fnType);
  if (!Bar()) return false;
  // Four consecutive registers. waterDensity is set only when the water density register is one of
  // them and its value reads.
  for (int i = 0; i < 4; ++i) {
    const auto reg = static_cast<int16_t>(kQuadraticParameterRegister + i);
    const QVariant value = Get(reg);
    shown.parameters[static_cast<size_t>(i)] = NumberText(value, kFactorFormat);
    // The density of water as plain text, in the decimal symbol of the
    // settings like every other box of the window.
    if (reg == kWaterDensityRegister && PlainText(value))
      shown.waterDensity = ShownNumber{StandardNumberText(value), ToDouble(value)};
    if (!Bar()) return false;
  }
  shown.densityA = NumberText(Get(kProductADensityRegister), kFactorFormat);
  if (!Bar()) return false;
  shown.densityB = NumberText(Get(kProductBDensityRegister), kFactorFormat);
  return Bar();
}

bool Reader::UserAlarm() {
  const QVariant variable = UserAlarmVariable();
  QString text = QStringLiteral("N/A");
  // A unit without the variable shows "N/A" and records code 0 for row 3.
  if (variable.isNull()) {
    r_.state.outputVariableCode[3] = 0;
  } else {
    if (const std::optional<int16_t> code = Low16(variable)) r_.state.outputVariableCode[3] = *code;
    text = OptionText(kUserAlarmVariableRegister, variable);
  }
  r_.alarms.userVariable = text;
  // Two bar steps follow the variable, with no read between them.
  if (!Bar() || !Bar()) return false;
  r_.alarms.userLow = NumberText(Get(kUserAlarmLowRegister), kRangeFormat);
  if (!Bar()) return false;
  r_.alarms.userHigh = NumberText(Get(kUserAlarmHighRegister), kRangeFormat);
  return Bar();
}

bool Reader::Referral() {
  using namespace ProductReferral;
  Record::ApiReferral& shown = r_.apiReferral;
  const QVariant k0 = Get(kK0Register);
  shown.k0 = NumberText(k0, kFactorFormat);
  // After K0 the stop is tested without a bar step; the bar advances only after K1.
  if (!Going()) return false;
  const QVariant k1 = Get(kK1Register);
  shown.k1 = NumberText(k1, kFactorFormat);
  if (!Bar()) return false;

  const std::optional<double> product = ToDouble(Get(kProductRegister));
  shown.productReached = true;
  // Under kUserFactors, the position comes from K0 and K1, with 0 used for a factor that did not
  // read. Only a whole number in 0..kProducts-1 is selected; 2.5 or -1 select nothing.
  if (product) {
    const double position = *product == static_cast<double>(kUserFactors)
                                ? ProductTypeFromAPIFactors(Single(k0).value_or(0), Single(k1).value_or(0))
                                : *product;
    if (position >= 0 && position < static_cast<double>(kProducts) && position == static_cast<int>(position))
      shown.product = static_cast<int>(position);
  }
  if (!Bar()) return false;

  const QVariant t = Get(kReferenceTemperatureRegister);
  t_ = Single(t);
  p_ = Single(Get(kReferencePressureRegister));
  if (t_) {
    Record::Reference reference;
    // Exactly 15 means Metric and exactly 60 means Imperial. Any other temperature becomes the
    // user temperature, with its text.
    if (*t_ == 15.0f) reference.standard = Reference::Metric;
    else if (*t_ == 60.0f) reference.standard = Reference::Imperial;
    else reference.userTemperature = NumberText(t, kFactorFormat);
    shown.reference = reference;
  }
  if (!Going()) return false;

  // Shown only: the box writes what the user types, not what was read.
  shown.secondReference = NumberText(Get(kSecondReferenceTemperatureRegister), kFactorFormat);
  return Bar();
}

bool Reader::Remainder() {
  Record::BoardCfg& cfg = r_.boardCfg;
  // Registers 146, 26 and 9 are the line pressure, pressure units and averaging time written by
  // the editing functions.
  cfg.pressure = NumberText(Get(146), kRangeFormat);
  if (!Bar()) return false;
  cfg.pressureUnits = OptionText(26, Get(26));
  if (!Bar()) return false;
  cfg.averaging = OptionText(9, Get(9));
  if (!Bar()) return false;

  // Bit 0 of register 49 selects the referral. Example: 3 gives API, 2 gives Matrix, and a failed
  // read gives None.
  const std::optional<int32_t> software = ToInt32(ToDouble(Get(49)).value_or(NAN));
  cfg.densityReferral = !software          ? Record::DensityReferral::None
                        : (*software & 1) ? Record::DensityReferral::Api
                                          : Record::DensityReferral::Matrix;
  // The type list follows the referral mode; the type the unit already has
  // is selected quietly, so nothing is written back. Without a value read
  // the list stays as it was.
  const QVariant type = Get(kSpecialFunctionTypeRegister);
  // The type register is read again here, so the list entry reflects the value just read.
  if (!type.isNull())
    r_.specialFunction.typeList =
        Record::TypeList{gDatabase().OptionStrings(kSpecialFunctionTypeRegister), SpecialFunctionTypeEntry(type)};
  if (!Bar()) return false;
  t_ = Single(Get(ProductReferral::kReferenceTemperatureRegister));
  if (!Bar()) return false;
  p_ = Single(Get(ProductReferral::kReferencePressureRegister));
  if (!Bar()) return false;
  // Built from the re-read temperature and pressure, either of which may be empty.
  r_.apiReferral.conditions = Record::Conditions{ProductReferral::ReferenceFromConditions(t_, p_)};
  ReadAnalogueOutputSetup(3);
  // No bar step follows the output setup read; only the stop is tested.
  return Going();
}

}  // namespace

bool ReadBoardConfigurationRecord(BoardConfigurationRecord& record, const std::function<void()>& step) {
  // The Reader is built and run in one expression, so its reference to step stays valid.
  return Reader(record, step).Run();
}

// Only fields that were set are copied; an empty field leaves its global as it was.
// outputVariableCode includes index 3, the user alarm variable.
void ApplyBoardConfigurationState(const BoardConfigurationRecord::State& state) {
  for (size_t k = 0; k < state.outputVariableCode.size(); ++k)
    if (state.outputVariableCode[k]) gOutputVariableCode[k] = *state.outputVariableCode[k];
  for (size_t k = 0; k < state.outputUnitsRegister.size(); ++k) {
    if (state.outputUnitsRegister[k]) gOutputUnitsRegister[k] = *state.outputUnitsRegister[k];
    if (state.outputUnitsValue[k]) gOutputUnitsValue[k] = *state.outputUnitsValue[k];
  }
  if (state.alarmCoverageRead) gAlarmCoverageRead = *state.alarmCoverageRead;
  if (state.alarmCoverage) gAlarmCoverage = *state.alarmCoverage;
  if (state.specialFunctionType) gSpecialFunctionType = *state.specialFunctionType;
}
