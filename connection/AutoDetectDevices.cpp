#include "connection/AutoDetectDevices.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <optional>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/VbNumber.h"
#include "base/WaitSeconds.h"
#include "connection/FrmAutoDetecting.h"
#include "connection/FrmComms.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "platform/Auxlib.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/PaintNow.h"
#include "windows/Windows.h"

namespace {

const QString kRangeError = QStringLiteral("Range Error");
constexpr int16_t kByteOrderRegister = 47;
// A device needs this long after being addressed before it answers reliably.
constexpr float kProbePauseSeconds = 1.0f;

// The address in a range box; the box gets the focus and the user the
// message when it is outside 1..255.
std::optional<int16_t> RangeAddress(QLineEdit* box) {
  const std::optional<int16_t> address = ToInt16(Auxlib::IntlVal(box->text()));
  if (address && *address >= 1 && *address <= 255) return address;
  Dialogs::MsgBox(QStringLiteral("Slave address must be from 1 to 255."), Msg::Exclamation, kRangeError);
  box->setFocus();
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

}  // namespace

bool AutoDetectDevices() {
  FrmComms& comms = Window<FrmComms>();
  if (comms.TxtFrom->text().isEmpty()) comms.TxtFrom->setText(QStringLiteral("1"));
  if (comms.TxtTo->text().isEmpty()) comms.TxtTo->setText(QStringLiteral("3"));
  const std::optional<int16_t> first = RangeAddress(comms.TxtFrom);
  if (!first) return false;
  const std::optional<int16_t> last = RangeAddress(comms.TxtTo);
  if (!last) return false;
  if (*first > *last) {
    Dialogs::MsgBox(QStringLiteral("To Address must be greater than or equal to From Address"), Msg::Exclamation,
                    kRangeError);
    comms.TxtFrom->setFocus();
    return false;
  }

  // Only Cancel acts while the sweep runs, however it ends.
  struct SweepControlsOff {
    FrmComms& window;
    explicit SweepControlsOff(FrmComms& w) : window(w) { window.SetSweepControlsEnabled(false); }
    ~SweepControlsOff() { window.SetSweepControlsEnabled(true); }
  } controlsOff(comms);
  // A foreground operation: the background checks keep off the line, which
  // would otherwise be asked about the address being probed.
  BusyGuard busy;
  // Asked for afresh at each use: the user may close the progress window
  // from its title bar while window events run. Seen whole before the first
  // pause, which lets nothing paint.
  Window<FrmAutoDetecting>().StartProgress();
  ShowAndPaintNow(&Window<FrmAutoDetecting>());
  int count = 0;
  const int total = *last + 1 - *first;
  for (int16_t a = *first; a <= *last; ++a) {
    if (gAutoDetectCancelled) break;
    Window<FrmAutoDetecting>().ShowAddress(a);
    gAbortRequested = true;
    if (Probe(a)) {
      ++count;
      comms.LblTotal->setText(QString::number(count));
      comms.LblTotal->repaint();
      comms.CmbResponses->addItem(QString::number(a));
    }
    Window<FrmAutoDetecting>().ShowProgress(a + 1 - *first, total);
    // Where the progress window's Cancel is seen.
    QCoreApplication::processEvents();
  }
  gAutoDetectCancelled = false;

  if (count == 0) {
    comms.CmbResponses->addItem(QStringLiteral("None"));
    gCommsManager().ClosePort();
  }
  {
    SuppressEventsGuard quiet(kSuppressCodeChange);
    comms.CmbResponses->setCurrentIndex(0);
  }
  if (comms.CmbResponses->itemText(0) != QLatin1String("None")) {
    const uint32_t replies = gCommsManager().RepliesReceived();
    comms.CmbResponses_Click();
    // Silence on every identity read: the unit has gone since it answered the
    // probe, so the sweep ends as one that found nobody.
    if (!gDatabase().IsSimulationMode() && gCommsManager().RepliesReceived() == replies) {
      count = 0;
      comms.LblTotal->clear();
      comms.CmbResponses->clear();
      comms.CmbResponses->addItem(QStringLiteral("None"));
      gCommsManager().ClosePort();
    }
  }

  if (FrmAutoDetecting* w = ExistingWindow<FrmAutoDetecting>()) w->hide();
  gAbortRequested = false;
  QString message = QStringLiteral("Port opened successfully and auto-detection complete.");
  if (count == 0) message += QStringLiteral("\r\n\r\nNO DEVICES RESPONDING!");
  Dialogs::MsgBox(message, Msg::Information, QStringLiteral("Information"));
  Cursor::SetDefault();
  return true;
}
