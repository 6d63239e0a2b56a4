/*
 * Every event first passes the window dispatch; a withheld event is reported unhandled and never
 * delivered.
 */
#include "app/VarnelApplication.h"

#include "app/UnitSilence.h"
#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "windows/WindowsAtWork.h"

bool VarnelApplication::notify(QObject* receiver, QEvent* event) {
  const WindowsAtWork::Dispatch dispatch(receiver, event);
  if (dispatch.Withheld()) return false;
  if (!IsUserInputEvent(event)) return QApplication::notify(receiver, event);
  CCommsManager& comms = gCommsManager();
  comms.UserActed();
  // The guard lives until delivery returns, so the handler's comms run as foreground traffic.
  CCommsManager::Foreground foreground(comms);
  return QApplication::notify(receiver, event);
}
