#pragma once
#include <QString>

class QAction;
class QMainWindow;
namespace com {
class ControlHost;
}

// The main window as the window services and the tool windows see it. The
// window itself (app/FrmVNLmain) lies above them, so start-up installs how to
// reach it; before that, and in tests of the parts beneath, there is none.
class MainWindow {
 public:
  virtual QMainWindow* Widget() = 0;
  // "Varnel V6.2 ", the simulation note and the connected unit.
  virtual void BuildTitle() = 0;
  virtual QAction* MenuItem(const QString& name) const = 0;
  virtual com::ControlHost* SideBar() const = 0;
  // The caption under "Communications Setup": the port in use or why there is none.
  virtual void ShowComPortCaption(const QString& caption) = 0;
  virtual QString ComPortCaption() const = 0;

  // The main window when it exists; never creates it.
  static MainWindow* Existing();
  // The main window, created when it does not exist yet; nullptr only while
  // nothing is installed.
  static MainWindow* Get();
  static void Install(MainWindow* (*existing)(), MainWindow* (*get)());

 protected:
  ~MainWindow() = default;
};
