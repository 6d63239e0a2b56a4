#pragma once
#include <QString>
#include <vector>

class QWidget;
namespace com {
class ControlHost;
}

// The one list of the tool windows. Every service that works on "the tool
// windows" (closing them, creating them at start-up, painting their side
// bars, the keyboard and mouse convention) takes its windows from here. The rows name every
// window class, so they live above the windows, in app/WindowTable.cpp (a new
// tool window is one row there), which installs them at start-up.
namespace WindowTable {

struct Row {
  // The name HideOtherForms knows the window by; empty for a window it never closes.
  QString shortName;
  // The class name, which is also the window's object name.
  QString objectName;
  // The window when it exists, else nullptr; never creates it.
  QWidget* (*existing)();
  // The window, created hidden when it does not exist yet.
  QWidget& (*window)();
  // The unit-type side bar of the window, created when needed; nullptr for a
  // window without one.
  com::ControlHost* (*sideBar)();
  // Alt, F1 and F12 as the tool windows handle them (and the mouse part).
  bool followsKeys;
  // Only the mouse part of the convention.
  bool followsMouseOnly;
  // Position among the windows created at start-up; 0 for one created on first use.
  int startupOrder;
  // A queued press of the window's OK when the window exists (the live views
  // end that way); nullptr for a window that offers none.
  void (*pressOk)();
};

// Makes `rows` the table; they must outlive every use.
void Install(const std::vector<Row>& rows);

// Every row: the windows HideOtherForms closes in the order it visits them,
// then the windows that follow only the convention. Empty until installed.
const std::vector<Row>& Rows();

// The lists the services take.
std::vector<const Row*> ClosableWindows();  // HideOtherForms, in its order
std::vector<const Row*> StartupWindows();   // in creation order
std::vector<const Row*> SideBarWindows();

const Row* ByShortName(const QString& shortName);
const Row* ByObjectName(const QString& objectName);

}  // namespace WindowTable
