/*
 * Prepares the register dump/load window for the health check's dump and then watches it. Prepare
 * sets the window up for a dump only: load is disabled, full output is chosen, and the count of
 * dumps already ended is recorded. DumpEnded, polled by the run, compares that count and turns a
 * closed or hidden window into an abort request. FileName gives the file the report goes into, and
 * Release gives back the load button and the OK caption.
 */
#include "live/HealthCheckDumpWindow.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "base/Globals.h"
#include "registertools/FrmDumpLoad.h"
#include "windows/Windows.h"

namespace {

// A null window gives a null button, so Release does nothing when the window no longer exists.
QAbstractButton* Button(FrmDumpLoad* window, const char* name) {
  return window ? window->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
}

}  // namespace

void HealthCheckDumpWindow::Prepare() {
  FrmDumpLoad& window = Window<FrmDumpLoad>();
  bool forHealthCheck = true;
  window.UpdateState(forHealthCheck);
  if (QAbstractButton* load = Button(&window, "BtnLoad")) load->setEnabled(false);
  // Its OK reads "ABORT" only while the dump runs (the dump driver's doing).
  dumpsBefore_ = window.DumpsEnded();
  window.show();
  window.raise();
  window.activateWindow();
  // Clicked only when unchecked, because a click on a checked button would turn full output off.
  if (QAbstractButton* full = Button(&window, "BtnFullOutput"); full && !full->isChecked()) full->click();
  window.repaint();
  window.TxtFilename->setFocus();
}

bool HealthCheckDumpWindow::DumpEnded() const {
  FrmDumpLoad* window = ExistingWindow<FrmDumpLoad>();
  // Only a dump that ended after Prepare counts, compared with the count taken there.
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
  return window ? window->TxtFilename->text() : QString();
}

void HealthCheckDumpWindow::Release() {
  FrmDumpLoad* window = ExistingWindow<FrmDumpLoad>();
  if (QAbstractButton* load = Button(window, "BtnLoad")) load->setEnabled(true);
  if (QAbstractButton* ok = Button(window, "BtnOK")) ok->setText(QStringLiteral("OK"));
}
