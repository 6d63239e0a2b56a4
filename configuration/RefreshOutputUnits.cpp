// RefreshOutputUnits: applies an output's units to the configuration windows.
#include <QLineEdit>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "configuration/FloatEntryBox.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/OutputUnits.h"
#include "platform/Cursor.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/HyperlinkLabel.h"
#include "windows/Windows.h"

// Refills output index's units label and combo from the view, then shows its 4 mA and 20 mA
// values. Only outputs 0 to 2 exist on this window; any other index does nothing.
void FrmBoardCfg::ShowOutputUnits(int index, const OutputUnitsView& view) {
  if (index < 0 || index > 2) return;
  // The combos being refilled must not write; an outer suppression survives.
  const SuppressEventsGuard quiet;
  // The index is already known to be 0 to 2 here, so the cast cannot wrap.
  const auto k = static_cast<size_t>(index);
  CmbOutUnits[k]->Clear();
  LblOutUnits[k]->SetCaption(view.choice.caption);
  CmbOutUnits[k]->addItems(view.choice.items);
  CmbOutUnits[k]->setCurrentIndex(-1);  // a refilled list selects nothing
  ShowNumber(Txt4Val[k], view.low);
  ShowNumber(Txt20Val[k], view.high);
}

// Reads the units view for output index from its output variable code and keeps the units register
// in gOutputUnitsRegister. Outputs 0 to 2 also keep any units value and refresh the board window;
// output 3 shows its low and high as the alarms window's user range. Indexes outside 0 to 3 return
// before the hourglass appears.
void RefreshOutputUnits(int16_t index) {
  if (index < 0 || index > 3) return;
  Cursor::SetHourglass();
  // Held until the function returns, so the combos refilled on either window raise no write of
  // their own.
  const SuppressEventsGuard quiet;
  const std::optional<OutputUnitsView> view = ReadOutputUnitsView(index, gOutputVariableCode[index]);
  gOutputUnitsRegister[index] = view->unitsRegister;
  if (index <= 2) {
    if (view->choice.unitsValue) gOutputUnitsValue[index] = *view->choice.unitsValue;
    Window<FrmBoardCfg>().ShowOutputUnits(index, *view);
  } else {
    Window<FrmAlarms>().ShowUserRange(view->low, view->high);
  }
  Cursor::SetDefault();
}
