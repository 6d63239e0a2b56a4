/*
 * Drives the dynamic board configuration window: Logic reads the unit's registers into the view on
 * load, writes each user choice back, and checks box entries against a per-box rule. loading_ is
 * the shared switch. While it is set, the selection handlers that run during the load change only
 * the display and write nothing, and the load clears it briefly where a write is wanted. Limit
 * boxes also feed the live 4 mA and 20 mA tables of analogue output set 3, so the gauge follows
 * what is typed.
 */
#include "configuration/DynamicBoardCfg.h"

#include <QVariant>
#include <cmath>
#include <limits>
#include <optional>

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/VbNumber.h"
#include "configuration/AnalogueOutputSetup.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "device/OptionLookups.h"
#include "platform/Auxlib.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"

namespace DynamicCfg {

namespace {

constexpr int16_t kVariableRegister = 10;
constexpr int16_t kSecondOutputRegister = 11;
constexpr int16_t kAveragingRegister = 9;
constexpr int16_t kTrapCountRegister = 137;
constexpr int16_t kDifferenceRegister = 138;
constexpr int16_t kSourceRegister = 54;
constexpr int16_t kDensityValueRegister = 55;
constexpr int16_t kRefTemperatureRegister = 1;
constexpr int16_t kDensityUnitsRegister = 3;
constexpr int16_t kBaseDensityUnitsRegister = 4;
constexpr int16_t kTemperatureUnitsRegister = 5;
constexpr int16_t kDynViscosityUnitsRegister = 421;
constexpr int16_t kFirstRange2VFactor = 426;
constexpr int16_t kFirstRange1VFactor = 422;
constexpr int16_t kBoardCfgTableSet = 3;

// Indexed by Box, each entry gives the register a commit writes, the key filter's data type, and
// the output (-1 for none) and end whose live range the box sets; entries 7 to 12 are the V-factor
// boxes, range 2 before range 1.
constexpr BoxRule kRules[kBoxes] = {
    {140, 1, 0, false}, {141, 1, 0, true}, {142, 1, 1, false}, {143, 1, 1, true}, {55, 1, -1, false},
    {55, 1, -1, false}, {1, 1, -1, false}, {426, 2, -1, false}, {427, 2, -1, false}, {428, 2, -1, false},
    {422, 2, -1, false}, {423, 2, -1, false}, {424, 2, -1, false},
};

Box VFactorBox(int k) { return static_cast<Box>(static_cast<int>(Box::VFactor0) + k); }

bool HasSecondOutput() { return gDatabase().IsSupportedRegister(kSecondOutputRegister); }

void WriteInteger(int16_t reg, int32_t value) { gDatabase().SetValue(reg, QVariant::fromValue(value)); }

// The number of a limit box's text as the output's live range, in single
// precision (a magnitude beyond it becomes an infinity of its sign).
void SetLiveRange(const BoxRule& rule, const QString& text) {
  if (rule.liveOutput < 0) return;
  const double v = Auxlib::IntlVal(text);
  // A magnitude such as 1e40 becomes positive infinity instead of going through a float conversion
  // that cannot hold it.
  const float entry = std::fabs(v) <= std::numeric_limits<float>::max()
                          ? static_cast<float>(v)
                          : std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(v > 0 ? 1 : -1));
  (rule.liveIs20mA ? gOut20mAValue : gOut4mAValue)[kBoardCfgTableSet][rule.liveOutput] = entry;
}

}  // namespace

BoxRule RuleOf(Box box) { return kRules[static_cast<int>(box)]; }

bool AcceptsKey(QChar key, int16_t dataType, QChar decimalSymbol) {
  // Backspace and digits pass for every type; types 1 and 2 also take the decimal symbol and
  // minus, and type 2 also takes an exponent letter.
  if (key == QChar(8) || (key >= u'0' && key <= u'9')) return true;
  if ((dataType == 1 || dataType == 2) && (key == decimalSymbol || key == u'-')) return true;
  return dataType == 2 && (key == u'E' || key == u'e');
}

int BubbleFromTrapCount(double trapCount) {
  // Counts from 1 to 3 read as medium, so the 2 that BubblePairOf writes for medium reads back the
  // same, and 4 or more reads as high.
  if (trapCount == 0) return kBubbleOff;
  return trapCount >= 4 ? kBubbleHigh : kBubbleMedium;
}

BubblePair BubblePairOf(int bubble) {
  switch (bubble) {
    case kBubbleOff:
      return {0, 500};
    case kBubbleHigh:
      return {4, 1};
    default:
      return {2, 5};
  }
}

int VariableFromRegister(double value) {
  for (int v : {kDensity, kTemperature, kDynamic, kKinematic})
    if (value == v) return v;
  return kNone;
}

Layout LayoutForUnit() {
  // Two V-factor ranges start at software version 110, matching the load's test of a version above
  // 109.
  return {.twoVFactorRanges = gConnectedUnit().SoftwareVersion() >= 110, .secondOutput = HasSecondOutput()};
}

// Each step reads only while every read before it gave a value; the first
// empty read ends the reading. A selection's handler runs inside the step.
void Logic::LoadCurrentValues() {
  // Set before any list fill or selection so that their handlers write nothing back.
  loading_ = true;
  view_.Repaint();
  Cursor::SetHourglass();
  view_.FillOptionList(List::TemperatureUnits, kTemperatureUnitsRegister);
  view_.FillOptionList(List::DensityUnits, kDensityUnitsRegister);
  view_.FillOptionList(List::DynViscosityUnits, kDynViscosityUnitsRegister);
  view_.AddListEntry(List::KinViscosityUnits, QStringLiteral("cSt"));
  view_.FillOptionList(List::Averaging, kAveragingRegister);

  bool failed = false;
  // The register's value, or none once a read has failed.
  auto read = [&](int16_t reg) -> std::optional<QVariant> {
    if (failed) return std::nullopt;
    QVariant v = gDatabase().GetValue(reg);
    if (v.isNull()) {
      failed = true;
      return std::nullopt;
    }
    return v;
  };
  auto fill = [&](int16_t reg, std::initializer_list<Box> boxes) {
    if (const auto v = read(reg))
      for (Box b : boxes) view_.SetBoxText(b, ShownNumber{StandardNumberText(*v), ToDouble(*v)});
  };
  auto selectOption = [&](int16_t reg, List list) {
    if (const auto v = read(reg))
      view_.SelectListIndex(list, OptionPositionFromValueText(reg, StandardNumberText(*v)));
  };

  // With no slave selected, nothing is read, but the kinematic list and the output tables below
  // are still set.
  if (GetSelectedSlaveAddress() > 0) {
    if (const auto v = read(kVariableRegister)) {
      view_.SelectVariable(kNone);
      const int variable = VariableFromRegister(ToDouble(*v).value_or(-1));
      if (variable != kNone) {
        view_.SelectVariable(variable);
      } else {
        // A variable this window does not offer: the output is set to dynamic viscosity.
        loading_ = false;
        view_.SelectVariable(kDynamic);
        loading_ = true;
      }
    }
    fill(140, {Box::Limit4mA1});
    fill(141, {Box::Limit20mA1});
    if (const auto v = read(kAveragingRegister))
      if (const auto index = ToInt32(ToDouble(*v).value_or(-2))) view_.SelectListIndex(List::Averaging, *index);
    if (const auto v = read(kTrapCountRegister)) {
      view_.SelectBubble(kNone);
      // A non-numeric count counts as 1 and selects medium; the handler writes nothing while
      // loading.
      view_.SelectBubble(BubbleFromTrapCount(ToDouble(*v).value_or(1)));
    }
    for (int k = 0; k < 3; ++k) fill(static_cast<int16_t>(kFirstRange2VFactor + k), {VFactorBox(k)});
    // The range 1 factors, registers 422 to 424, are read only when the software version is above
    // 109.
    if (gConnectedUnit().SoftwareVersion() > 109)
      for (int k = 0; k < 3; ++k) fill(static_cast<int16_t>(kFirstRange1VFactor + k), {VFactorBox(3 + k)});
    // Skipped after a failed read; otherwise loading_ is cleared so that SourceClicked writes
    // kFromRefDensity to register 54 and shows the matching controls.
    if (!failed) {
      // The unit derives line density from the referred density on every opening.
      view_.SelectSource(kNone);
      loading_ = false;
      view_.SelectSource(kFromRefDensity);
      loading_ = true;
    }
    // One register fills both density boxes.
    fill(kDensityValueRegister, {Box::LineDensity, Box::RefDensity});
    fill(kRefTemperatureRegister, {Box::RefTemperature});
    selectOption(kDensityUnitsRegister, List::DensityUnits);
    selectOption(kTemperatureUnitsRegister, List::TemperatureUnits);
    selectOption(kDynViscosityUnitsRegister, List::DynViscosityUnits);
    if (failed)
      view_.ReportError(QStringLiteral("Unable to read one or more parts of the configuration."),
                        QStringLiteral("Communications Error"));
  }

  // The kinematic list's only entry, cSt, is selected whatever was read.
  view_.SelectListIndex(List::KinViscosityUnits, 0);
  ReadAnalogueOutputSetup(kBoardCfgTableSet);
  Cursor::SetDefault();
  loading_ = false;
}

void Logic::VariableClicked() {
  // Captions and limits follow the selection even while loading.
  refreshUnitsLabels();
  if (loading_) return;
  const int variable = view_.SelectedVariable();
  if (variable == kNone) return;
  WriteInteger(kVariableRegister, variable);
  // Read again after the write so the limit boxes show what the unit holds for the new variable.
  readOutputLimits();
  // The output tables are refreshed only while the live display is on.
  if (gBoardCfgLiveActive) ReadAnalogueOutputSetup(kBoardCfgTableSet);
}

void Logic::BubbleClicked(int bubble) {
  if (loading_) return;
  const BubblePair pair = BubblePairOf(bubble);
  // Off writes 0 and 500, high writes 4 and 1, and medium writes 2 and 5 to registers 137 and 138.
  WriteInteger(kTrapCountRegister, pair.trapCount);
  WriteInteger(kDifferenceRegister, pair.differenceMicroseconds);
}

void Logic::SourceClicked(int source) {
  // The density controls switch even during loading; only the register write waits for it to end.
  view_.ShowDensityControls(source == kEnteredValue, source != kEnteredValue, source == kFromRefDensity);
  if (!loading_) WriteInteger(kSourceRegister, source);
}

void Logic::AveragingClicked() {
  const int index = view_.ListIndex(List::Averaging);
  // The list position is written as it stands; -1, meaning no selection, writes nothing.
  if (!loading_ && index >= 0) WriteInteger(kAveragingRegister, index);
}

void Logic::writeOption(int16_t reg, List list) {
  const int position = view_.ListIndex(list);
  if (loading_ || position < 0) return;
  // The list position becomes the option's value through the register's option list.
  const int32_t value = OptionValueFromPosition(reg, static_cast<int16_t>(position));
  WriteInteger(reg, value);
  // The base density takes the line density's units.
  if (reg == kDensityUnitsRegister) WriteInteger(kBaseDensityUnitsRegister, value);
}

void Logic::DensityUnitsClicked() {
  writeOption(kDensityUnitsRegister, List::DensityUnits);
  refreshUnitsLabels();
  view_.SetDensityUnitsText(view_.ListText(List::DensityUnits));
  // Register 55 is read again into both boxes so they show what the unit reports after the change
  // of units.
  readInto(kDensityValueRegister, {Box::LineDensity, Box::RefDensity});
}

void Logic::TemperatureUnitsClicked() {
  writeOption(kTemperatureUnitsRegister, List::TemperatureUnits);
  refreshUnitsLabels();
  view_.SetTemperatureUnitsText(view_.ListText(List::TemperatureUnits));
  readInto(kRefTemperatureRegister, {Box::RefTemperature});
}

void Logic::DynViscosityUnitsClicked() {
  writeOption(kDynViscosityUnitsRegister, List::DynViscosityUnits);
  refreshUnitsLabels();
}

void Logic::KinViscosityUnitsClicked() { refreshUnitsLabels(); }

void Logic::refreshUnitsLabels() {
  List output1 = List::TemperatureUnits;
  // Output 1's caption takes the units of the chosen variable, and temperature or no choice both
  // fall to temperature units; the second caption always shows temperature units.
  switch (view_.SelectedVariable()) {
    case kDynamic:
      output1 = List::DynViscosityUnits;
      break;
    case kKinematic:
      output1 = List::KinViscosityUnits;
      break;
    case kDensity:
      output1 = List::DensityUnits;
      break;
    default:
      break;
  }
  auto caption = [](const QString& units) { return QStringLiteral("(Units: %1)").arg(units); };
  view_.SetUnitsCaptions(caption(view_.ListText(output1)), caption(view_.ListText(List::TemperatureUnits)));
  readOutputLimits();
}

void Logic::readOutputLimits() {
  readInto(140, {Box::Limit4mA1});
  readInto(141, {Box::Limit20mA1});
  // Registers 142 and 143 are read only when register 11 is supported.
  if (!HasSecondOutput()) return;
  readInto(142, {Box::Limit4mA2});
  readInto(143, {Box::Limit20mA2});
}

// An empty read leaves the boxes as they are.
void Logic::readInto(int16_t reg, std::initializer_list<Box> boxes) {
  const QVariant v = gDatabase().GetValue(reg);
  if (v.isNull()) return;
  for (Box b : boxes) view_.SetBoxText(b, ShownNumber{StandardNumberText(v), ToDouble(v)});
}

bool Logic::BoxKey(Box box, QChar key, const QString& textBefore) {
  const BoxRule rule = RuleOf(box);
  // A key whose loss would change the number goes in; the commit refuses it.
  const bool accepted = AcceptsKey(key, rule.dataType, GetDecimalSymbol()) || ChangesNumberIfDropped(key);
  // The live range takes the text as it was before this key, not with it.
  SetLiveRange(rule, textBefore);
  return accepted;
}

EntryOutcome Logic::BoxCommit(Box box, const QString& text) {
  const BoxRule rule = RuleOf(box);
  const QChar symbol = GetDecimalSymbol();
  const CheckedEntry entry =
      CheckEntry(text,
                 {QStringLiteral("You must supply a value."), QStringLiteral("Value must be a valid number."),
                  OutOfRangeMessage(QStringLiteral("Value"))},
                 [&rule, symbol](QChar c) { return AcceptsKey(c, rule.dataType, symbol) ? c : QChar(); });
  // A reverted entry writes nothing and leaves the live range as it was.
  if (entry.refusal == EntryOutcome::Reverted) return EntryOutcome::Reverted;
  // Only a value that passed every check reaches the register.
  if (entry.value) gDatabase().SetValue(rule.reg, QVariant::fromValue(*entry.value));
  // Also a refused entry sets the live range: the gauge follows the box.
  SetLiveRange(rule, text);
  // Otherwise the refusal that CheckEntry gave is returned.
  return entry.value ? EntryOutcome::Written : entry.refusal;
}

// Showing a box's text, without a key or a commit, also sets the live range.
void Logic::BoxShown(Box box, const QString& text) { SetLiveRange(RuleOf(box), text); }

}  // namespace DynamicCfg
