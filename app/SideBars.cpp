#include "app/SideBars.h"

#include "app/FrmVNLmain.h"
#include "app/WindowTable.h"
#include "base/Globals.h"
#include "base/Windows.h"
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
  // The device windows show the unit whether or not the port is open; a
  // window that does not exist yet is created hidden for this.
  const QColor back = UnitTypeBackColor(lUnitType);
  const QColor fore = UnitTypeForeColor(lUnitType);
  const QString caption = UnitTypeDescription(lUnitType, true);
  for (const WindowTable::Row* row : WindowTable::SideBarWindows())
    kssb::SetSideBarLook(*row->sideBar(), back, fore, caption);
}
