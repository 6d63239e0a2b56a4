/*
 * Runs the three status checks that the background timer drives outside any device window: the
 * transducer alarm poll, the check for a swapped device, and the fork start-up notice. Each reads
 * through the shared database and comms manager, and turns a failed (null) register read into
 * "nothing known" through RegisterBits. State between calls lives in globals: the last poll time,
 * the slave that was seen in lock, the last system alarm bits and the last baseboard status. Each
 * of these is updated only after a read that succeeded.
 */
#include "app/BackgroundChecks.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVariant>
#include <optional>

#include "app/AlarmAlert.h"
#include "app/FrmAlert.h"
#include "app/FrmVNLmain.h"
#include "app/frmForkInStartupWarning.h"
#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/VbNumber.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "live/DiagnosticsSession.h"
#include "platform/Auxlib.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "windows/FrmError.h"
#include "windows/SideBars.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

namespace {

// Minimum gap between two alarm polls; with the last poll at 10.0 s, a tick at 14.9 s reads
// nothing and one at 15.0 s reads.
constexpr double kAlarmPollSeconds = 5.0;
constexpr int16_t kSerialNumberRegister = 203;

// A register value as its 32-bit image; nullopt for a failed (null) read.
std::optional<uint32_t> RegisterBits(const QVariant& value) {
  // Keeps only the low 32 bits of the value, so a read of -1 becomes 0xFFFFFFFF, which has every
  // alarm bit set.
  if (value.isNull() || !value.isValid()) return std::nullopt;
  bool ok = false;
  const qlonglong v = value.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return static_cast<uint32_t>(v);
}

void ReportLostLock() {
  ShowErrorWindow(QStringLiteral("The board has lost lock on the transducer's signal."),
                  QStringLiteral("Transducer Error"), QStringLiteral("Accept"));
}

// Lost lock is reported whenever a status without the lock bit follows a read in which some slave
// was seen in lock. The alarm window's decision is then made from that same status.
void ShowAlarms(uint32_t status, int16_t slave) {
  if (status & StatusBits::kInLock) {
    gLockSeenSlave = slave;
  } else if (gLockSeenSlave != 0) {
    ReportLostLock();
  }

  FrmAlert& alert = Window<FrmAlert>();
  const AlarmAlert decided = DecideAlarmAlert(status, alert.isVisible(), gLastSystemAlarmBits);
  alert.Apply(decided);
  // Updated only while system bits are up, so the same bits returning after a clear do not
  // recentre the window, while different bits do.
  if (decided.systemLine) gLastSystemAlarmBits = static_cast<int32_t>(status & StatusBits::kSystemAlarm);
}

}  // namespace

void CheckTransducerAlarms() {
  HourglassGuard hourglass;
  if (!gCommsManager().IsPortOpen()) {
    if (WindowVisible<FrmAlert>()) ExistingWindow<FrmAlert>()->hide();
  } else {
    const double now = Clock::Timer();
    // A timer reading below the stored time moves the base down to it, so the difference never
    // goes negative and polling resumes 5 s later.
    if (now < gLastAlarmCheckTime) gLastAlarmCheckTime = static_cast<float>(now);
    if (now - gLastAlarmCheckTime >= kAlarmPollSeconds) {
      // Only a selected responder that converts to a positive 16-bit address is polled; the time
      // is stamped first, so a skipped or failed read also waits the full 5 s.
      const std::optional<int16_t> slave = ToInt16(Auxlib::IntlVal(gConnectedUnit().SelectedResponder()));
      gLastAlarmCheckTime = static_cast<float>(now);
      if (slave && *slave > 0) {
        QVariant value;
        {
          // No message box from the read; a stop given before stays given.
          FlagGuard quiet(gAbortRequested, true);
          // A check, not the user's command: a silent unit is not waited for.
          CCommsManager::Background background(gCommsManager());
          // The guards end before events are processed below, so window events run with the abort
          // flag and the traffic mode as they were.
          value = gDatabase().GetValue(StatusBits::kRegister);
        }
        QCoreApplication::processEvents();
        // A status that could not be read says nothing about the transducer
        // (a silent unit is named by the comms watch).
        if (const std::optional<uint32_t> bits = RegisterBits(value)) ShowAlarms(*bits, *slave);
      }
    }
  }
}

// The hourglass and background mode cover the whole check, including the message box shown on a
// change.
bool CheckDeviceChanged() {
  HourglassGuard hourglass;
  CCommsManager::Background background(gCommsManager());
  bool changed = false;
  if (gConnectedUnit().Identified()) {
    // Set, so that the slave-address check shows no message.
    const bool savedAbort = gAbortRequested;
    gAbortRequested = true;
    if (GetSelectedSlaveAddress() > 0) {
      const int32_t unitType = DetermineUnitType();
      // A legacy unit type, or the same type as the one identified, ends the check without reading
      // the serial number; a swap is declared only when both type and serial number differ.
      if (unitType != kUnitLegacy && unitType != gConnectedUnit().UnitType()) {
        // An unreadable serial number counts as no change.
        const std::optional<uint32_t> serial = RegisterBits(gDatabase().GetValue(kSerialNumberRegister));
        if (serial && static_cast<int32_t>(*serial) != gConnectedUnit().SerialNumber()) {
          changed = true;
          // The user reads the message with the normal pointer.
          Cursor::SetDefault();
          Dialogs::MsgBox(QStringLiteral("The attached device appears to have been changed. All windows will now "
                                         "close. Please reconnect to the device to start up again."),
                          Msg::Exclamation | Msg::OKOnly);
          // Nothing of the diagnostics is written back to a unit that is not theirs.
          DiagnosticsSession::Forget();
          // Everything but the main window goes before the port closes, and the unit is forgotten
          // last, once the main window's caption shows it unconnected.
          HideOtherForms(QStringLiteral("VNLMain"));
          gCommsManager().ClosePort();
          FrmVNLmain& main = Window<FrmVNLmain>();
          main.ShowComPortCaption(QStringLiteral("(Not connected)"));
          gConnectedUnit().Forget();
        }
      }
    }
    gAbortRequested = savedAbort;
  }
  return changed;
}

void CheckForkStartupWarning() {
  // A notice already showing is brought to the front on every call, even with the port closed.
  if (frmForkInStartupWarning* shown = ExistingWindow<frmForkInStartupWarning>(); shown && shown->isVisible())
    shown->raise();
  if (!gCommsManager().IsPortOpen()) return;
  const std::optional<uint32_t> status = RegisterBits(gDatabase().GetValue(StatusBits::kRegister));
  if (!status) return;

  // The notice is shown or taken down only when the start-up bit changes between two successful
  // reads. For example, a bit that is clear and then set shows the notice and starts its timing.
  const auto last = static_cast<uint32_t>(gLastBaseboardStatus);
  const bool initialising = *status & StatusBits::kForkInitialising;
  if (initialising != bool(last & StatusBits::kForkInitialising)) {
    frmForkInStartupWarning& notice = Window<frmForkInStartupWarning>();
    if (initialising) {
      notice.show();
      notice.BeginTiming();
    } else {
      notice.EndTiming();
      notice.hide();
    }
  } else if (frmForkInStartupWarning* notice = ExistingWindow<frmForkInStartupWarning>();
             notice && notice->isVisible() && notice->TimeToGiveUp()) {
    notice->EndTiming();
    notice->hide();
  }
  // Stored only after a successful read; a failed read leaves the previous status to compare with
  // next time.
  gLastBaseboardStatus = static_cast<int32_t>(*status);
}
