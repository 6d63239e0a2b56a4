#include "app/UnitSilence.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <array>
#include <utility>

#include "app/FrmVNLmain.h"
#include "app/HeldInput.h"
#include "base/ErrorLog.h"
#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/DeviceLoss.h"
#include "device/UnitOnPort.h"
#include "platform/Dialogs.h"
#include "registertools/DumpDriver.h"
#include "windows/FrmError.h"
#include "windows/Windows.h"

namespace {

// Every unit has the byte-order register.
constexpr int16_t kProbeRegister = 47;

// Units whose loss is still to be named.
std::array<bool, 256>& noticeDue() {
  static std::array<bool, 256> due{};
  return due;
}

// The notice that names a silent unit, while it may be on the screen: it
// goes when that unit answers again, so that no box says "No reply" over
// the values the unit gives once more.
struct NamedLoss {
  uint8_t slave = 0;  // 0: none
  int notice = 0;
};
NamedLoss& namedLoss() {
  static NamedLoss named;
  return named;
}

void ShowNotAnswering() {
  FrmVNLmain* main = ExistingWindow<FrmVNLmain>();
  if (!main) return;
  CCommsManager& comms = gCommsManager();
  const uint8_t slave = comms.GetDeviceSlaveAddress();
  const bool silent = comms.IsPortOpen() && slave != 0 && !comms.IsAnswering(slave);
  main->ShowUnitNotAnswering(silent ? QStringLiteral("Unit %1 not answering").arg(slave) : QString());
}

// Whether a loss was named by an operation's error window since the last
// idle background tick (one window per operation).
bool& namedInOperation() {
  static bool named = false;
  return named;
}

bool LiveViewRunning() { return gDataLoggingLiveActive || gDiagnosticsLiveActive || gBoardCfgLiveActive; }

// A long operation of the user's runs (the background passes are held meanwhile).
bool LongOperationRunning() { return gBusy || gDumpInProgress || gLoadInProgress; }

void OnSilence(uint8_t slave, bool answering) {
  noticeDue()[slave] = !answering;
  if (answering && namedLoss().slave == slave) Dialogs::CloseNotice(std::exchange(namedLoss(), {}).notice);
  ShowNotAnswering();
}

// A command of the user's got no reply: during a long operation the error
// window comes at once, so that its Abort ends the operation within seconds.
void OnNoReply(uint8_t slave) {
  // The live views are abortable all the time they run; their passes have
  // their own "<Exception>" and ABORT, and the notice names the unit.
  if (!gAbortableOperation || namedInOperation()) return;
  if (LiveViewRunning() && !LongOperationRunning()) return;
  namedInOperation() = true;
  noticeDue()[slave] = false;
  // Closed by itself, unseen perhaps: the next silent read offers Abort again.
  if (ShowErrorWindow(NoReplyText(slave), QStringLiteral("Communications Error"))) namedInOperation() = false;
  // The dump and the load stop on their own cancel flag.
  if (gAbortRequested && (gDumpInProgress || gLoadInProgress)) gDumpLoadCancelled = true;
}

// The port's device failed: named once, the long operation under way stopped.
void OnDeviceGone(int error) {
  NoteDeviceLoss(error);
  LogError(DeviceGoneText(error));
  if (gAbortableOperation) gAbortRequested = true;
  if (gDumpInProgress || gLoadInProgress) gDumpLoadCancelled = true;
}

}  // namespace

QString NoReplyText(uint8_t slave) { return QStringLiteral("No reply from %1.").arg(UnitOnPortText(slave)); }

void InstallUnitSilenceWatch() {
  noticeDue() = {};
  namedLoss() = {};
  CCommsManager& comms = gCommsManager();
  namedInOperation() = false;
  comms.SetSilenceObserver(OnSilence);
  comms.SetNoReplyObserver(OnNoReply);
  comms.SetDeviceGoneObserver(OnDeviceGone);
  ForgetDeviceLoss();
  InstallHeldInput(comms);
}

void ShowSilenceNotice() {
  if (gBusy || gLoadInProgress || gDumpInProgress || gBoardResetting) return;
  // The long operation that named a loss is over (a live view keeps the
  // abortable flag while it runs, but is no such operation): the next one
  // names its own.
  if (!gAbortableOperation || LiveViewRunning()) namedInOperation() = false;
  if (QApplication::activeModalWidget() || WindowVisible<FrmError>() || Dialogs::NoticeShowing()) return;
  if (const QString text = TakeDeviceLossNotice(); !text.isEmpty()) {
    Dialogs::Notice(text, Msg::Critical | Msg::OKOnly, QStringLiteral("Communications Error"));
    return;
  }
  for (int slave = 1; slave < 256; ++slave) {
    if (!noticeDue()[static_cast<size_t>(slave)]) continue;
    noticeDue()[static_cast<size_t>(slave)] = false;
    if (!gCommsManager().IsPortOpen() || gCommsManager().IsAnswering(static_cast<uint8_t>(slave))) continue;
    // Not modal: the background passes, and the logs with them, go on
    // while it is on the screen.
    namedLoss() = {static_cast<uint8_t>(slave),
                   Dialogs::Notice(NoReplyText(static_cast<uint8_t>(slave)), Msg::Exclamation | Msg::OKOnly,
                                   QStringLiteral("Communications Error"))};
    return;  // one box at a time: another unit's loss comes at a later tick
  }
}

void ProbeSilentUnit() {
  CCommsManager& comms = gCommsManager();
  if (!comms.IsPortOpen() || gSimulationMode) return;
  const uint8_t slave = comms.GetDeviceSlaveAddress();
  if (slave == 0 || comms.IsAnswering(slave)) return;
  // A background read of a silent unit sends nothing but its probe, at the
  // probe's pace, and looks for the last probe's reply.
  const CCommsManager::Background background(comms);
  CCommsManager::ValueArray values{0};
  comms.ReadRegisters(slave, kProbeRegister, 1, values, true);
}

bool IsUserInputEvent(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}
