#include <QApplication>
#include <QRandomGenerator>

#include "live/DiagnosticsPass.h"
#include "live/FrmDiagnostics.h"
#include "live/FrmStatus.h"
#include "live/LivePasses.h"
#include "windows/LivePacing.h"
#include "windows/Windows.h"

// The background timer's diagnostics pass: the windows in front go in, the
// pass's record comes back to the windows.

namespace {

double Random() { return QRandomGenerator::global()->generateDouble(); }

// The program's active window is this one (told by its caption).
bool IsActive(const QWidget* window) {
  const QWidget* active = QApplication::activeWindow();
  return window && active && active->windowTitle() == window->windowTitle();
}

}  // namespace

void UpdateDiagnosticsLiveDisplay() {
  const DiagnosticsFront front{.status = IsActive(ExistingWindow<FrmStatus>()),
                               .diagnostics = IsActive(ExistingWindow<FrmDiagnostics>())};
  const DiagnosticsPassRecord record = RunDiagnosticsPass(front, Random);
  if (record.stopped) {
    FrmDiagnostics::HideAll();
    return;
  }
  if (record.statusLamps) {
    // The status view may have gone while its registers were read.
    if (FrmStatus* status = ExistingWindow<FrmStatus>()) status->ShowLamps(*record.statusLamps);
  }
  if (record.readings) {
    // Refreshed only while in front; not made again when it went meanwhile.
    if (FrmDiagnostics* diagnostics = ExistingWindow<FrmDiagnostics>()) diagnostics->ApplyPass(record);
  } else if (record.activityFrame) {
    // A Q measurement's step: its end is shown whatever window is in front.
    Window<FrmDiagnostics>().ApplyPass(record);
  }
  if (record.pacedAfterShowing) WaitForNextWholeSecond();
}
