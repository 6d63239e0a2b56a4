#include <QApplication>

#include "app/Startup.h"
#include "app/VarnelApplication.h"
#include "platform/Desktop.h"
#include "registertools/CommandLine.h"

int main(int argc, char* argv[]) {
  // The command-line conversion opens no window, so it also runs where no
  // display is; its messages then go to standard error.
  if (!Desktop::DisplayAvailable() && IsArcCommandLine(argc, argv)) {
    QCoreApplication app(argc, argv);
    return RunConversionWithoutDisplay();
  }
  VarnelApplication app(argc, argv);
  Startup::Main();
  return app.exec();
}
