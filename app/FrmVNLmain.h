#pragma once
#include <QMainWindow>

// The main window. For now a bare window with its title; the main-window
// issue adds the launcher, the menus, the timers and the status text.
class FrmVNLmain : public QMainWindow {
  Q_OBJECT

 public:
  explicit FrmVNLmain(QWidget* parent = nullptr);

 protected:
  // Closing asks the exit question; on Yes the process ends inside the call.
  void closeEvent(QCloseEvent* event) override;
};
