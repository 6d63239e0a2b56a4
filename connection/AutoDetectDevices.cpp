#include "connection/AutoDetectDevices.h"

#include <QCoreApplication>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/VbNumber.h"
#include "base/WaitSeconds.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "platform/Auxlib.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "windows/WindowServices.h"

namespace {

const QString kRangeError = QStringLiteral("Range Error");
constexpr int16_t kByteOrderRegister = 47;
// A device needs this long after being addressed before it answers reliably.
constexpr float kProbePauseSeconds = 1.0f;

// The address a range text gives; the user gets the message when it is
// outside 1..255.
std::optional<int16_t> RangeAddress(const QString& text) {
  const std::optional<int16_t> address = ToInt16(Auxlib::IntlVal(text));
  if (address && *address >= 1 && *address <= 255) return address;
  Dialogs::MsgBox(QStringLiteral("Slave address must be from 1 to 255."), Msg::Exclamation, kRangeError);
  return std::nullopt;
}

// Whether a device answers at the address.
bool Probe(int16_t address) {
  CCommsManager& comms = gCommsManager();
  comms.SetDeviceSlaveAddress(static_cast<uint8_t>(address));
  if (!gDatabase().IsSimulationMode()) {
    WaitSeconds(kProbePauseSeconds);
    if (!comms.EstablishDeviceByteOrderAndRegSize()) return false;
  }
  return !gDatabase().GetValue(kByteOrderRegister).isNull();
}

// Asks each address of the range in turn, until Cancel.
void ProbeRange(SweepRange range, const std::function<void(const SweepProgress&)>& show, SweepProgress& progress) {
  using Step = SweepProgress::Step;
  // Cancel also ends the address being asked: no further attempt at it.
  const CCommsManager::StopOn cancel(gCommsManager(), [] { return gAutoDetectCancelled; });
  ConnectedUnit& unit = gConnectedUnit();
  for (int16_t a = range.first; a <= range.last; ++a) {
    if (gAutoDetectCancelled) break;
    progress.address = a;
    progress.step = Step::Probing;
    show(progress);
    gAbortRequested = true;
    if (Probe(a)) {
      ++progress.found;
      progress.step = Step::Answered;
      show(progress);
      unit.AddResponder(QString::number(a));
    }
    progress.done = a + 1 - range.first;
    progress.step = Step::Probed;
    show(progress);
    // Where the progress window's Cancel is seen.
    QCoreApplication::processEvents();
  }
}

}  // namespace

SweepRangeCheck CheckSweepRange(const QString& from, const QString& to) {
  const std::optional<int16_t> first = RangeAddress(from);
  if (!first) return {std::nullopt, SweepRangeBox::From};
  const std::optional<int16_t> last = RangeAddress(to);
  if (!last) return {std::nullopt, SweepRangeBox::To};
  if (*first > *last) {
    Dialogs::MsgBox(QStringLiteral("To Address must be greater than or equal to From Address"), Msg::Exclamation,
                    kRangeError);
    return {std::nullopt, SweepRangeBox::From};
  }
  return {SweepRange{*first, *last}, SweepRangeBox::From};
}

void AutoDetectDevices(SweepRange range, const std::function<void(const SweepProgress&)>& show) {
  using Step = SweepProgress::Step;
  ConnectedUnit& unit = gConnectedUnit();
  // A foreground operation: the background checks keep off the line, which
  // would otherwise be asked about the address being probed.
  BusyGuard busy;
  SweepProgress progress;
  progress.total = range.last + 1 - range.first;
  show(progress);
  ProbeRange(range, show, progress);
  gAutoDetectCancelled = false;

  if (progress.found == 0) {
    unit.AddResponder(ConnectedUnit::kNobody);
    gCommsManager().ClosePort();
  }
  {
    SuppressEventsGuard quiet(kSuppressCodeChange);
    unit.SelectResponder(0);
  }
  if (unit.Responders().value(0) != ConnectedUnit::kNobody) {
    const uint32_t replies = gCommsManager().RepliesReceived();
    HideOtherForms(QStringLiteral("Comms"));
    ConnectToSelectedSlave();
    // Silence on every identity read: the unit has gone since it answered the
    // probe, so the sweep ends as one that found nobody.
    if (!gDatabase().IsSimulationMode() && gCommsManager().RepliesReceived() == replies) {
      progress.found = 0;
      progress.step = Step::NobodyAfterAll;
      show(progress);
      unit.ClearResponders();
      unit.AddResponder(ConnectedUnit::kNobody);
      gCommsManager().ClosePort();
    }
  }

  progress.step = Step::Ended;
  show(progress);
  gAbortRequested = false;
  QString message = QStringLiteral("Port opened successfully and auto-detection complete.");
  if (progress.found == 0) message += QStringLiteral("\r\n\r\nNO DEVICES RESPONDING!");
  Dialogs::MsgBox(message, Msg::Information, QStringLiteral("Information"));
  Cursor::SetDefault();
}
