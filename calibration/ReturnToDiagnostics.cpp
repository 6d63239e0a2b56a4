/*
 * Holds the one installed call that shows the diagnostics window again; without one, returning
 * does nothing.
 */
#include "calibration/ReturnToDiagnostics.h"

namespace {
std::function<void()>& showAgain() {
  static std::function<void()> call;
  return call;
}
}  // namespace

void SetReturnToDiagnostics(std::function<void()> showDiagnosticsAgain) {
  showAgain() = std::move(showDiagnosticsAgain);
}

void ReturnToDiagnostics() {
  if (showAgain()) showAgain()();
}
