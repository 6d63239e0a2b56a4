/*
 * Adapts FrmDumpLoad to the health check's DumpWindow interface. Prepare records how many dumps
 * had already ended, so DumpEnded counts only dumps after it. The other methods act only when
 * ExistingWindow finds a window, giving an empty file name otherwise.
 */
#include "registertools/HealthCheckDumpWindow.h"

#include "base/Globals.h"
#include "registertools/FrmDumpLoad.h"
#include "windows/Windows.h"

void HealthCheckDumpWindow::Prepare() {
  FrmDumpLoad& window = Window<FrmDumpLoad>();
  // This is the baseline: with 3 dumps ended before, DumpEnded turns true at 4.
  dumpsBefore_ = window.DumpsEnded();
  window.PrepareForHealthCheck();
}

bool HealthCheckDumpWindow::DumpEnded() const {
  FrmDumpLoad* window = ExistingWindow<FrmDumpLoad>();
  if (window && window->DumpsEnded() > dumpsBefore_) return true;
  // Closed, or put away with its OK, before a dump was made: the user gave up.
  if (!window || !window->isVisible()) gAbortRequested = true;
  return false;
}

void HealthCheckDumpWindow::Hide() {
  if (FrmDumpLoad* window = ExistingWindow<FrmDumpLoad>()) window->hide();
}

QString HealthCheckDumpWindow::FileName() const {
  FrmDumpLoad* window = ExistingWindow<FrmDumpLoad>();
  return window ? window->FileName() : QString();
}

void HealthCheckDumpWindow::Release() {
  if (FrmDumpLoad* window = ExistingWindow<FrmDumpLoad>()) window->ReleaseFromHealthCheck();
}
