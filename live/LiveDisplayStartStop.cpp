// Start, Stop and OK of the live display.
#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>
#include <optional>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/DeviceLoss.h"
#include "device/OptionLookups.h"
#include "live/LiveDisplay.h"
#include "live/SlaveAddressScope.h"
#include "platform/Auxlib.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"

namespace {

constexpr int16_t kSerialNumberRegister = 203;

bool IsResponder(int16_t address, const QStringList& responders) {
  for (const QString& r : responders)
    if (Auxlib::IntlVal(r) == address) return true;
  return false;
}

// The serial number as the device at the current address reports it.
QString SerialNumberText() { return gDatabase().GetValue(kSerialNumberRegister).toString().remove(QLatin1Char(' ')); }

}  // namespace

void LiveDisplay::ReleasePool() {
  for (int16_t& reg : gLivePooledRegister) {
    if (reg >= 0) gCommsManager().RemoveRegisterFromPool(reg);
    reg = -1;
  }
}

void LiveDisplay::Start() {
  // The chooser goes.
  form.quantityListVisible = false;
  Show();
  QCoreApplication::processEvents();

  const std::optional<bool> append = ChooseLogAppend();
  if (!append || !CheckFurtherRows() || !MarkUsedSlots()) return;
  PoolConnectedSlots();
  if (!ReadOutputSetups()) return;
  ShowGraphAlone();
  OpenLogs(*append);
  ReadRowHeaders();

  // Timing: the first pass does not wait.
  gActivityFrame = 0;
  form.activityFrame = 0;
  gLastLogTime = static_cast<float>(std::floor(Clock::Timer()));
  gLastTickTime = gLastLogTime - 1.0f;
  readAt_.fill(-1);
  lastReadAt_.fill(-1);
  logStarted_ = false;
  gDataLoggingLiveActive = true;
}

// An existing log is overwritten unless the user says otherwise: true to add
// to its end; none when the start stops here (the log setup is shown).
std::optional<bool> LiveDisplay::ChooseLogAppend() {
  const LiveLogSettings log = Settings();
  if (!log.logToFile) return false;
  if (log.filename.isEmpty()) {
    Dialogs::MsgBox(QStringLiteral("You must supply a filename."), Msg::Exclamation, QStringLiteral("General Error"));
    if (hooks.ShowLogSetup) hooks.ShowLogSetup();
    return std::nullopt;
  }
  // Asked of a regular file only: opening a pipe to see whether it exists would block.
  if (QFileInfo existing(log.filename); existing.isFile() && existing.isReadable()) {
    const int answer = Dialogs::MsgBox(
        log.filename +
            QStringLiteral(
                " already exists - overwrite? Click YES to OVERWRITE, NO to add to the end, CANCEL to quit."),
        Msg::YesNoCancel | Msg::Exclamation, QStringLiteral("WARNING!"));
    if (answer == Msg::Cancel) {
      if (hooks.ShowLogSetup) hooks.ShowLogSetup();
      return std::nullopt;
    }
    return answer == Msg::No;
  }
  return false;
}

// Further rows name a whole address of a responder (any address while
// simulating); false when one does not, which is named. The spinners show
// when a row names a device other than the first row's.
bool LiveDisplay::CheckFurtherRows() {
  const double firstAddress = Auxlib::IntlVal(form.slave[0]);
  bool otherDevice = false;
  for (int row = 1; row < kLiveRows; ++row) {
    const QString& text = form.slave[row];
    if (text.isEmpty()) continue;
    const int16_t address = RowAddress(text);
    const bool known =
        address && (gSimulationMode || IsResponder(address, hooks.Responders ? hooks.Responders() : QStringList()));
    if (!known) {
      Dialogs::MsgBox(QStringLiteral("Slave address ") + text + QStringLiteral(" is not in the list of responses!"),
                      Msg::Exclamation, QStringLiteral("WARNING!"));
      if (hooks.FocusSlaveBox) hooks.FocusSlaveBox(row - 1);
      return false;
    }
    if (address != firstAddress) otherDevice = true;
  }
  form.spinnersVisible = otherDevice;
  return true;
}

// The slots that take part: a chosen quantity on a row with an address. A
// further row without one is emptied. False, named, when nothing takes part.
bool LiveDisplay::MarkUsedSlots() {
  bool anyUsed = false;
  for (int row = 0; row < kLiveRows; ++row) {
    int16_t count = 0;
    for (int c = 0; c < kSlotsPerRow; ++c) {
      const int s = row * kSlotsPerRow + c;
      const bool used = !form.slave[row].isEmpty() && form.quantity[s] != kNoSlot && form.quantity[s] != kClickHere;
      gLiveSlotUsed[s] = used;
      if (used)
        ++count;
      else
        form.quantity[s] = kNoSlot;
    }
    gLiveRowSlotCount[row] = count;
    if (row > 0 && count == 0) form.slave[row].clear();
    anyUsed = anyUsed || count > 0;
  }
  if (anyUsed) return true;
  Show();
  Dialogs::MsgBox(QStringLiteral("You have not selected anything to log!"), Msg::Exclamation,
                  QStringLiteral("Setup Error"));
  return false;
}

// The pool refresh reads the connected unit only, so only its slots are
// pooled; a previous run's references are given back first.
void LiveDisplay::PoolConnectedSlots() {
  ReleasePool();
  refusedBlocks_.clear();
  const uint8_t connected = gCommsManager().GetDeviceSlaveAddress();
  for (int s = 0; s < kLiveSlots; ++s) {
    const int row = RowOfSlot(s);
    const int16_t address = row == 0 ? connected : RowAddress(form.slave[row]);
    if (gLiveSlotUsed[s] && address == connected && gCommsManager().AddRegisterToPool(gLiveRegister[s]))
      gLivePooledRegister[s] = gLiveRegister[s];
  }
}

// Each row's analogue-output set-up, from its own device, and the gauges'
// captions of the selected row. From here Abort stops the start: false then.
bool LiveDisplay::ReadOutputSetups() {
  form.startEnabled = false;
  form.setupEnabled = false;
  form.slaveBoxesEnabled = false;
  Cursor::SetHourglass();
  abortable_.Set(true);
  BusyGuard busy;
  for (int row = 0; row < kLiveRows; ++row) {
    if (form.slave[row].isEmpty()) continue;
    form.status = QStringLiteral("Reading analogue output information for transducer %1...").arg(row + 1);
    Show();
    {
      std::optional<SlaveAddressScope> device;
      if (row > 0) device.emplace(static_cast<uint8_t>(RowAddress(form.slave[row])));
      if (hooks.ReadAnalogueOutputSetup) hooks.ReadAnalogueOutputSetup(static_cast<int16_t>(row));
    }
    if (gAbortRequested) {
      AbortStart();
      return false;
    }
  }

  const double k = Auxlib::IntlVal(form.selectAnalogue);
  const int gaugeRow = k >= 1 && k <= kLiveRows ? static_cast<int>(k) - 1 : 0;
  for (int i = 0; i < kGauges; ++i) form.analogue[i] = gOutVariableName[gaugeRow][i];
  return true;
}

// The graph starts again; every other window goes, and the graph comes back
// when it was open.
void LiveDisplay::ShowGraphAlone() {
  form.status = QStringLiteral("Setting Graph limits...");
  Show();
  if (hooks.RestartGraph) hooks.RestartGraph();
  form.status.clear();
  Show();

  const bool graphVisible = hooks.GraphVisible && hooks.GraphVisible();
  if (hooks.HideOtherForms) hooks.HideOtherForms(QStringLiteral("LiveDisp"));
  if (graphVisible && hooks.ShowGraph) hooks.ShowGraph();
  QCoreApplication::processEvents();
  Cursor::SetDefault();
}

// The interval, the log file and the workbook, as the settings are now.
void LiveDisplay::OpenLogs(bool append) {
  const LiveLogSettings log = Settings();
  gLogInterval = static_cast<float>(Auxlib::IntlVal(log.secs));
  if (log.logToFile) {
    if (hooks.OpenLog)
      hooks.OpenLog(log.filename, append);
    else
      OpenTextLog(log.filename, append);
  }
  form.stopEnabled = true;
  if (log.logToExcel) {
    if (hooks.CreateWorkbook)
      hooks.CreateWorkbook();
    else
      CreateWorkbookLog();
  }
}

// Each row's serial number and units, from its own device.
void LiveDisplay::ReadRowHeaders() {
  for (int row = 0; row < kLiveRows; ++row) {
    const bool open = !form.slave[row].isEmpty();
    gLiveRowSlave[row] = row == 0 ? static_cast<int16_t>(std::lround(std::max(0.0, Auxlib::IntlVal(form.slave[0]))))
                                  : RowAddress(form.slave[row]);
    std::optional<SlaveAddressScope> device;
    if (open && row > 0) device.emplace(static_cast<uint8_t>(gLiveRowSlave[row]));
    if (open) form.serial[row] = SerialNumberText();
    for (int c = 0; c < kSlotsPerRow; ++c) {
      const int s = row * kSlotsPerRow + c;
      form.value[s].clear();
      form.units[s] = open ? UnitsStringFromQuantity(gLiveUnitsRegister[s]) : QString();
      if (open && s == gGraphSlot && hooks.GraphUnits) hooks.GraphUnits(form.units[s]);
    }
  }
  Show();
}

void LiveDisplay::AbortStart() {
  form.status.clear();
  Cursor::SetDefault();
  form.stopEnabled = false;
  form.slaveBoxesEnabled = true;
  form.setupEnabled = true;
  form.startEnabled = true;
  gAbortRequested = false;
  abortable_.Set(false);
  Show();
}

// The controls of a display that runs no more, and its Abort lowered.
void LiveDisplay::MarkStopped() {
  abortable_.Set(false);
  gDataLoggingLiveActive = false;
  form.stopEnabled = false;
  form.slaveBoxesEnabled = true;
  form.setupEnabled = true;
  form.startEnabled = true;
}

void LiveDisplay::CloseTextLog(const LiveLogSettings& log) {
  if (!log.logToFile) return;
  CloseLog();
  if (log.notepad && hooks.ConvertToNotepad) hooks.ConvertToNotepad(log.filename);
}

void LiveDisplay::Stop() {
  const LiveLogSettings log = Settings();
  MarkStopped();
  Show();
  CloseTextLog(log);
  if (log.logToExcel) HandOverWorkbook();
  form.spinnersVisible = false;
}

bool LiveDisplay::EndedByLostDevice() {
  if (gCommsManager().DeviceStillThere()) return false;
  EndWithLostDevice();
  return true;
}

void LiveDisplay::EndWithLostDevice() {
  const QString lost = DeviceLostText(gCommsManager().DeviceError());
  const LiveLogSettings log = Settings();
  WriteLogEnd(lost + QStringLiteral(" The log ends here."));
  gAbortRequested = false;
  MarkStopped();
  // Nothing on the window was read from the unit since it went.
  form.underlined.fill(false);
  for (QString& value : form.value) value.clear();
  form.gaugePercent.fill(LiveDisplayForm::kNoNeedle);
  form.alarmVisible.fill(false);
  Show();
  CloseTextLog(log);
  // The loss is named with the end unless its notice came first; then the
  // background checks do not name it again.
  const QString notice = TakeDeviceLossNotice();
  if (notice.isEmpty())
    Dialogs::MsgBox(QStringLiteral("Live display ABORTED."), Msg::OKOnly | Msg::Information, QStringLiteral("Information"));
  else
    Dialogs::MsgBox(notice + QStringLiteral("\n\nLive display ABORTED."), Msg::OKOnly | Msg::Critical,
                    QStringLiteral("Communications Error"));
  if (log.logToExcel) HandOverWorkbook();
  form.spinnersVisible = false;
}

void LiveDisplay::StopDataLoggingLiveDisplay() {
  ReleasePool();
  if (form.stopEnabled) Stop();
  if (hooks.HideLogSetupAndGraph) hooks.HideLogSetupAndGraph();
  gAbortRequested = false;
  if (hooks.HideWindow) hooks.HideWindow();
}
