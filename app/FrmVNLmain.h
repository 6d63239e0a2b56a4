#pragma once
#include <QMainWindow>
#include <functional>
#include <memory>

#include "app/BackgroundTimers.h"
#include "app/Launcher.h"
#include "windows/MainWindow.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;
namespace com {
class ControlHost;
}

// The main window: launcher, menu bar, status text, the unit-type side bar
// and the program's two one-second timers. It exists once and lives until
// the process ends; closing it asks whether to quit.
class FrmVNLmain : public QMainWindow, public MainWindow {
  Q_OBJECT

 public:
  explicit FrmVNLmain(QWidget* parent = nullptr);

  // "Varnel V6.2 ", then "[SIMULATED BOARD RESPONSE] " in simulation, then the
  // unit type's short name and a blank while the port is open.
  void BuildTitle() override;
  void SetStatusText(const QString& lpszText);
  // Shows or hides the menu items that depend on the connected unit.
  void UpdateState();

  // Ticks Enable or Disable screensaver as the start-up found the setting.
  void TickScreenSaverItems(bool enabled);
  // The menu bar takes the keyboard (what F10 does).
  void ActivateMenuBar();

  QMainWindow* Widget() override { return this; }
  QAction* MenuItem(const QString& name) const override;
  com::ControlHost* SideBar() const override { return barUnitType_; }
  void ShowComPortCaption(const QString& caption) override;
  QString ComPortCaption() const override;
  // Under the port: that the connected unit does not answer; empty hides it.
  void ShowUnitNotAnswering(const QString& text);
  QLabel* NotAnsweringLabel() const { return LblNotAnswering_; }
  BackgroundScheduler& Scheduler() { return *scheduler_; }

  // What the commands of the launcher and of the Window and Tools menus do
  // beyond this window (opening guards and tool-window commands). Exit is
  // handled here.
  static void SetLauncherCommandHandler(std::function<void(LauncherCommand)> handler);
  static void SetMenuCommandHandler(std::function<void(const QString& menuItem)> handler);
  // Shows the simulated-instrument chooser modally.
  static void SetSimulatedInstrumentChooser(std::function<void()> chooser);

 protected:
  // Closing asks the exit question; on Yes the process ends inside the call.
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildLayout();
  void BuildMenus();
  BackgroundOperations TimerOperations();
  void RunLauncherCommand(LauncherCommand which);
  bool AnyLiveViewRuns() const;
  bool ConfirmStoppingLiveViews(const QString& sentence);
  void StopEveryLiveView();

  void MnuSimulate_Click();
  void MnuActual_Click();
  void MnuNoSS_Click();
  void MnuYesSS_Click();
  void SwitchScreenSaver(bool enable);
  void MnuEngineerStatus_Click();
  void MnuAbout_Click();

  QAction* addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {});

  Launcher* launcher_ = nullptr;
  com::ControlHost* barUnitType_ = nullptr;
  QLabel* PnlInfo_ = nullptr;
  QLabel* LblComPort_ = nullptr;
  QLabel* LblNotAnswering_ = nullptr;
  QTimer* tmrComms_ = nullptr;
  QTimer* tmrBkgndChecks_ = nullptr;
  std::unique_ptr<BackgroundScheduler> scheduler_;
};
