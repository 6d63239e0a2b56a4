// The windows' side of the board configuration read: each window shows its
// part of the record, in the order the read filled it. Option buttons and
// lists are set quietly, so that their handlers write nothing back.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/ScopeGuards.h"
#include "configuration/BoardConfigurationRecord.h"
#include "configuration/FloatEntryBox.h"
#include "configuration/FrmAPIref.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/FrmMatRef.h"
#include "configuration/FrmSpecFN.h"
#include "device/OptionLookups.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/HyperlinkLabel.h"
#include "platform/forms/OptionGroup.h"

namespace {

using Record = BoardConfigurationRecord;

// Each helper leaves its control untouched when the record has no value. A part the read never
// reached keeps what the window already showed.
void SetText(QLabel* label, const std::optional<QString>& text) {
  if (text) label->setText(*text);
}
void SetText(QLineEdit* box, const std::optional<ShownNumber>& number) {
  if (number) ShowNumber(box, *number);
}
void SetCaption(HyperlinkLabel* label, const std::optional<QString>& text) {
  if (text) label->SetCaption(*text);
}

// The slave address text is always set; the serial only when it was read.
void ApplyHeader(const Record& record, QLabel* slave, QLabel* serial) {
  slave->setText(record.slave);
  SetText(serial, record.serial);
}

}  // namespace

// The control arrays indexed by k must have an entry for every element of part.outputs.
void FrmBoardCfg::ApplyBoardConfiguration(const BoardConfigurationRecord& record) {
  SetText(LblSerial, record.serial);
  const Record::BoardCfg& part = record.boardCfg;
  SetText(LblUnitType, part.unitType);
  for (size_t k = 0; k < part.outputs.size(); ++k) {
    const Record::Output& output = part.outputs[k];
    SetCaption(LblOutVar[k], output.variable);
    if (output.units) ShowOutputUnits(static_cast<int>(k), *output.units);
    SetText(Txt4Val[k], output.low);
    SetText(Txt20Val[k], output.high);
  }
  // The group is cleared first, so a None mode leaves neither option selected. Selecting under the
  // guard raises no handler. The alarms button is enabled only in Alarms mode.
  if (part.pulseOutput) {
    const SuppressEventsGuard quiet;
    PulseOutput->Select(OptionGroup::kNone);
    if (*part.pulseOutput == Record::PulseOutput::Alarms) PulseOutput->Select(0);
    else if (*part.pulseOutput == Record::PulseOutput::Frequency) PulseOutput->Select(1);
    BtnCfgAlarms->setEnabled(*part.pulseOutput == Record::PulseOutput::Alarms);
  }
  SetText(LblFNtype, part.specialFunctionType);
  SetText(TxtPressure, part.pressure);
  SetCaption(LblPressUnits, part.pressureUnits);
  SetCaption(LblAvg, part.averaging);
  // Option 1 is API and option 0 is matrix; None leaves both cleared.
  if (part.densityReferral) {
    const SuppressEventsGuard quiet;
    DensityReferral->Select(OptionGroup::kNone);
    if (*part.densityReferral == Record::DensityReferral::Api) DensityReferral->Select(1);
    else if (*part.densityReferral == Record::DensityReferral::Matrix) DensityReferral->Select(0);
  }
}

void FrmAlarms::ApplyBoardConfiguration(const BoardConfigurationRecord& record) {
  ApplyHeader(record, LblSlave, LblSerial);
  const Record::Alarms& part = record.alarms;
  // A unit in frequency mode ends with the state of the true call. A unit in Alarms mode ends with
  // the state of the false call that follows it.
  if (part.pulseAlarms) {
    // The read sets the frequency output's state first, then the alarms'.
    FollowPulseOutput(true);
    if (*part.pulseAlarms) FollowPulseOutput(false);
  }
  // The level shows both as the label text and as the combo box's selection, found by its text.
  if (part.untriggeredLevel) {
    LblState->setText(*part.untriggeredLevel);
    SelectComboItemByText(CmbState, *part.untriggeredLevel, false);
  }
  // The check boxes are set quietly. userRange and userRangeEnabled change their controls only
  // when the read set them. DisableUserAlarmControls takes the negation, so an enabled row passes
  // false.
  if (part.coverage) {
    const SuppressEventsGuard quiet;
    const Record::Coverage& coverage = *part.coverage;
    BtnGeneral->setChecked(coverage.general);
    for (size_t k = 0; k < coverage.outputs.size(); ++k) BtnOutput[k]->setChecked(coverage.outputs[k]);
    if (coverage.userRange) BtnSpecial->setChecked(*coverage.userRange);
    if (coverage.userRangeEnabled) DisableUserAlarmControls(!*coverage.userRangeEnabled);
  }
  // Row 3 of the output arrays holds the user alarm range.
  SetText(LblOutVar[3], part.userVariable);
  SetText(Txt4Val[3], part.userLow);
  SetText(Txt20Val[3], part.userHigh);
}

void FrmSpecFN::ApplyBoardConfiguration(const BoardConfigurationRecord& record) {
  ApplyHeader(record, LblSlave, LblSerial);
  const Record::SpecialFunction& part = record.specialFunction;
  SetText(LblFNtype, part.type);
  // The inputs are arranged for the function type before its name, units and parameters are shown.
  if (part.inputsFor) ArrangeInputs(*part.inputsFor);
  SetText(LblFNname, part.name);
  if (part.units) ShowQuadraticUnits(*part.units);
  for (size_t i = 0; i < part.parameters.size(); ++i) SetText(TxtFNparam[i], part.parameters[i]);
  SetText(TxtDensWater, part.waterDensity);
  SetText(TxtDensA, part.densityA);
  SetText(TxtDensB, part.densityB);
  // The list is filled and its entry selected with events suppressed, so nothing is written back.
  if (part.typeList) {
    const SuppressEventsGuard quiet;
    ShowTypeList(part.typeList->items, part.typeList->entry);
  }
}

// Resets to the unit's own conditions on every apply, before any referral value is shown.
void FrmAPIref::ApplyBoardConfiguration(const BoardConfigurationRecord& record) {
  ApplyHeader(record, LblSlave, LblSerial);
  userReferenceChosen_ = false;  // the unit's own conditions from here on
  const Record::ApiReferral& part = record.apiReferral;
  SetText(TxtK0, part.k0);
  SetText(TxtK1, part.k1);
  // The product box's state is updated whenever the read reached the product. The list index
  // changes only when a valid position was read.
  if (part.productReached) {
    if (part.product) {
      const SuppressEventsGuard quiet;
      CmbProduct->SetListIndex(*part.product);
    }
    FactorBoxStateFromProductType();
  }
  // Maps a read standard to its option button; any standard other than Metric gives kImperial.
  auto optionOf = [](ProductReferral::Reference standard) {
    return standard == ProductReferral::Reference::Metric ? kMetric : kImperial;
  };
  // No standard means a user temperature. The user box is filled, and it and its legend enabled,
  // only then.
  if (part.reference) {
    const SuppressEventsGuard quiet;
    const bool user = !part.reference->standard;
    Reference->Select(user ? kUserTemperature : optionOf(*part.reference->standard));
    if (user) ShowNumber(txtUserTemp, part.reference->userTemperature);
    txtUserTemp->setEnabled(user);
    lblUserTempLegend->setEnabled(user);
  }
  SetText(txtRefTemp2, part.secondReference);
  // Applied after the reference. A metric or imperial choice is replaced by the standard derived
  // from both temperature and pressure, or cleared when none is derived. A user-temperature choice
  // stays unless a standard is derived.
  if (part.conditions) {
    const SuppressEventsGuard quiet;
    if (Reference->IsSelected(kMetric) || Reference->IsSelected(kImperial)) Reference->Select(OptionGroup::kNone);
    if (part.conditions->standard) Reference->Select(optionOf(*part.conditions->standard));
  }
}

// This window takes only the slave and serial from the record.
void FrmMatRef::ApplyBoardConfiguration(const BoardConfigurationRecord& record) {
  ApplyHeader(record, LblSlave, LblSerial);
}
