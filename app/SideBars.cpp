#include "app/SideBars.h"

#include "app/FrmVNLmain.h"
#include "app/Globals.h"
#include "app/UnitTypeBar.h"
#include "app/Windows.h"
#include "device/CCommsManager.h"
#include "device/UnitTypes.h"

void ShowUnitTypeOnSideBars(int32_t lUnitType) {
  if (FrmVNLmain* main = ExistingWindow<FrmVNLmain>()) {
    UnitTypeBar* bar = main->SideBar();
    if (gCommsManager().IsOnline()) {
      bar->SetLook(UnitTypeBackColor(lUnitType), UnitTypeForeColor(lUnitType), UnitTypeDescription(lUnitType, true));
    } else {
      const QColor background = main->centralWidget()->palette().color(QPalette::Window);
      bar->SetLook(background, background, QString());
    }
  }
  // DEVICE-WINDOW SIDE BARS: the sixteen device windows' bars are set here
  // once they host the side-bar control.
}
