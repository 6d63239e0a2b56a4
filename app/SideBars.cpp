#include "app/SideBars.h"

#include "app/FrmVNLmain.h"
#include "base/Globals.h"
#include "base/Windows.h"
#include "calibration/FrmVerify.h"
#include "calibration/FrmWorking.h"
#include "configuration/FrmAPIref.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/FrmMatRef.h"
#include "configuration/FrmSpecFN.h"
#include "configuration/FrmViscRef.h"
#include "configuration/frmDynamicBoardCfg.h"
#include "controls/sidebar/SideBarHost.h"
#include "device/CCommsManager.h"
#include "device/UnitTypes.h"
#include "live/FrmDetails.h"
#include "live/FrmDiagnostics.h"
#include "live/FrmHealthCheck.h"
#include "live/FrmLiveDisp.h"
#include "live/FrmStatus.h"
#include "registertools/FrmDumpLoad.h"
#include "registertools/frmRegRW.h"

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
  auto paint = [&](auto& window) { kssb::SetSideBarLook(*window.barUnitType, back, fore, caption); };
  paint(Window<FrmAlarms>());
  paint(Window<FrmAPIref>());
  paint(Window<FrmBoardCfg>());
  paint(Window<FrmDetails>());
  paint(Window<FrmDiagnostics>());
  paint(Window<FrmDumpLoad>());
  paint(Window<frmDynamicBoardCfg>());
  paint(Window<FrmHealthCheck>());
  paint(Window<FrmLiveDisp>());
  paint(Window<FrmMatRef>());
  paint(Window<frmRegRW>());
  paint(Window<FrmSpecFN>());
  paint(Window<FrmStatus>());
  paint(Window<FrmVerify>());
  paint(Window<FrmViscRef>());
  paint(Window<FrmWorking>());
}
