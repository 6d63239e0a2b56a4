#include "configuration/BoardConfigurationRead.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <optional>

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/VbNumber.h"
#include "configuration/AlarmSettings.h"
#include "configuration/AnalogueOutputSetup.h"
#include "configuration/FrmAPIref.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/FrmMatRef.h"
#include "configuration/FrmSpecFN.h"
#include "configuration/OutputUnits.h"
#include "configuration/ProductReferral.h"
#include "configuration/SpecialFunction.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/OptionLookups.h"
#include "platform/ClickableLabel.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/HyperlinkLabel.h"
#include "platform/forms/OptionGroup.h"
#include "windows/FrmCfgProgress.h"
#include "windows/FrmError.h"
#include "windows/PictureBox.h"
#include "windows/Windows.h"

namespace {

constexpr int16_t kStepsOfThreeOutputs = 39;
constexpr int16_t kRangeFormat = 4;
constexpr int16_t kFactorFormat = 16;

QVariant Get(int16_t reg) { return gDatabase().GetValue(reg); }
QString OptionText(int16_t reg, const QVariant& value) { return gTextManager().FormatValue(reg, value, QStringLiteral("TO")); }
QString NumberText(const QVariant& value, int16_t code) { return FormatNumberByCode(value, code); }

// The value's plain text (serial numbers, the water density); none when empty.
std::optional<QString> PlainText(const QVariant& value) {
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

std::optional<float> Single(const QVariant& value) {
  const std::optional<double> v = ToDouble(value);
  if (!v) return std::nullopt;
  return static_cast<float>(*v);
}

// A unit without the user alarm variable refuses it: no failure of the read.
QVariant UserAlarmVariable() {
  CCommsManager::RefusalExpected probing(gCommsManager());
  return Get(kUserAlarmVariableRegister);
}

class Read {
 public:
  void Run();

 private:
  // A bar step followed by the stop test; false when the read stops.
  bool Bar() {
    UpdateProgressBar(progress_ ? progress_->PicProgress : nullptr, 1);
    return !gAbortRequested;
  }
  static bool Going() { return !gAbortRequested; }
  void Stopped();
  void Finish();
  bool Outputs();
  bool PulseAndAlarms();
  bool SpecialFunction();
  bool UserAlarm();
  bool Referral();
  bool Remainder();

  QPointer<FrmBoardCfg> cfg_;
  QPointer<FrmCfgProgress> progress_;
  int16_t errorsAtStart_ = 0;
  float k0_ = 0;
  float k1_ = 0;
  std::optional<float> t_;
  std::optional<float> p_;
};

void Read::Run() {
  FrmBoardCfg& cfg = Window<FrmBoardCfg>();
  cfg_ = &cfg;
  errorsAtStart_ = gModbusErrorCount;
  cfg.setEnabled(false);
  Cursor::SetHourglass();
  const double slave = RoundHalfEven(ToDouble(QVariant(cfg.LblSlave->text())).value_or(0));
  FrmCfgProgress& progress = Window<FrmCfgProgress>();
  progress_ = &progress;
  progress.show();
  progress.repaint();
  QCoreApplication::processEvents();
  gProgressTotal = kStepsOfThreeOutputs;
  UpdateProgressBar(progress_ ? progress_->PicProgress : nullptr, 0);
  const QString slaveText = QString::number(slave, 'g', 15);
  Window<FrmMatRef>().LblSlave->setText(slaveText);
  Window<FrmAPIref>().LblSlave->setText(slaveText);
  Window<FrmAlarms>().LblSlave->setText(slaveText);
  Window<FrmSpecFN>().LblSlave->setText(slaveText);

  if (const std::optional<QString> serial = PlainText(Get(203))) {
    for (QLabel* label : {cfg.LblSerial, Window<FrmMatRef>().LblSerial, Window<FrmAPIref>().LblSerial,
                          Window<FrmAlarms>().LblSerial, Window<FrmSpecFN>().LblSerial})
      label->setText(*serial);
  }
  if (!Bar()) return Stopped();
  if (cfg_) cfg_->LblUnitType->setText(gTextManager().FormatValue(204, Get(204), QString()));
  if (!Bar()) return Stopped();
  if (!Outputs() || !PulseAndAlarms() || !SpecialFunction() || !UserAlarm() || !Referral() || !Remainder())
    return Stopped();
  Finish();
}

bool Read::Outputs() {
  const int outputs = AnalogueOutputCount();
  for (int k = 0; k < outputs; ++k) {
    const auto reg = static_cast<int16_t>(10 + k);
    const QVariant variable = Get(reg);
    if (const std::optional<double> v = ToDouble(variable))
      if (const std::optional<int16_t> code = ToInt16(*v)) gOutputVariableCode[k] = *code;
    if (cfg_) cfg_->LblOutVar[static_cast<size_t>(k)]->SetCaption(OptionText(reg, variable));
    if (!Bar()) return false;
    RefreshOutputUnits(static_cast<int16_t>(k));
    if (!Bar()) return false;
    const QString low = NumberText(Get(static_cast<int16_t>(140 + 2 * k)), kRangeFormat);
    if (cfg_) cfg_->Txt4Val[static_cast<size_t>(k)]->setText(low);
    if (!Bar()) return false;
    const QString high = NumberText(Get(static_cast<int16_t>(141 + 2 * k)), kRangeFormat);
    if (cfg_) cfg_->Txt20Val[static_cast<size_t>(k)]->setText(high);
    if (!Bar()) return false;
  }
  return true;
}

bool Read::PulseAndAlarms() {
  const std::optional<double> pulse = ToDouble(Get(13));
  if (cfg_) {
    const SuppressEventsGuard quiet;
    cfg_->PulseOutput->Select(OptionGroup::kNone);
    SetPulseOutputMode(true);
    if (pulse && *pulse == 0) {
      cfg_->PulseOutput->Select(0);
      SetPulseOutputMode(false);
    } else if (pulse && *pulse == 1) {
      cfg_->PulseOutput->Select(1);
    }
  }
  if (!Bar()) return false;

  FrmAlarms& alarms = Window<FrmAlarms>();
  const QString state = OptionText(kUntriggeredLevelRegister, Get(kUntriggeredLevelRegister));
  alarms.LblState->setText(state);
  SelectComboItemByText(alarms.CmbState, state, false);
  if (!Bar()) return false;

  const std::optional<int16_t> coverage = Low16(Get(kAlarmCoverageRegister));
  // A word not read from this unit is shown but never written back.
  gAlarmCoverageRead = coverage.has_value();
  if (coverage) gAlarmCoverage = *coverage;
  {
    const SuppressEventsGuard quiet;
    FrmAlarms& a = Window<FrmAlarms>();
    a.BtnGeneral->setChecked(gAlarmCoverage & kCoverageGeneral);
    for (int k = 0; k < 3; ++k) a.BtnOutput[static_cast<size_t>(k)]->setChecked(gAlarmCoverage & kCoverageOutputs[k]);
    if (gAlarmCoverage & kCoverageUserRange) {
      const uint32_t replies = gCommsManager().RepliesReceived();
      if (UserAlarmVariable().isNull()) {
        // Only a unit without the user alarm variable loses the bit: the
        // register is not in its map, or the unit answered and refused it.
        // A read that went unanswered, or a coverage word not read from this
        // unit, writes nothing.
        const bool refused = !gDatabase().IsSupportedRegister(kUserAlarmVariableRegister) ||
                             gCommsManager().RepliesReceived() != replies;
        if (coverage && refused) {
          gAlarmCoverage = static_cast<int16_t>(gAlarmCoverage & ~kCoverageUserRange);
          gDatabase().SetValue(kAlarmCoverageRegister, QVariant::fromValue<int16_t>(gAlarmCoverage));
        }
      } else {
        a.BtnSpecial->setChecked(true);
        if (cfg_ && cfg_->BtnAlarms->isChecked()) a.DisableUserAlarmControls(false);
      }
    } else {
      a.BtnSpecial->setChecked(false);
      a.DisableUserAlarmControls(true);
    }
  }
  return Bar();
}

bool Read::SpecialFunction() {
  const QVariant type = Get(kSpecialFunctionTypeRegister);
  if (const std::optional<int16_t> code = Low16(type)) gSpecialFunctionType = *code;
  const QString typeText = OptionText(kSpecialFunctionTypeRegister, type);
  Window<FrmSpecFN>().LblFNtype->setText(typeText);
  if (cfg_) cfg_->LblFNtype->setText(typeText);
  if (!Bar()) return false;
  ArrangeSpecialFunctionControls(gSpecialFunctionType);
  Window<FrmSpecFN>().LblFNname->setText(OptionText(kSpecialFunctionNameRegister, Get(kSpecialFunctionNameRegister)));
  if (!Bar()) return false;
  FillQuadraticUnitsCombo();
  if (!Bar()) return false;
  for (int i = 0; i < 4; ++i) {
    const auto reg = static_cast<int16_t>(kQuadraticParameterRegister + i);
    const QVariant value = Get(reg);
    FrmSpecFN& w = Window<FrmSpecFN>();
    w.TxtFNparam[static_cast<size_t>(i)]->setText(NumberText(value, kFactorFormat));
    // The density of water as plain text, in the decimal symbol of the
    // settings like every other box of the window.
    if (reg == kWaterDensityRegister && PlainText(value)) w.TxtDensWater->setText(StandardNumberText(value));
    if (!Bar()) return false;
  }
  Window<FrmSpecFN>().TxtDensA->setText(NumberText(Get(kProductADensityRegister), kFactorFormat));
  if (!Bar()) return false;
  Window<FrmSpecFN>().TxtDensB->setText(NumberText(Get(kProductBDensityRegister), kFactorFormat));
  return Bar();
}

bool Read::UserAlarm() {
  const QVariant variable = UserAlarmVariable();
  QString text = QStringLiteral("N/A");
  if (variable.isNull()) {
    gOutputVariableCode[3] = 0;
  } else {
    if (const std::optional<int16_t> code = Low16(variable)) gOutputVariableCode[3] = *code;
    text = OptionText(kUserAlarmVariableRegister, variable);
  }
  Window<FrmAlarms>().LblOutVar[3]->setText(text);
  if (!Bar() || !Bar()) return false;
  Window<FrmAlarms>().Txt4Val[3]->setText(NumberText(Get(kUserAlarmLowRegister), kRangeFormat));
  if (!Bar()) return false;
  Window<FrmAlarms>().Txt20Val[3]->setText(NumberText(Get(kUserAlarmHighRegister), kRangeFormat));
  return Bar();
}

bool Read::Referral() {
  using namespace ProductReferral;
  const QVariant k0 = Get(kK0Register);
  k0_ = Single(k0).value_or(0);
  Window<FrmAPIref>().TxtK0->setText(NumberText(k0, kFactorFormat));
  if (!Going()) return false;
  const QVariant k1 = Get(kK1Register);
  k1_ = Single(k1).value_or(0);
  Window<FrmAPIref>().TxtK1->setText(NumberText(k1, kFactorFormat));
  if (!Bar()) return false;

  const std::optional<double> product = ToDouble(Get(kProductRegister));
  {
    const SuppressEventsGuard quiet;
    if (product) {
      const double position = *product == static_cast<double>(kUserFactors) ? ProductTypeFromAPIFactors(k0_, k1_) : *product;
      if (position >= 0 && position < static_cast<double>(kProducts) && position == static_cast<int>(position))
        Window<FrmAPIref>().CmbProduct->SetListIndex(static_cast<int>(position));
    }
  }
  Window<FrmAPIref>().FactorBoxStateFromProductType();
  if (!Bar()) return false;

  const QVariant t = Get(kReferenceTemperatureRegister);
  t_ = Single(t);
  p_ = Single(Get(kReferencePressureRegister));
  if (t_) {
    const SuppressEventsGuard quiet;
    FrmAPIref& api = Window<FrmAPIref>();
    int option = FrmAPIref::kUserTemperature;
    if (*t_ == 15.0f) option = FrmAPIref::kMetric;
    else if (*t_ == 60.0f) option = FrmAPIref::kImperial;
    api.Reference->Select(option);
    const bool user = option == FrmAPIref::kUserTemperature;
    if (user) api.txtUserTemp->setText(NumberText(t, kFactorFormat));
    api.txtUserTemp->setEnabled(user);
    api.lblUserTempLegend->setEnabled(user);
  }
  if (!Going()) return false;

  // Shown only: the box writes what the user types, not what was read.
  Window<FrmAPIref>().txtRefTemp2->setText(NumberText(Get(kSecondReferenceTemperatureRegister), kFactorFormat));
  return Bar();
}

bool Read::Remainder() {
  const QString pressure = NumberText(Get(146), kRangeFormat);
  if (cfg_) cfg_->TxtPressure->setText(pressure);
  if (!Bar()) return false;
  const QString pressureUnits = OptionText(26, Get(26));
  if (cfg_) cfg_->LblPressUnits->SetCaption(pressureUnits);
  if (!Bar()) return false;
  const QString averaging = OptionText(9, Get(9));
  if (cfg_) cfg_->LblAvg->SetCaption(averaging);
  if (!Bar()) return false;

  const std::optional<int32_t> software = ToInt32(ToDouble(Get(49)).value_or(NAN));
  if (cfg_) {
    const SuppressEventsGuard quiet;
    cfg_->DensityReferral->Select(OptionGroup::kNone);
    if (software) cfg_->DensityReferral->Select((*software & 1) ? 1 : 0);
  }
  {
    // The type list follows the referral mode; re-selecting the type the
    // unit already has writes nothing back.
    const SuppressEventsGuard quiet;
    SelectSpecialFunctionType();
  }
  if (!Bar()) return false;
  t_ = Single(Get(ProductReferral::kReferenceTemperatureRegister));
  if (!Bar()) return false;
  p_ = Single(Get(ProductReferral::kReferencePressureRegister));
  if (!Bar()) return false;
  {
    const SuppressEventsGuard quiet;
    FrmAPIref& api = Window<FrmAPIref>();
    if (api.Reference->IsSelected(FrmAPIref::kMetric) || api.Reference->IsSelected(FrmAPIref::kImperial))
      api.Reference->Select(OptionGroup::kNone);
    if (const std::optional<ProductReferral::Reference> r = ProductReferral::ReferenceFromConditions(t_, p_))
      api.Reference->Select(*r == ProductReferral::Reference::Metric ? FrmAPIref::kMetric : FrmAPIref::kImperial);
  }
  ReadAnalogueOutputSetup(3);
  return Going();
}

void Read::Finish() {
  Cursor::SetDefault();
  if (progress_) progress_->hide();
  if (cfg_) {
    cfg_->setEnabled(true);
    cfg_->show();
    cfg_->repaint();
  }
  if (gModbusErrorCount != errorsAtStart_) {
    // The boxes of what could not be read are empty; the read is over, so
    // there is nothing left to abort.
    const bool abortable = gAbortableOperation;
    gAbortableOperation = false;
    ShowErrorWindow(QStringLiteral("Unable to read one or more parts of the configuration."),
                    QStringLiteral("Communications Error"));
    gAbortableOperation = abortable;
  }
}

void Read::Stopped() {
  Dialogs::MsgBox(QStringLiteral("Board configuration ABORTED."), Msg::OKOnly | Msg::Information,
                  QStringLiteral("Information"));
  Cursor::SetDefault();
  if (cfg_) cfg_->setEnabled(true);
  if (progress_) progress_->hide();
}

}  // namespace

void ReadBoardConfiguration() { Read().Run(); }
