/*
 * Repaints the side bars and the main window's title each time the connected unit signals that its
 * identification is shown.
 */
#include "windows/ShownUnit.h"

#include <QObject>

#include "base/Codes.h"
#include "device/ConnectedUnit.h"
#include "windows/MainWindow.h"
#include "windows/SideBars.h"

void FollowConnectedUnit() {
  // The static connection lets a later call disconnect the earlier listener before connecting
  // again, so only one handler runs for each signal.
  static QMetaObject::Connection listener;
  QObject::disconnect(listener);
  ConnectedUnit& unit = gConnectedUnit();
  listener = QObject::connect(&unit, &ConnectedUnit::IdentificationShown, &unit, [&unit] {
    ShowUnitTypeOnSideBars(unit.Identified() ? unit.UnitType() : kUnitNone);
    if (MainWindow* main = MainWindow::Existing()) main->BuildTitle();
  });
}
