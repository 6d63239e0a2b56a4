#include "app/WindowTable.h"

#include <concepts>

#include "app/FrmAlert.h"
#include "calibration/FrmVerify.h"
#include "calibration/FrmWorking.h"
#include "configuration/FrmAPIref.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/FrmMatRef.h"
#include "configuration/FrmSpecFN.h"
#include "configuration/FrmViscRef.h"
#include "configuration/frmDynamicBoardCfg.h"
#include "connection/FrmComms.h"
#include "connection/FrmDirect.h"
#include "live/FrmDetails.h"
#include "live/FrmDiagnostics.h"
#include "live/FrmGraph.h"
#include "live/FrmHealthCheck.h"
#include "live/FrmLiveDisp.h"
#include "live/FrmLiveSetup.h"
#include "live/FrmStatus.h"
#include "registertools/FrmDumpLoad.h"
#include "registertools/FrmList.h"
#include "registertools/frmRegRW.h"
#include "windows/FrmPleaseWait.h"
#include "windows/Windows.h"

namespace WindowTable {
namespace {

enum Flag : unsigned {
  kKeys = 1,       // the whole convention: Alt, F1, F12 and the mouse
  kMouseOnly = 2,  // only the mouse part of the convention
  kSideBar = 4,    // a unit-type side bar that the unit's colours paint
};

template <class W>
concept HasSideBar = requires(W& w) {
  { w.barUnitType } -> std::convertible_to<com::ControlHost*>;
};

template <class W>
concept HasPressOk = requires(W& w) { w.PressOk(); };

// shortName: empty for a window that HideOtherForms never closes.
template <class W, unsigned F>
Row row(const char* shortName, int startupOrder = 0) {
  static_assert(((F & kSideBar) != 0) == HasSideBar<W>, "the side-bar flag must match the window's side bar");
  com::ControlHost* (*sideBar)() = nullptr;
  if constexpr ((F & kSideBar) != 0) sideBar = [] { return Window<W>().barUnitType; };
  void (*pressOk)() = nullptr;
  if constexpr (HasPressOk<W>)
    pressOk = [] {
      if (W* window = ExistingWindow<W>()) window->PressOk();
    };
  return {QString::fromLatin1(shortName),
          QString::fromLatin1(W::staticMetaObject.className()),
          [] { return static_cast<QWidget*>(ExistingWindow<W>()); },
          []() -> QWidget& { return Window<W>(); },
          sideBar,
          (F & kKeys) != 0,
          (F & kMouseOnly) != 0,
          startupOrder,
          pressOk};
}

}  // namespace

void InstallProgramWindows() {
  // The start-up order is alphabetical by short name, the dynamic viscometer's
  // window (a later addition) last. FrmViscRef and frmDynamicBoardCfg take no
  // part in the key convention: they leave Alt, F1 and F12 to the system.
  static const std::vector<Row> rows = {
      row<FrmComms, kKeys>("Comms", 4),
      row<FrmBoardCfg, kKeys | kSideBar>("BoardCfg", 3),
      row<FrmAlarms, kKeys | kSideBar>("Alarms", 1),
      row<FrmAPIref, kKeys | kSideBar>("APIref", 2),
      row<FrmMatRef, kKeys | kSideBar>("MatRef", 11),
      row<FrmSpecFN, kKeys | kSideBar>("SpecFN", 13),
      row<FrmLiveDisp, kMouseOnly | kSideBar>("LiveDisp", 10),
      row<FrmLiveSetup, kKeys>("LiveSetup"),
      row<FrmGraph, kKeys>("Graph", 8),
      row<FrmDiagnostics, kKeys | kSideBar>("Diagnostics", 6),
      row<FrmStatus, kKeys | kSideBar>("Status", 14),
      row<FrmVerify, kKeys | kSideBar>("Verify", 15),
      row<FrmWorking, kKeys | kSideBar>("Working", 17),
      row<FrmDetails, kKeys | kSideBar>("Details", 5),
      row<FrmDumpLoad, kKeys | kSideBar>("DumpLoad", 7),
      row<frmRegRW, kKeys | kSideBar>("RegRW", 12),
      row<FrmDirect, kKeys>("Direct"),
      row<FrmList, kKeys>("List"),
      row<FrmHealthCheck, kKeys | kSideBar>("HealthCheck", 9),
      row<FrmViscRef, kSideBar>("ViscRef", 16),
      row<frmDynamicBoardCfg, kSideBar>("DynamicBoardCfg", 18),
      // Not tool windows: the alarm notice comes and goes with the background
      // alarm check, the wait window with the step it covers. Neither is
      // closed with the tool windows.
      row<FrmAlert, kKeys>(""),
      row<FrmPleaseWait, kMouseOnly>(""),
  };
  Install(rows);
}

}  // namespace WindowTable
