#include "app/ToolWindowCommands.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <map>

#include "app/BackgroundChecks.h"
#include "app/BackgroundTimers.h"
#include "app/FrmVNLmain.h"
#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/VbNumber.h"
#include "calibration/FrmVerify.h"
#include "calibration/FrmWorking.h"
#include "configuration/BoardConfigurationRead.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/FrmSpecFN.h"
#include "configuration/FrmViscRef.h"
#include "configuration/frmDynamicBoardCfg.h"
#include "connection/FrmComms.h"
#include "connection/FrmDirect.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "live/DiagnosticsSession.h"
#include "live/FrmDetails.h"
#include "live/FrmDiagnostics.h"
#include "live/FrmHealthCheck.h"
#include "live/FrmLiveDisp.h"
#include "live/FrmStatus.h"
#include "live/HealthCheck.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/PaintNow.h"
#include "platform/Twips.h"
#include "registertools/FrmDumpLoad.h"
#include "registertools/frmRegRW.h"
#include "windows/FrmPleaseWait.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"
#include "windows/OperationStop.h"

namespace {

constexpr uint32_t kOptionBoardBit = 128;
constexpr int kPleaseWaitHeightTwips = 1100;

ToolWindowCommands::Operations& operations() {
  static ToolWindowCommands::Operations ops = ToolWindowCommands::DefaultOperations();
  return ops;
}

void Call(const std::function<void()>& operation) {
  if (operation) operation();
}

// Brings the window forward when it is open; false when it is not.
template <class W>
bool ActivateIfVisible() {
  W* window = ExistingWindow<W>();
  if (!window || !window->isVisible()) return false;
  ShowAndRepaint(*window);
  return true;
}

// The alarm check (whatever it finds, the command goes on), then whether
// the device has changed. No pass of the main window's timers asks the unit
// between their requests: the command's window follows them at once.
bool DeviceChangedAfterAlarmCheck() {
  const BackgroundHold hold;
  CheckTransducerAlarms();
  return CheckDeviceChanged();
}

// Steps 2 to 4 of the opening guard: the alarm check, the device-changed
// check and the selected slave address. The slave address when the command
// may go on, else 0. The checks tell the user themselves.
int16_t PassDeviceGuard() {
  if (DeviceChangedAfterAlarmCheck()) return 0;
  const int16_t slave = GetSelectedSlaveAddress();
  return slave >= 1 ? slave : 0;
}

void ResetLivePassCounters() {
  gActivityFrame = 0;
  gLastTickTime = static_cast<float>(std::floor(Clock::Timer()));
  gLiveOutputIndex = 0;
}

void ShowPleaseWait(const QString& text) {
  FrmPleaseWait& wait = Window<FrmPleaseWait>();
  wait.SetMessage(text, kPleaseWaitHeightTwips);
  ShowAndPaintNow(&wait);
}

bool ProceedAnyway(const QString& question) {
  return Dialogs::MsgBox(question, Msg::YesNo | Msg::Exclamation | Msg::DefaultButton2, QStringLiteral("WARNING!")) ==
         Msg::Yes;
}

// The board configuration command after the guard, with gBusy already set.
void OpenBoardConfiguration(int16_t slave) {
  if (gConnectedUnit().UnitType() == kUnitVS31Dynamic) {
    frmDynamicBoardCfg& dynamic = Window<frmDynamicBoardCfg>();
    ShowAndRepaint(dynamic);
    dynamic.LoadCurrentValues();
    ResetLivePassCounters();
    gBoardCfgLiveActive = true;
    return;
  }

  QPointer<FrmBoardCfg> cfg = &Window<FrmBoardCfg>();
  cfg->UpdateState();
  if (gBoardCfgMinimised) {
    // Put away while minimised: shown again as it was, without a new read.
    gBoardCfgMinimised = false;
    ShowAndRepaint(*cfg);
    return;
  }

  QVariant status;
  bool hartBoard = false;
  {
    HourglassGuard hourglass;
    ShowPleaseWait(QStringLiteral("Checking for HART card"));
    hartBoard = IsHARTBoardFitted(slave, false);
    ShowPleaseWait(QStringLiteral("Checking for option card"));
    status = gDatabase().GetValue(StatusBits::kRegister);
  }

  if (hartBoard &&
      !ProceedAnyway(QStringLiteral("HART board detected (configuration may be set by HART). Proceed anyway?")))
    return;
  // A failed status read counts as no option board.
  const std::optional<double> bits = ToDouble(status);
  const bool optionBoard = bits && (static_cast<uint32_t>(static_cast<int64_t>(*bits)) & kOptionBoardBit);
  if (optionBoard &&
      !ProceedAnyway(QStringLiteral("Option board detected (configuration is overridden by option board). Proceed anyway?")))
    return;

  Cursor::SetDefault();
  // Closed while the checks ran: the command ends there, as by a stop.
  if (OperationStop::Requested()) return;
  // The window may have been closed while the questions waited.
  if (!cfg) cfg = &Window<FrmBoardCfg>();
  const bool wasVisible = cfg->isVisible();
  ShowAndRepaint(*cfg);
  if (!wasVisible) {
    ToolLiveViewRun().Begin();
    Call(operations().ReadBoardConfiguration);
    if (gAbortRequested) {
      // The read has said that it stopped: the window goes away here, where
      // the live view's first pass would say it a second time.
      Window<FrmVNLmain>().setEnabled(true);
      gAbortRequested = false;
      ToolLiveViewRun().End();
      if (cfg) cfg->hide();
      return;
    }
    ResetLivePassCounters();
  }
  gBoardCfgLiveActive = true;
}

void OpenDiagnostics(int16_t slave) {
  // While the diagnostics run, a second start only brings them forward: the
  // unit's averaging is saved and switched off once, pool entries added once.
  if (DiagnosticsSession::Running()) {
    if (FrmDiagnostics* running = ExistingWindow<FrmDiagnostics>(); running && running->isVisible()) {
      ShowAndRepaint(*running);
      return;
    }
    DiagnosticsSession::End();
  }
  Cursor::SetHourglass();
  Window<FrmStatus>().ShowHartBoardFitted(IsHARTBoardFitted(slave, false));
  QPointer<FrmDiagnostics> diagnostics = &Window<FrmDiagnostics>();
  diagnostics->UpdateState();
  DiagnosticsSession::Begin();
  Cursor::SetDefault();
  diagnostics->ShowOpening();
  QCoreApplication::processEvents();
  if (diagnostics) diagnostics->ClearReadings();
  gLastTickTime = static_cast<float>(std::floor(Clock::Timer()));
  gLiveOutputIndex = 0;
  ToolLiveViewRun().Begin();
  gDiagnosticsLiveActive = true;
}

// The port digit of the main window's port label "(COMn)"; 0 when there is none.
int CurrentPortDigit() {
  const FrmVNLmain* main = ExistingWindow<FrmVNLmain>();
  if (!main) return 0;
  const QString caption = main->ComPortCaption();
  if (caption.size() < 5 || !caption[4].isDigit()) return 0;
  return caption[4].digitValue();
}

// A menu item for a window reached from inside a parent window: its own
// window comes forward when open; otherwise the parent is opened through its
// picture command when needed, and the parent's button is pressed (queued, so
// that the button's command runs after this one has returned).
// `offered`, when given, says whether the unit, as the parent command left
// it, offers the button's window.
template <class Parent>
void OpenThroughParent(void (*parentCommand)(), void (Parent::*press)(), bool (*offered)() = nullptr) {
  if (!WindowVisible<Parent>()) parentCommand();
  Parent* parent = ExistingWindow<Parent>();
  if (!parent || !parent->isVisible()) return;
  if (offered && !offered()) return;
  ShowAndRepaint(*parent);
  (parent->*press)();
}

bool ViscosityReferralOffered() { return gConnectedUnit().OffersViscosityReferral(); }

template <class Own, class Parent>
void OpenOwnOrThroughParent(void (*parentCommand)(), void (Parent::*press)()) {
  if (ActivateIfVisible<Own>()) return;
  OpenThroughParent(parentCommand, press);
}

}  // namespace

void picCommunications_Click() {
  if (gSimulateSwitching) return;
  if (DeviceChangedAfterAlarmCheck()) return;
  const int digit = CurrentPortDigit();
  FrmComms& comms = Window<FrmComms>();
  ShowAndRepaint(comms);
  const int index = digit >= 1 && digit <= FrmComms::kPorts ? digit - 1 : 0;
  comms.FocusPortButton(index);
}

void picBoardConfiguration_Click() {
  if (!gSimulateSwitching) {
    BusyGuard busy;
    if (const int16_t slave = PassDeviceGuard()) OpenBoardConfiguration(slave);
  }
  if (FrmPleaseWait* wait = ExistingWindow<FrmPleaseWait>()) wait->hide();
}

void picDataLogging_Click() {
  // The live display's layout follows the unit whatever the guard decides.
  Window<FrmLiveDisp>().UpdateState();
  if (gSimulateSwitching) return;
  if (!PassDeviceGuard()) return;
  FrmLiveDisp& live = Window<FrmLiveDisp>();
  ShowAndRepaint(live);
  live.FocusStart();
}

void picDiagnostics_Click() {
  if (gSimulateSwitching) return;
  if (const int16_t slave = PassDeviceGuard()) OpenDiagnostics(slave);
}

void picTransducerDetails_Click() {
  if (gSimulateSwitching) return;
  if (!PassDeviceGuard()) return;
  FrmDetails& details = Window<FrmDetails>();
  details.UpdateState();
  ShowAndRepaint(details);
  details.FocusOk();
  QCoreApplication::processEvents();
  BusyGuard busy;
  Call(operations().ReadTransducerDetails);
}

void picRegisterDumpLoad_Click() {
  if (gSimulateSwitching) return;
  if (!PassDeviceGuard()) return;
  FrmDumpLoad& dump = Window<FrmDumpLoad>();
  bool forHealthCheck = false;
  dump.UpdateState(forHealthCheck);
  ShowAndRepaint(dump);
  dump.FocusFilename();
}

void MnuComms_Click() {
  if (!ActivateIfVisible<FrmComms>()) picCommunications_Click();
}

void MnuLive_Click() {
  if (!ActivateIfVisible<FrmLiveDisp>()) picDataLogging_Click();
}

void MnuDiags_Click() {
  if (!ActivateIfVisible<FrmDiagnostics>()) picDiagnostics_Click();
}

void MnuDetails_Click() {
  if (!ActivateIfVisible<FrmDetails>()) picTransducerDetails_Click();
}

void MnuRegDL_Click() {
  if (!ActivateIfVisible<FrmDumpLoad>()) picRegisterDumpLoad_Click();
}

void MnuDensReferral_Click() {
  OpenThroughParent(picBoardConfiguration_Click, &FrmBoardCfg::PressRefCfg);
}

void MnuAlarms_Click() { OpenOwnOrThroughParent<FrmAlarms>(picBoardConfiguration_Click, &FrmBoardCfg::PressCfgAlarms); }

void MnuSpecial_Click() { OpenOwnOrThroughParent<FrmSpecFN>(picBoardConfiguration_Click, &FrmBoardCfg::PressCfgSpecFN); }

void MnuRefViscosity_Click() {
  if (ActivateIfVisible<FrmViscRef>()) return;
  OpenThroughParent(picBoardConfiguration_Click, &FrmBoardCfg::PressCfgRefVisc, ViscosityReferralOffered);
}

void MnuStatus_Click() { OpenOwnOrThroughParent<FrmStatus>(picDiagnostics_Click, &FrmDiagnostics::PressStatus); }

void MnuWorking_Click() { OpenOwnOrThroughParent<FrmWorking>(picDiagnostics_Click, &FrmDiagnostics::PressWorking); }

void MnuVerify_Click() { OpenOwnOrThroughParent<FrmVerify>(picDiagnostics_Click, &FrmDiagnostics::PressVerify); }

void MnuCloseAll_Click() {
  // "VNLmain" is no tool window's short name, so every open one is closed.
  HideOtherForms(QStringLiteral("VNLmain"));
}

void MnuHealth_Click() {
  if (HealthCheck::Running()) {
    // One run at a time: the command brings the running one forward.
    ShowAndRepaint(Window<FrmHealthCheck>());
    return;
  }
  if (GetSelectedSlaveAddress() < 1) return;
  FrmHealthCheck& health = Window<FrmHealthCheck>();
  health.UpdateState();
  ShowAndRepaint(health);
  health.FocusOk();
  QCoreApplication::processEvents();
  Call(operations().PerformHealthCheck);
}

void MnuRegRW_Click() {
  if (GetSelectedSlaveAddress() < 1) return;
  // Closed from its title bar, the window was deleted: the new one has not
  // seen the connection fit the windows to the unit (its register list).
  const bool fresh = !ExistingWindow<frmRegRW>();
  frmRegRW& regRW = Window<frmRegRW>();
  if (fresh) regRW.UpdateState();
  ShowAndRepaint(regRW);
  regRW.FocusRegister();
}

void MnuDirect_Click() {
  FrmDirect& direct = Window<FrmDirect>();
  direct.ClearReply();
  ShowAndRepaint(direct);
  direct.FocusMessage();
}

namespace ToolWindowCommands {

void SetOperations(Operations ops) { operations() = std::move(ops); }

Operations DefaultOperations() {
  Operations ops;
  ops.ReadBoardConfiguration = ::ReadBoardConfiguration;
  ops.ReadTransducerDetails = ::ReadTransducerDetails;
  ops.PerformHealthCheck = ::PerformHealthCheck;
  return ops;
}

void Run(LauncherCommand command) {
  switch (command) {
    case LauncherCommand::Communications: picCommunications_Click(); break;
    case LauncherCommand::BoardConfiguration: picBoardConfiguration_Click(); break;
    case LauncherCommand::DataLogging: picDataLogging_Click(); break;
    case LauncherCommand::Diagnostics: picDiagnostics_Click(); break;
    case LauncherCommand::TransducerDetails: picTransducerDetails_Click(); break;
    case LauncherCommand::RegisterDumpLoad: picRegisterDumpLoad_Click(); break;
    case LauncherCommand::Exit: break;  // the main window's own
  }
}

void RunMenuItem(const QString& menuItem) {
  static const std::map<QString, void (*)()> commands = {
      {QStringLiteral("MnuComms"), MnuComms_Click},
      {QStringLiteral("MnuDensReferral"), MnuDensReferral_Click},
      {QStringLiteral("MnuAlarms"), MnuAlarms_Click},
      {QStringLiteral("MnuSpecial"), MnuSpecial_Click},
      {QStringLiteral("MnuRefViscosity"), MnuRefViscosity_Click},
      {QStringLiteral("MnuLive"), MnuLive_Click},
      {QStringLiteral("MnuDiags"), MnuDiags_Click},
      {QStringLiteral("MnuStatus"), MnuStatus_Click},
      {QStringLiteral("MnuWorking"), MnuWorking_Click},
      {QStringLiteral("MnuVerify"), MnuVerify_Click},
      {QStringLiteral("MnuDetails"), MnuDetails_Click},
      {QStringLiteral("MnuRegDL"), MnuRegDL_Click},
      {QStringLiteral("MnuCloseAll"), MnuCloseAll_Click},
      {QStringLiteral("MnuHealth"), MnuHealth_Click},
      {QStringLiteral("MnuRegRW"), MnuRegRW_Click},
      {QStringLiteral("MnuDirect"), MnuDirect_Click},
  };
  // Board configuration > Board configuration has no command.
  if (const auto it = commands.find(menuItem); it != commands.end()) it->second();
}

void Install() {
  FrmVNLmain::SetLauncherCommandHandler(Run);
  FrmVNLmain::SetMenuCommandHandler(RunMenuItem);
}

}  // namespace ToolWindowCommands
