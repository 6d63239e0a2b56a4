#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QRandomGenerator>

#include "base/Globals.h"
#include "calibration/FrmVerify.h"
#include "calibration/FrmWorking.h"
#include "live/DiagnosticsSession.h"
#include "live/DiagnosticsView.h"
#include "live/FrmDiagnostics.h"
#include "live/FrmStatus.h"
#include "live/LivePasses.h"
#include "live/QMeasurement.h"
#include "platform/Dialogs.h"
#include "windows/LivePacing.h"
#include "windows/Windows.h"

namespace {

double Random() { return QRandomGenerator::global()->generateDouble(); }

// The program's active window is this one (told by its caption).
bool IsActive(const QWidget* window) {
  const QWidget* active = QApplication::activeWindow();
  return window && active && active->windowTitle() == window->windowTitle();
}

template <class W>
void HideIfExists() {
  if (W* window = ExistingWindow<W>()) window->hide();
}

// One step of a running Q measurement: waits for the next whole second, then
// follows the unit's measurement.
void PollQMeasurement() {
  WaitForNextWholeSecond();
  QPointer<FrmDiagnostics> diagnostics = &Window<FrmDiagnostics>();
  diagnostics->StepActivity();
  const QPollStep step = StepQMeasurement(Random);
  if (!diagnostics) diagnostics = &Window<FrmDiagnostics>();
  if (step.result) diagnostics->LblQ->setText(*step.result);
  if (!step.finished) return;
  diagnostics->ShowQTexts(
      {.result = FinishQMeasurement(diagnostics->LblQ->text()), .liveFrame = QStringLiteral("Live")});
}

}  // namespace

void UpdateDiagnosticsLiveDisplay() {
  if (gAbortRequested) {
    Dialogs::MsgBox("Diagnostics ABORTED.", Msg::OKOnly | Msg::Information, "Information");
    gAbortRequested = false;
    gAbortableOperation = false;
    gDiagnosticsLiveActive = false;
    gStatusLiveActive = false;
    gQMeasurementActive = false;
    // Stopped or not, the unit gets its averaging back.
    DiagnosticsSession::End();
    HideIfExists<FrmStatus>();
    HideIfExists<FrmWorking>();
    HideIfExists<FrmVerify>();
    HideIfExists<FrmDiagnostics>();
    return;
  }
  if (FrmStatus* status = ExistingWindow<FrmStatus>(); gStatusLiveActive && IsActive(status)) {
    status->RefreshStatusBits();
    return;
  }
  if (gQMeasurementActive) {
    PollQMeasurement();
    return;
  }
  FrmDiagnostics* diagnostics = ExistingWindow<FrmDiagnostics>();
  if (!IsActive(diagnostics)) return;
  diagnostics->ShowReadings(ReadDiagnosticsValues(Random));
  diagnostics->StepActivity();
}
