#include "configuration/BoardConfigurationRead.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QWindow>

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/Services.h"
#include "base/VbNumber.h"
#include "configuration/BoardConfigurationReader.h"
#include "configuration/FrmAPIref.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/FrmMatRef.h"
#include "configuration/FrmSpecFN.h"
#include "device/CCommsManager.h"
#include "device/ConnectedUnit.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "windows/DeviceLost.h"
#include "windows/FrmCfgProgress.h"
#include "windows/FrmError.h"
#include "windows/FrmPleaseWait.h"
#include "windows/Windows.h"

void ReadBoardConfiguration() {
  if (StoppedForLostDevice()) return;
  FrmBoardCfg& window = Window<FrmBoardCfg>();
  const QPointer<FrmBoardCfg> cfg(&window);
  const int16_t errorsAtStart = gModbusErrorCount;
  // A serial device that fails during the read stops it and is named by its
  // own notice: the read then adds no message of its own.
  const bool deviceWasThere = !gCommsManager().DeviceGone();
  const auto deviceLost = [deviceWasThere] { return deviceWasThere && gCommsManager().DeviceGone(); };
  window.setEnabled(false);
  Cursor::SetHourglass();
  const double slave = gConnectedUnit().ShownSlaveAddress().value_or(0);
  FrmCfgProgress& progressWindow = Window<FrmCfgProgress>();
  const QPointer<FrmCfgProgress> progress(&progressWindow);
  // In front of the configuration window that was shown just before it, kept
  // there by the window system, with no "please wait" of the checks before
  // the read left over it.
  if (FrmPleaseWait* wait = ExistingWindow<FrmPleaseWait>()) wait->hide();
  progressWindow.winId();
  window.winId();
  if (QWindow* handle = progressWindow.windowHandle()) handle->setTransientParent(window.windowHandle());
  progressWindow.show();
  progressWindow.raise();
  progressWindow.repaint();
  QCoreApplication::processEvents();
  gProgressTotal = kBoardConfigurationSteps;
  auto advance = [&progress](int16_t step) {
    if (progress)
      progress->ShowProgress(step);
    else
      QCoreApplication::processEvents();  // as a step does
  };
  advance(0);

  BoardConfigurationRecord record;
  record.slave = QString::number(slave, 'g', 15);
  bool whole = false;
  {
    // Stop (or the error window's Abort) ends the read before its next request.
    const CCommsManager::StopOn stop(gCommsManager(), [] { return gAbortRequested; });
    whole = ReadBoardConfigurationRecord(record, [&advance] { advance(1); });
  }

  ApplyBoardConfigurationState(record.state);
  if (cfg) cfg->ApplyBoardConfiguration(record);
  Window<FrmAlarms>().ApplyBoardConfiguration(record);
  Window<FrmSpecFN>().ApplyBoardConfiguration(record);
  Window<FrmAPIref>().ApplyBoardConfiguration(record);
  Window<FrmMatRef>().ApplyBoardConfiguration(record);

  if (!whole) {
    if (!deviceLost())
      Dialogs::MsgBox(QStringLiteral("Board configuration ABORTED."), Msg::OKOnly | Msg::Information,
                      QStringLiteral("Information"));
    Cursor::SetDefault();
    if (cfg) cfg->setEnabled(true);
    if (progress) progress->hide();
    return;
  }
  Cursor::SetDefault();
  if (progress) progress->hide();
  if (cfg) {
    cfg->setEnabled(true);
    cfg->show();
    cfg->repaint();
  }
  if (gModbusErrorCount != errorsAtStart && !deviceLost()) {
    // The boxes of what could not be read are empty; the read is over, so
    // there is nothing left to abort.
    const AbortableGuard notAbortable(false);
    ShowErrorWindow(QStringLiteral("Unable to read one or more parts of the configuration."),
                    QStringLiteral("Communications Error"));
  }
}
