/*
 * Builds the Alarms window and routes its controls to the alarm-settings logic. It holds the
 * coverage check boxes, the untriggered level and the user-defined range row: a variable, then a
 * low and a high setting. An option value shows as a hyperlink label; a click opens a list in its
 * place through the option-pair helpers, and a choice is written before the label returns.
 * Coverage and range handlers return at once for changes made by code. When their write does not
 * go through, they set the box back under SuppressEventsGuard so the reversal runs no handler. The
 * public helpers set which parts show and what the range boxes hold.
 */
#include "configuration/FrmAlarms.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "configuration/AlarmSettings.h"
#include "configuration/ConfigForm.h"
#include "configuration/FloatEntry.h"
#include "configuration/FloatEntryBox.h"
#include "configuration/OptionEditing.h"
#include "configuration/OptionPair.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "platform/com/ControlHost.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/HyperlinkLabel.h"
#include "platform/forms/Shapes.h"

using namespace ConfigForm;

namespace {

// Design, in twips.
constexpr int kClientWidth = 6030;
constexpr int kClientHeight = 3975;
// Headings sit on kRowHeadingTop and the row's controls 300 twips lower; the four left edges give
// the row's columns.
constexpr int kRowHeadingTop = 2790;
constexpr int kRowTop = 3090;
constexpr int kVariableLeft = 600;
constexpr int kVariableWidth = 1800;
constexpr int kUnitsLeft = 2460;
constexpr int kLowLeft = 3360;
constexpr int kHighLeft = 4680;
constexpr int kSettingWidth = 1200;

}  // namespace

FrmAlarms::FrmAlarms(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmAlarms"));
  setWindowTitle(QStringLiteral("Alarms"));
  build();
  wire();
}

void FrmAlarms::build() {
  SetDesignedLook(this, kClientWidth, kClientHeight);
  auto label = [this](const QString& name, const QString& text, int l, int t, int w) {
    return Place(new QLabel(text, this), name, l, t, w, 255);
  };
  auto check = [this](const QString& name, const QString& text, int l, int t) {
    auto* box = Place(new QCheckBox(text, this), name, l, t, 2160, 255);
    SetTextColour(box, kEditableBlue);
    return box;
  };
  auto value = [this](const QString& name, int l, int t, int w) {
    return Place(new HyperlinkLabel(this), name, l, t, w, 255);
  };
  auto combo = [this](const QString& name, int l, int t, int w) { return OptionCombo(this, name, l, t, w); };
  // Number boxes sit 30 twips above the row's labels, at the low or high column.
  auto box = [this](const QString& name, int l) { return EntryBox(this, name, l, kRowTop - 30, kSettingWidth); };
  auto line = [this](int k, int x1, int y1, int x2, int y2) {
    LinAlarms[k] = new LineShape(Twips::Point(x1, y1), Twips::Point(x2, y2), this);
    LinAlarms[k]->setObjectName(Indexed("LinAlarms", k));
    LinAlarms[k]->hide();
  };

  // Assigns the DeviceHeader base the header built for this window; barUnitType, lowered at the
  // end of build, comes from it.
  static_cast<DeviceHeader&>(*this) = BuildDeviceHeader(this, kClientHeight);

  // Coverage.
  LblAlarms[1] = label(Indexed("LblAlarms", 1), QStringLiteral("Coverage:"), 480, 480, 1800);
  // Headings are disabled, so they show greyed beside the active controls.
  LblAlarms[1]->setEnabled(false);
  BtnGeneral = check(QStringLiteral("BtnGeneral"), QStringLiteral("General system"), 600, 780);
  for (int k = 0; k < 3; ++k)
    BtnOutput[k] = check(Indexed("BtnOutput", k), QStringLiteral("Analogue %1").arg(k + 1), 600, 1080 + 300 * k);
  BtnSpecial = check(QStringLiteral("BtnSpecial"), QStringLiteral("User-defined range"), 600, 1980);

  // Untriggered level.
  LblAlarms[2] = label(Indexed("LblAlarms", 2), QStringLiteral("Untriggered level:"), 3360, 480, 2160);
  LblState = value(QStringLiteral("LblState"), 3480, 780, 1500);
  // "high" stands until code shows the unit's level in the label.
  LblState->setText(QStringLiteral("high"));
  // The list takes the label's place; UpdateState hides it so that only the label shows.
  CmbState = combo(QStringLiteral("CmbState"), 3480, 780, 1500);

  // The arrow from "User-defined range" down to its row.
  line(0, 720, 2265, 720, 2520);
  line(1, 720, 2520, 1320, 2520);
  line(2, 1320, 2520, 1320, 2760);
  line(3, 1320, 2760, 1260, 2670);
  line(4, 1320, 2760, 1380, 2670);

  // The user-defined range.
  LblAlarms[3] = label(Indexed("LblAlarms", 3), QStringLiteral("Variable"), kVariableLeft, kRowHeadingTop, kVariableWidth);
  LblAlarms[4] = label(Indexed("LblAlarms", 4), QStringLiteral("Units"), kUnitsLeft, kRowHeadingTop, 840);
  LblAlarms[5] = label(Indexed("LblAlarms", 5), QStringLiteral("Low setting"), kLowLeft, kRowHeadingTop, kSettingWidth);
  LblAlarms[6] = label(Indexed("LblAlarms", 6), QStringLiteral("High setting"), kHighLeft, kRowHeadingTop, kSettingWidth);
  for (int k = 3; k <= 6; ++k) LblAlarms[k]->setEnabled(false);
  for (int k = 5; k <= 6; ++k) LblAlarms[k]->setAlignment(Qt::AlignCenter);
  // The units heading stays hidden, as does the units column below it.
  LblAlarms[4]->hide();
  LblOutVar[3] = value(Indexed("LblOutVar", 3), kVariableLeft, kRowTop, kVariableWidth);
  LblOutVar[3]->setEnabled(false);
  CmbOutVar[3] = combo(Indexed("CmbOutVar", 3), kVariableLeft, kRowTop, kVariableWidth);
  // The units column is never used: hidden and disabled.
  LblOutUnits[3] = label(Indexed("LblOutUnits", 3), QString(), kUnitsLeft, kRowTop, 840);
  LblOutUnits[3]->hide();
  LblOutUnits[3]->setEnabled(false);
  CmbOutUnits[3] = combo(Indexed("CmbOutUnits", 3), kUnitsLeft, kRowTop, 840);
  CmbOutUnits[3]->setEnabled(false);
  Txt4Val[3] = box(Indexed("Txt4Val", 3), kLowLeft);
  Txt20Val[3] = box(Indexed("Txt20Val", 3), kHighLeft);
  // The range boxes start disabled; DisableUserAlarmControls(false) opens them.
  Txt4Val[3]->setEnabled(false);
  Txt20Val[3]->setEnabled(false);

  BtnOK = Place(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("BtnOK"), kHighLeft, 3480, kSettingWidth,
                375);
  // Lowered so the header's side bar lies beneath the controls built after it.
  barUnitType->lower();
}

void FrmAlarms::wire() {
  connect(BtnGeneral, &QCheckBox::clicked, this, &FrmAlarms::BtnGeneral_Click);
  for (int k = 0; k < 3; ++k) connect(BtnOutput[k], &QCheckBox::clicked, this, [this, k] { BtnOutput_Click(k); });
  connect(BtnSpecial, &QCheckBox::clicked, this, &FrmAlarms::BtnSpecial_Click);

  connect(LblState, &HyperlinkLabel::clicked, this, &FrmAlarms::LblState_Click);
  connect(CmbState, &FormComboBox::Click, this, &FrmAlarms::CmbState_Click);
  // A focus loss closes the level's list back into its label. Escape runs Form_Click, which sends
  // the focus to OK.
  auto* stateWatch = new OptionComboWatch(CmbState);
  connect(stateWatch, &OptionComboWatch::FocusLost, this, &FrmAlarms::CmbState_LostFocus);
  connect(stateWatch, &OptionComboWatch::Escape, this, &FrmAlarms::Form_Click);

  connect(LblOutVar[3], &HyperlinkLabel::clicked, this, [this] { LblOutVar_Click(3); });
  connect(CmbOutVar[3], &FormComboBox::Click, this, [this] { CmbOutVar_Click(3); });
  auto* variableWatch = new OptionComboWatch(CmbOutVar[3]);
  connect(variableWatch, &OptionComboWatch::FocusLost, this, [this] { CmbOutVar_LostFocus(3); });
  connect(variableWatch, &OptionComboWatch::Escape, this, &FrmAlarms::Form_Click);

  // Each accepted entry is written at once by its own writer and then shown in the range format of
  // at most four decimals.
  WireFloatEntryBox(Txt4Val[3], kRangeEntryFormat, WriteUserAlarmLow);
  WireFloatEntryBox(Txt20Val[3], kRangeEntryFormat, WriteUserAlarmHigh);
  connect(BtnOK, &QPushButton::clicked, this, &FrmAlarms::BtnOK_Click);

  // Tabbing from OK wraps round to the first coverage box.
  setTabOrder(BtnOK, BtnGeneral);
}

void FrmAlarms::UpdateState() {
  // Outputs 2 and 3 and the untriggered level show only for a unit the check makes legacy.
  const bool legacy = !gConnectedUnit().IsVeltrix();
  for (QWidget* w : std::initializer_list<QWidget*>{BtnOutput[1], BtnOutput[2], LblAlarms[2], LblState})
    w->setVisible(legacy);
  // The untriggered level shows as its label; its list opens from there.
  CmbState->hide();
  // The variable list is emptied every time and filled only for a legacy unit, so other units get
  // an empty list.
  CmbOutVar[3]->Clear();
  if (legacy) gDatabase().FillOptionCombo(CmbOutVar[3], kUserAlarmVariableRegister);
}

void FrmAlarms::FillStateList() { gDatabase().FillOptionCombo(CmbState, kUntriggeredLevelRegister); }

void FrmAlarms::EnableThirdOutputCoverage(bool enable) { BtnOutput[2]->setEnabled(enable); }

void FrmAlarms::ShowUserRange(const ShownNumber& low, const ShownNumber& high) {
  ShowNumber(Txt4Val[3], low);
  ShowNumber(Txt20Val[3], high);
}

void FrmAlarms::DisableUserAlarmControls(bool disable) {
  const HourglassGuard hourglass;
  for (int k = 3; k <= 6; ++k) LblAlarms[k]->setEnabled(!disable);
  LblOutVar[3]->setEnabled(!disable);
  Txt4Val[3]->setEnabled(!disable);
  Txt20Val[3]->setEnabled(!disable);
  // The arrow lines follow the row, shown whenever the row is enabled.
  for (LineShape* line : LinAlarms) line->setVisible(!disable);
}

// A frequency pulse output disables the row whatever the box says. Otherwise the row opens only
// when the box is ticked; an unticked box leaves the row as it stands.
void FrmAlarms::FollowPulseOutput(bool frequency) {
  if (frequency)
    DisableUserAlarmControls(true);
  else if (BtnSpecial->isChecked())
    DisableUserAlarmControls(false);
}

void FrmAlarms::BtnGeneral_Click() {
  if (gSuppressEvents & kSuppressCodeChange) return;
  // A false result means nothing was written, so the box is set back quietly to match the unit.
  if (!SetGeneralCoverage(BtnGeneral->isChecked())) {
    const SuppressEventsGuard quiet;
    BtnGeneral->setChecked(!BtnGeneral->isChecked());
  }
}

void FrmAlarms::BtnOutput_Click(int Index) {
  if (gSuppressEvents & kSuppressCodeChange) return;
  // All three coverages go together, but only the clicked box is set back when the write fails.
  if (!SetOutputCoverage({BtnOutput[0]->isChecked(), BtnOutput[1]->isChecked(), BtnOutput[2]->isChecked()})) {
    const SuppressEventsGuard quiet;
    BtnOutput[Index]->setChecked(!BtnOutput[Index]->isChecked());
  }
}

void FrmAlarms::BtnSpecial_Click() {
  if (gSuppressEvents & kSuppressCodeChange) return;
  const bool ticked = BtnSpecial->isChecked();
  const UserRangeSwitch change = SwitchUserRange(ticked);
  if (!change.written) {
    // Nothing was written: the box shows the unit's setting again.
    const SuppressEventsGuard quiet;
    BtnSpecial->setChecked(!ticked);
    return;
  }
  // Written but refused: the box ends unticked, while the row still follows rowEnabled below.
  if (change.refused) {
    const SuppressEventsGuard quiet;
    BtnSpecial->setChecked(false);
  }
  DisableUserAlarmControls(!change.rowEnabled);
}

void FrmAlarms::LblState_Click() { OpenOptionPair(LblState, CmbState); }

void FrmAlarms::CmbState_Click() {
  CommitOptionPair(LblState, CmbState, [](const QString& text) {
    WriteChosenOption(kUntriggeredLevelRegister, kUntriggeredLevelRegister, text);
  });
}

void FrmAlarms::CmbState_LostFocus() { CloseOptionPair(LblState, CmbState); }

void FrmAlarms::LblOutVar_Click(int Index) { OpenOptionPair(LblOutVar[Index], CmbOutVar[Index]); }

void FrmAlarms::CmbOutVar_Click(int Index) {
  if (gSuppressEvents & kSuppressCodeChange) return;
  // Pending events are handled before the choice is read and written.
  QCoreApplication::processEvents();
  ChooseUserAlarmVariable(CmbOutVar[Index]->Text());
  // The label shows the choice at once, as every other option label does.
  CloseOptionPair(LblOutVar[Index], CmbOutVar[Index]);
}

void FrmAlarms::CmbOutVar_LostFocus(int Index) { CloseOptionPair(LblOutVar[Index], CmbOutVar[Index]); }

// Hidden, not closed, so the window remains for the next opening.
void FrmAlarms::BtnOK_Click() { hide(); }

void FrmAlarms::Form_Click() { BtnOK->setFocus(); }

// A click on the window's own area sends the focus to OK. That takes it from an open option list,
// whose focus loss then closes the list back into its label.
void FrmAlarms::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  Form_Click();
}
