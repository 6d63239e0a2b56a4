/*
 * Builds and runs the program's main window: a fixed-size white client area holding the unit-type
 * side bar, the launcher, the port and not-answering labels and a status panel, under File, Tools,
 * Options, Window and Help menus. Menu items are named objects that MenuItem finds by name. Window
 * and Tools commands pass that name to a handler set through a static setter, and launcher
 * commands other than Exit go to another such handler. The constructor drives a
 * BackgroundScheduler from two one-second timers through callbacks bundled by TimerOperations. The
 * Options commands switch between simulation and an actual board, and turn the screensaver setting
 * on or off, setting their own ticks.
 */
#include "app/FrmVNLmain.h"

#include "configuration/BoardCfgLive.h"
#include "live/LivePasses.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>

#include "app/AppTitle.h"
#include "app/BackgroundChecks.h"
#include "app/FrmAbout.h"
#include "app/HeldInput.h"
#include "app/Shutdown.h"
#include "app/ToolWindowConvention.h"
#include "app/UnitSilence.h"
#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/frmDynamicBoardCfg.h"
#include "connection/FrmComms.h"
#include "controls/sidebar/SideBarHost.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "device/UnitTypes.h"
#include "live/FrmDiagnostics.h"
#include "live/FrmLiveDisp.h"
#include "platform/Dialogs.h"
#include "platform/Profile.h"
#include "platform/Twips.h"
#include "platform/forms/DesignedForm.h"
#include "windows/ImageStore.h"
#include "windows/MainMenuRules.h"
#include "windows/SideBars.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

namespace {

// Function-local statics, so the static setters work whether or not the window exists yet. An
// empty handler makes its commands do nothing.
std::function<void(LauncherCommand)>& launcherHandler() {
  static std::function<void(LauncherCommand)> handler;
  return handler;
}
std::function<void(const QString&)>& menuHandler() {
  static std::function<void(const QString&)> handler;
  return handler;
}
std::function<void()>& chooser() {
  static std::function<void()> show;
  return show;
}

const QString kNoConnection = QStringLiteral("(No connection)");

// A checkable item has toggled its tick before its command runs; the
// commands set the ticks themselves. Puts the tick back as it was before the
// click and says whether it was set.
bool restoreTick(QAction* item) {
  // Qt has already flipped the tick, so its negation is the state before the click. Example: an
  // unticked item is clicked, isChecked() is now true, wasTicked is false, and the item is
  // unticked again.
  const bool wasTicked = !item->isChecked();
  item->setChecked(wasTicked);
  return wasTicked;
}

// The client area: white, with the background picture in its top-left corner.
class ClientArea : public QWidget {
 public:
  explicit ClientArea(QWidget* parent) : QWidget(parent) {
    setObjectName("ClientArea");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawPixmap(0, 0, ImageStore::Background());
  }
};

}  // namespace

FrmVNLmain::FrmVNLmain(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("FrmVNLmain"));
  setWindowTitle(QStringLiteral("Varnel"));
  setWindowIcon(QIcon(ImageStore::Icon()));
  // Comes before any child or tool window is built, so each one created afterwards already has its
  // owner.
  Windows::SetOwner(this);  // tool windows stay above the main window
  ToolWindowConvention::Install();
  BuildLayout();
  BuildMenus();
  // Must follow BuildLayout and BuildMenus: the size hint only covers the fixed client area and
  // the menu bar once both exist.
  setFixedSize(sizeHint());  // the client area plus the menu bar

  // Created before either timer is connected, because their lambdas dereference scheduler_ on each
  // tick.
  scheduler_ = std::make_unique<BackgroundScheduler>(TimerOperations());
  tmrComms_ = new QTimer(this);
  tmrComms_->setObjectName("tmrComms");
  tmrComms_->setInterval(1000);
  connect(tmrComms_, &QTimer::timeout, this, [this] { scheduler_->CommsTick(); });
  tmrComms_->start();
  tmrBkgndChecks_ = new QTimer(this);
  tmrBkgndChecks_->setObjectName("tmrBkgndChecks");
  tmrBkgndChecks_->setInterval(1000);
  connect(tmrBkgndChecks_, &QTimer::timeout, this, [this] { scheduler_->BkgndChecksTick(); });

  // Load.
  BuildTitle();
  // launcher_ exists only once BuildLayout has run.
  launcher_->ResetLauncherHover();  // also no picture pressed
  // The background-check ticks start only after the title and launcher are set up, while the comms
  // timer has been running since its creation.
  tmrBkgndChecks_->start();
}

void FrmVNLmain::BuildLayout() {
  const QFont windowFont = DesignedFont(8.25, true);

  auto* client = new ClientArea(this);
  client->setFont(windowFont);
  // The client area's size is given in twips and converted by Twips, so the window's fixed size
  // follows from it.
  client->setFixedSize(Twips::Size(9150, 7065));
  setCentralWidget(client);

  barUnitType_ = kssb::CreateSideBar(client);
  // No device yet: the bar blends into the window.
  kssb::SetSideBarLook(*barUnitType_, Qt::white, Qt::white, QString());
  barUnitType_->setGeometry(Twips::Rect(0, 0, 375, 6720));
  // Clicks on the bar stop here instead of reaching the client area behind it.
  barUnitType_->setAttribute(Qt::WA_NoMousePropagation);

  PnlInfo_ = new QLabel(QStringLiteral("   "), client);
  PnlInfo_->setObjectName("PnlInfo");
  PnlInfo_->setGeometry(Twips::Rect(0, 6720, 9135, 375));
  PnlInfo_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  PnlInfo_->setIndent(6);
  PnlInfo_->setAutoFillBackground(true);
  PnlInfo_->setAttribute(Qt::WA_NoMousePropagation);

  launcher_ = new Launcher(client);
  connect(launcher_, &Launcher::statusText, this, &FrmVNLmain::SetStatusText);
  connect(launcher_, &Launcher::command, this, &FrmVNLmain::RunLauncherCommand);

  // Centred under the communications caption.
  LblComPort_ = new QLabel(QStringLiteral("( No connection )"), client);
  LblComPort_->setObjectName("LblComPort");
  LblComPort_->setAlignment(Qt::AlignCenter);
  LblComPort_->setAttribute(Qt::WA_NoMousePropagation);
  // This caption is searched for among all the client area's descendants after the launcher is
  // built. The port label copies its x and width and sits 3 px below it.
  const QLabel* caption = client->findChild<QLabel*>("LblCommsSetup");
  LblComPort_->setGeometry(caption->x(), caption->geometry().bottom() + 3, caption->width(), 16);

  LblNotAnswering_ = new QLabel(client);
  LblNotAnswering_->setObjectName("LblNotAnswering");
  LblNotAnswering_->setAlignment(Qt::AlignCenter);
  LblNotAnswering_->setAttribute(Qt::WA_NoMousePropagation);
  QPalette red = LblNotAnswering_->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  LblNotAnswering_->setPalette(red);
  // The not-answering label is 20 px wider than the port label on each side and 2 px below it.
  // Example: port label at x 100, width 120 gives x 80, width 160.
  LblNotAnswering_->setGeometry(LblComPort_->x() - 20, LblComPort_->geometry().bottom() + 2,
                                LblComPort_->width() + 40, 16);
  LblNotAnswering_->hide();
}

void FrmVNLmain::ShowUnitNotAnswering(const QString& text) {
  LblNotAnswering_->setText(text);
  // Empty text hides the label, so clearing the message also takes its space away.
  LblNotAnswering_->setVisible(!text.isEmpty());
}

QAction* FrmVNLmain::addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut) {
  QAction* action = menu->addAction(caption);
  // The object name is how MenuItem finds the item later and what menu commands report to the
  // handler.
  action->setObjectName(QString::fromLatin1(name));
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  return action;
}

void FrmVNLmain::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setFont(QApplication::font());  // the menus keep the desktop's font, not the window's bold one

  // Each menu and the action that opens it share one name, so MenuItem can also find a submenu's
  // entry through its action.
  auto menu = [](QMenu* parent, QMenuBar* top, const char* name, const QString& caption) {
    QMenu* m = top ? top->addMenu(caption) : parent->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
  };
  // The name is captured when the item is connected, but the handler is looked up on every
  // trigger, so a handler set later still gets the command.
  auto command = [this](QAction* action) {
    const QString name = action->objectName();
    connect(action, &QAction::triggered, this, [name] {
      if (menuHandler()) menuHandler()(name);
    });
  };

  QMenu* file = menu(nullptr, bar, "MnuFile", "&File");
  // Exit skips the menu handler and goes through RunLauncherCommand, which asks the exit question
  // here.
  connect(addItem(file, "MnuExit", "E&xit", QKeySequence("Ctrl+X")), &QAction::triggered, this,
          [this] { RunLauncherCommand(LauncherCommand::Exit); });

  QMenu* tools = menu(nullptr, bar, "MnuTools", "&Tools");
  command(addItem(tools, "MnuHealth", "&Health Check", QKeySequence("Ctrl+H")));
  command(addItem(tools, "MnuRegRW", "&Register Read/Write", QKeySequence("Ctrl+R")));
  command(addItem(tools, "MnuDirect", "&Direct Comms.", QKeySequence("Ctrl+D")));
  tools->addSeparator()->setObjectName("MnuToolsSeparator1");
  QAction* engineer = addItem(tools, "MnuEngineerStatus", "&Engineer Status", QKeySequence("Ctrl+E"));
  engineer->setCheckable(true);
  connect(engineer, &QAction::triggered, this, &FrmVNLmain::MnuEngineerStatus_Click);

  QMenu* options = menu(nullptr, bar, "MnuOptions", "&Options");
  QAction* simulate = addItem(options, "MnuSimulate", "&Simulate board response");
  QAction* actual = addItem(options, "MnuActual", "&Actual board");
  options->addSeparator()->setObjectName("MnuSep");
  QAction* noSS = addItem(options, "MnuNoSS", "&Disable screensaver");
  QAction* yesSS = addItem(options, "MnuYesSS", "&Enable screensaver");
  for (QAction* a : {simulate, actual, noSS, yesSS}) a->setCheckable(true);
  // Actual board starts ticked. Neither screensaver item is ticked until TickScreenSaverItems
  // runs.
  actual->setChecked(true);
  // The ticks are the commands' state: a click runs the command, which sets them itself.
  connect(simulate, &QAction::triggered, this, &FrmVNLmain::MnuSimulate_Click);
  connect(actual, &QAction::triggered, this, &FrmVNLmain::MnuActual_Click);
  connect(noSS, &QAction::triggered, this, &FrmVNLmain::MnuNoSS_Click);
  connect(yesSS, &QAction::triggered, this, &FrmVNLmain::MnuYesSS_Click);

  QMenu* window = menu(nullptr, bar, "MnuWindow", "&Window");
  // Item visibility is recomputed each time the Window menu opens. MnuRegRW, in the Tools menu,
  // changes only when UpdateState runs.
  connect(window, &QMenu::aboutToShow, this, &FrmVNLmain::UpdateState);
  command(addItem(window, "MnuCloseAll", "Close &all", QKeySequence("Ctrl+C")));
  window->addSeparator()->setObjectName("MnuSeparator");
  command(addItem(window, "MnuComms", "&Communications"));
  QMenu* board = menu(window, nullptr, "MnuBoard", "&Board configuration");
  command(addItem(board, "MnuBoardCfg", "&Board configuration"));
  command(addItem(board, "MnuDensReferral", "&Density referral"));
  command(addItem(board, "MnuAlarms", "A&larms"));
  command(addItem(board, "MnuSpecial", "&Special function"));
  command(addItem(board, "MnuRefViscosity", "&Viscosity referral"));
  command(addItem(window, "MnuLive", "&Live display"));
  QMenu* diag = menu(window, nullptr, "MnuDiagMain", "&Diagnostics");
  command(addItem(diag, "MnuDiags", "&Diagnostics"));
  command(addItem(diag, "MnuStatus", "&Status"));
  command(addItem(diag, "MnuWorking", "&Working copies"));
  command(addItem(diag, "MnuVerify", "&Verify calculations"));
  command(addItem(window, "MnuDetails", "&Transducer details"));
  command(addItem(window, "MnuRegDL", "&Register dump/load"));

  QMenu* help = menu(nullptr, bar, "MnuHelp", "&Help");
  connect(addItem(help, "MnuAbout", "&About VNL", QKeySequence("F12")), &QAction::triggered, this,
          &FrmVNLmain::MnuAbout_Click);
}

namespace {
constexpr int kRunDueRetryMs = 10;
}  // namespace

// Every callback reaches the comms manager, the database or the free functions at call time, so
// the scheduler holds no references to them.
BackgroundOperations FrmVNLmain::TimerOperations() {
  BackgroundOperations ops;
  ops.IsSimulationMode = [] { return gDatabase().IsSimulationMode(); };
  ops.ReadRegisterPool = [](const std::function<bool()>& giveWay) {
    CCommsManager& comms = gCommsManager();
    comms.ReadRegisterPool(giveWay);
    // True once the pool refresh has finished. giveWay is passed through so the comms manager can
    // ask whether to stop reading early.
    return !comms.PoolRefreshUnfinished();
  };
  ops.ShowSilenceNotice = ShowSilenceNotice;
  ops.ProbeSilentUnit = ProbeSilentUnit;
  ops.ClosePort = [] { gCommsManager().ClosePort(); };
  ops.SetSimulationMode = [](bool on) { gDatabase().SetSimulationMode(on); };
  ops.RunDataLoggingLiveDisplay = [] { RunDataLoggingLiveDisplay(); };
  ops.UpdateBoardCfgLiveDisplay = [] { UpdateBoardCfgLiveDisplay(); };
  ops.UpdateDiagnosticsLiveDisplay = [] { UpdateDiagnosticsLiveDisplay(); };
  ops.CheckForkStartupWarning = [] { CheckForkStartupWarning(); };
  // Soon after the reply wait that held the work back: a wait lasts at most
  // a second, and each of its slices lets this timer fire and look again.
  ops.RunDueSoon = [this] { QTimer::singleShot(kRunDueRetryMs, this, [this] { scheduler_->RunDueAsked(); }); };
  // Lets the scheduler see input held during a reply wait before it starts another request.
  ops.InputWaiting = HeldInputWaiting;
  return ops;
}

// Searches every descendant for an action with this name and returns null when there is none. The
// action type filter finds a submenu's action rather than the menu of the same name.
QAction* FrmVNLmain::MenuItem(const QString& name) const { return findChild<QAction*>(name); }

void FrmVNLmain::BuildTitle() {
  QString title = QString::fromLatin1(kApplicationTitle) + QLatin1Char(' ');
  if (gSimulationMode) title += QStringLiteral("[SIMULATED BOARD RESPONSE] ");
  // The unit's description is added only while the comms manager reports being online.
  if (gCommsManager().IsOnline()) title += UnitTypeDescription(gConnectedUnit().UnitType(), true) + QLatin1Char(' ');
  setWindowTitle(title);
}

void FrmVNLmain::SetStatusText(const QString& lpszText) { PnlInfo_->setText(lpszText); }

void FrmVNLmain::UpdateState() {
  // A VS31 dynamic unit hides five items. Alarms depend only on whether the unit is a Veltrix, and
  // viscosity referral on RefViscosityMenuVisible.
  const bool notDynamic = gConnectedUnit().UnitType() != kUnitVS31Dynamic;
  MenuItem("MnuRefViscosity")->setVisible(RefViscosityMenuVisible());
  for (const char* name : {"MnuDensReferral", "MnuSpecial", "MnuWorking", "MnuVerify", "MnuRegRW"})
    MenuItem(name)->setVisible(notDynamic);
  MenuItem("MnuAlarms")->setVisible(!gConnectedUnit().IsVeltrix());
}

void FrmVNLmain::TickScreenSaverItems(bool enabled) {
  MenuItem("MnuYesSS")->setChecked(enabled);
  MenuItem("MnuNoSS")->setChecked(!enabled);
}

void FrmVNLmain::ActivateMenuBar() {
  activateWindow();
  QMenuBar* bar = menuBar();
  // Selects the first top-level menu that is visible and enabled. If there is none, the window is
  // only activated.
  for (QAction* a : bar->actions()) {
    if (a->isVisible() && a->isEnabled()) {
      bar->setFocus(Qt::ShortcutFocusReason);
      bar->setActiveAction(a);
      return;
    }
  }
}

void FrmVNLmain::SetLauncherCommandHandler(std::function<void(LauncherCommand)> handler) {
  launcherHandler() = std::move(handler);
}

void FrmVNLmain::SetMenuCommandHandler(std::function<void(const QString&)> handler) {
  menuHandler() = std::move(handler);
}

void FrmVNLmain::SetSimulatedInstrumentChooser(std::function<void()> show) { chooser() = std::move(show); }

void FrmVNLmain::RunLauncherCommand(LauncherCommand which) {
  if (which == LauncherCommand::Exit) {
    ConfirmExit();
    return;
  }
  // Commands other than Exit go to the installed handler. None installed, they do nothing.
  if (launcherHandler()) launcherHandler()(which);
}

void FrmVNLmain::closeEvent(QCloseEvent* event) {
  // The window never closes by itself: either the process ends or it stays.
  event->ignore();
  ConfirmExit();
}

bool FrmVNLmain::AnyLiveViewRuns() const {
  return gDataLoggingLiveActive || gBoardCfgLiveActive || gDiagnosticsLiveActive;
}

bool FrmVNLmain::ConfirmStoppingLiveViews(const QString& sentence) {
  // With no live view running, no question is asked and the caller goes ahead.
  if (!AnyLiveViewRuns()) return true;
  const int answer = Dialogs::MsgBox(QStringLiteral("An operation is currently in progress. \r\n\n") + sentence,
                                     Msg::YesNo | Msg::Exclamation, QStringLiteral("Abort Operation"));
  return answer == Msg::Yes;
}

void FrmVNLmain::StopEveryLiveView() {
  if (gDataLoggingLiveActive) Window<FrmLiveDisp>().StopDataLoggingLiveDisplay();
  // Which board-configuration window runs the live view depends on the unit type, so the stop goes
  // to the one for the connected unit.
  if (gBoardCfgLiveActive) {
    if (gConnectedUnit().UnitType() == kUnitVS31Dynamic)
      Window<frmDynamicBoardCfg>().StopDynamicBoardCfgLiveDisplay();
    else
      Window<FrmBoardCfg>().StopBoardCfgLiveDisplay();
  }
  if (gDiagnosticsLiveActive) Window<FrmDiagnostics>().StopDiagnosticsLiveDisplay();
}

void FrmVNLmain::MnuSimulate_Click() {
  QAction* simulate = MenuItem("MnuSimulate");
  QAction* actual = MenuItem("MnuActual");
  // The tick goes back to its state before the click, so declining the question below leaves the
  // menu as it was.
  restoreTick(simulate);
  if (!ConfirmStoppingLiveViews(
          QStringLiteral("Switch to simulation anyway (operation will be stopped and you will need to reconnect)?")))
    return;
  {
    // The guard covers only this block, so the background work resumes before the switch below
    // starts.
    BusyGuard busy;  // the background timer idles while the chooser is open
    HideOtherForms(QString());
    if (chooser()) chooser()();
  }
  gSimulateSwitching = true;  // the launcher ignores clicks meanwhile

  gLeaveSimulationPending = false;
  gSimulationMode = true;
  gConnectedUnit().ShowSerialNumber(0);
  StopEveryLiveView();
  gSimulationMode = true;
  // The ticks are set only after the switch has been confirmed and the chooser has closed.
  simulate->setChecked(true);
  actual->setChecked(false);
  BuildTitle();
  HideOtherForms(QStringLiteral("VNLmain"));
  gConnectedUnit().ShowSlaveAddress(1);
  gCommsManager().ClosePort();
  LblComPort_->setText(kNoConnection);
  gConnectedUnit().Forget();
  // The switching flag is cleared before the database enters simulation mode, so the launcher
  // takes clicks again from this point.
  gSimulateSwitching = false;
  gDatabase().SetSimulationMode(true);
}

void FrmVNLmain::MnuActual_Click() {
  QAction* simulate = MenuItem("MnuSimulate");
  QAction* actual = MenuItem("MnuActual");
  restoreTick(actual);
  // Already online: clicking Actual only restores its tick.
  if (!gSimulationMode) return;
  if (!ConfirmStoppingLiveViews(
          QStringLiteral("Switch to online anyway (operation will be stopped and you will need to reconnect)?")))
    return;
  // Unlike the simulate path, the background timer completes this switch, so gSimulationMode is
  // left as it is here.
  StopEveryLiveView();
  gLeaveSimulationPending = true;  // the background timer completes the switch
  actual->setChecked(true);
  simulate->setChecked(false);
  HideOtherForms(QStringLiteral("Comms"));
  gCommsManager().ClosePort();
  LblComPort_->setText(kNoConnection);
  gConnectedUnit().Forget();

  FrmComms& comms = Window<FrmComms>();
  comms.show();
  // Paints the comms window at once rather than waiting for the event loop, then focuses its first
  // port button.
  comms.repaint();
  comms.FocusPortButton(0);
}

void FrmVNLmain::MnuNoSS_Click() { SwitchScreenSaver(false); }

void FrmVNLmain::MnuYesSS_Click() { SwitchScreenSaver(true); }

void FrmVNLmain::SwitchScreenSaver(bool enable) {
  QAction* clicked = MenuItem(enable ? "MnuYesSS" : "MnuNoSS");
  QAction* other = MenuItem(enable ? "MnuNoSS" : "MnuYesSS");
  // Example: Disable is ticked and Enable is clicked. Qt ticks Enable, restoreTick unticks it and
  // returns false, then the lines below tick Enable, untick Disable and write "1".
  if (restoreTick(clicked)) return;  // already ticked: nothing to do
  clicked->setChecked(true);
  other->setChecked(false);
  // The results of the writes are not looked at.
  Profile::WriteWinIni(QStringLiteral("windows"), QStringLiteral("ScreenSaveActive"),
                       enable ? QStringLiteral("1") : QStringLiteral("0"));
  // Enabling writes the screensaver file name held in gScreenSaverFile. Disabling writes "(none)".
  Profile::WriteSystemIni(QStringLiteral("boot"), QStringLiteral("SCRNSAVE.EXE"),
                          enable ? gScreenSaverFile : QStringLiteral("(none)"));
  // The flag follows the menu, whatever happened to the writes above.
  gScreenSaverEnabled = enable;
}

void FrmVNLmain::MnuEngineerStatus_Click() {
  // Qt has toggled the tick already: the new tick is the new state.
  SetEngineerStatus(MenuItem("MnuEngineerStatus")->isChecked());
}

void FrmVNLmain::MnuAbout_Click() {
  ShowAbout();
  // Repaints the main window after the About window has been shown.
  update();
}

// Together with ComPortCaption, the label's text is the port caption that other code reads and
// sets through MainWindow.
void FrmVNLmain::ShowComPortCaption(const QString& caption) { LblComPort_->setText(caption); }

QString FrmVNLmain::ComPortCaption() const { return LblComPort_->text(); }
