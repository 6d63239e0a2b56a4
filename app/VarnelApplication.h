#pragma once
#include <QApplication>

// The program's application object: the user's input runs as foreground
// traffic even when it reaches a window inside a background pass (one that
// waits in the event loop), and tells the comms manager that the user acted.
class VarnelApplication : public QApplication {
 public:
  VarnelApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};
