/*
 * Holds the two accessors that start-up installs for reaching the main window; until Install runs,
 * both lookups give nullptr.
 */
#include "windows/MainWindow.h"

namespace {
MainWindow* (*existingMain)() = nullptr;
MainWindow* (*getMain)() = nullptr;
}  // namespace

MainWindow* MainWindow::Existing() { return existingMain ? existingMain() : nullptr; }

MainWindow* MainWindow::Get() { return getMain ? getMain() : nullptr; }

void MainWindow::Install(MainWindow* (*existing)(), MainWindow* (*get)()) {
  existingMain = existing;
  getMain = get;
}
