#include "app/SideBars.h"

#include "app/FrmVNLmain.h"
#include "app/Globals.h"
#include "app/Windows.h"
#include "controls/sidebar/SideBarHost.h"
#include "device/CCommsManager.h"
#include "device/UnitTypes.h"

void ShowUnitTypeOnSideBars(int32_t lUnitType) {
  if (FrmVNLmain* main = ExistingWindow<FrmVNLmain>()) {
    com::ControlHost& bar = *main->SideBar();
    if (gCommsManager().IsOnline()) {
      kssb::SetSideBarLook(bar, UnitTypeBackColor(lUnitType), UnitTypeForeColor(lUnitType),
                           UnitTypeDescription(lUnitType, true));
    } else {
      const QColor background = main->centralWidget()->palette().color(QPalette::Window);
      kssb::SetSideBarLook(bar, background, background, QString());
    }
  }
  // DEVICE-WINDOW SIDE BARS: the sixteen device windows' bars are set here
  // once they host the side-bar control.
}
