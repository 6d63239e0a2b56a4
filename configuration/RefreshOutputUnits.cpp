// RefreshOutputUnits: applies an output's units to the configuration windows.
#include <QLineEdit>

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/OutputUnits.h"
#include "device/CDatabase.h"
#include "platform/Cursor.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/HyperlinkLabel.h"
#include "windows/Windows.h"

namespace {

constexpr int16_t kFirst4mARegister = 140;
constexpr int16_t kUserRangeLowRegister = 186;
constexpr int16_t kUserRangeHighRegister = 185;
constexpr int16_t kRangeFormatCode = 4;

QString RangeText(int16_t reg) { return FormatNumberByCode(gDatabase().GetValue(reg), kRangeFormatCode); }

}  // namespace

void RefreshOutputUnits(int16_t index) {
  if (index < 0 || index > 3) return;
  Cursor::SetHourglass();
  // The combos being refilled must not write; an outer suppression survives.
  const SuppressEventsGuard quiet;
  const int16_t units = UnitsRegisterFromOutputVariable(gOutputVariableCode[index]);
  if (index <= 2) {
    FrmBoardCfg& cfg = Window<FrmBoardCfg>();
    const OutputUnitsChoice choice = OutputUnitsChoiceFor(units);
    cfg.CmbOutUnits[index]->Clear();
    cfg.LblOutUnits[index]->SetCaption(choice.caption);
    cfg.CmbOutUnits[index]->addItems(choice.items);
    cfg.CmbOutUnits[index]->setCurrentIndex(-1);  // a refilled list selects nothing
    if (choice.unitsValue) gOutputUnitsValue[index] = *choice.unitsValue;
    gOutputUnitsRegister[index] = units;
    cfg.Txt4Val[index]->setText(RangeText(static_cast<int16_t>(kFirst4mARegister + 2 * index)));
    cfg.Txt20Val[index]->setText(RangeText(static_cast<int16_t>(kFirst4mARegister + 2 * index + 1)));
  } else {
    gOutputUnitsRegister[index] = units;
    FrmAlarms& alarms = Window<FrmAlarms>();
    alarms.Txt4Val[3]->setText(RangeText(kUserRangeLowRegister));
    alarms.Txt20Val[3]->setText(RangeText(kUserRangeHighRegister));
  }
  Cursor::SetDefault();
}
