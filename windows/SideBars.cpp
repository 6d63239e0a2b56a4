/*
 * Paints side bars with a unit type's colours and description: the main window's bar, then the bar
 * of each device window that exists, taken from the window table. The last type painted is
 * remembered, so a device window made later can catch up.
 */
#include "windows/SideBars.h"

#include <QMainWindow>
#include <optional>

#include "base/Globals.h"
#include "controls/sidebar/SideBarHost.h"
#include "device/CCommsManager.h"
#include "device/UnitTypes.h"
#include "windows/MainWindow.h"
#include "windows/WindowTable.h"

namespace {
// Empty until ShowUnitTypeOnSideBars first runs, so before then a new bar stays as it was made.
std::optional<int32_t>& shownUnitType() {
  static std::optional<int32_t> type;
  return type;
}
void paint(com::ControlHost& bar, int32_t lUnitType) {
  kssb::SetSideBarLook(bar, UnitTypeBackColor(lUnitType), UnitTypeForeColor(lUnitType),
                       UnitTypeDescription(lUnitType, true));
}
}  // namespace

void ShowUnitTypeOnNewSideBar(com::ControlHost& bar) {
  if (shownUnitType()) paint(bar, *shownUnitType());
}

void ShowUnitTypeOnSideBars(int32_t lUnitType) {
  if (MainWindow* main = MainWindow::Existing()) {
    com::ControlHost& bar = *main->SideBar();
    if (gCommsManager().IsOnline()) {
      kssb::SetSideBarLook(bar, UnitTypeBackColor(lUnitType), UnitTypeForeColor(lUnitType),
                           UnitTypeDescription(lUnitType, true));
    } else {
      // Offline, back and fore colours both take the central widget's window colour and the
      // caption is empty, so the bar blends in.
      const QColor background = main->Widget()->centralWidget()->palette().color(QPalette::Window);
      kssb::SetSideBarLook(bar, background, background, QString());
    }
  }
  // The device windows show the unit whether or not the port is open; a
  // window that does not exist yet paints it when it is made.
  shownUnitType() = lUnitType;
  // Only rows whose window exists are painted; the others get the remembered type through
  // ShowUnitTypeOnNewSideBar when made.
  for (const WindowTable::Row* row : WindowTable::SideBarWindows())
    if (row->existing()) paint(*row->sideBar(), lUnitType);
}
