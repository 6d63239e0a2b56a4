/*
 * Keeps two tables of the program's windows. One maps a short name to a lookup that finds the
 * window only if it already exists. The other lists the device windows, each created when reached,
 * with the object names of its serial-number and slave-address labels. Hiding the other windows,
 * finding a window by name and writing the unit's serial number or slave address all walk these
 * tables. HideOtherForms raises gAbortRequested only while its pass runs. It stops live views
 * through their flags or through their OK buttons, whose clicks are queued and so run after it
 * returns.
 */
#include "app/WindowServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <functional>

#include "app/FrmVNLmain.h"
#include "base/Globals.h"
#include "base/Windows.h"
#include "calibration/FrmVerify.h"
#include "calibration/FrmWorking.h"
#include "configuration/FrmAPIref.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/FrmMatRef.h"
#include "configuration/FrmSpecFN.h"
#include "configuration/FrmViscRef.h"
#include "configuration/frmDynamicBoardCfg.h"
#include "connection/FrmComms.h"
#include "connection/FrmDirect.h"
#include "live/FrmDetails.h"
#include "live/FrmDiagnostics.h"
#include "live/FrmGraph.h"
#include "live/FrmHealthCheck.h"
#include "live/FrmLiveDisp.h"
#include "live/FrmLiveSetup.h"
#include "live/FrmStatus.h"
#include "live/DiagnosticsSession.h"
#include "platform/Help.h"
#include "registertools/FrmDumpLoad.h"
#include "registertools/FrmList.h"
#include "registertools/frmRegRW.h"

namespace {

struct ToolWindow {
  QString shortName;
  std::function<QWidget*()> existing;
};

template <class W>
ToolWindow tool(const char* name) {
  // The lookup never creates the window, so a window not yet opened yields null.
  return {QString::fromLatin1(name), [] { return static_cast<QWidget*>(ExistingWindow<W>()); }};
}

const std::vector<ToolWindow>& toolWindows() {
  // HideOtherForms visits the windows, and ToolWindowShortNames lists their names, in this order.
  static const std::vector<ToolWindow> windows = {
      tool<FrmComms>("Comms"),
      tool<FrmBoardCfg>("BoardCfg"),
      tool<FrmAlarms>("Alarms"),
      tool<FrmAPIref>("APIref"),
      tool<FrmMatRef>("MatRef"),
      tool<FrmSpecFN>("SpecFN"),
      tool<FrmLiveDisp>("LiveDisp"),
      tool<FrmLiveSetup>("LiveSetup"),
      tool<FrmGraph>("Graph"),
      tool<FrmDiagnostics>("Diagnostics"),
      tool<FrmStatus>("Status"),
      tool<FrmVerify>("Verify"),
      tool<FrmWorking>("Working"),
      tool<FrmDetails>("Details"),
      tool<FrmDumpLoad>("DumpLoad"),
      tool<frmRegRW>("RegRW"),
      tool<FrmDirect>("Direct"),
      tool<FrmList>("List"),
      tool<FrmHealthCheck>("HealthCheck"),
      tool<FrmViscRef>("ViscRef"),
      tool<frmDynamicBoardCfg>("DynamicBoardCfg"),
  };
  return windows;
}

QAbstractButton* okButton(QWidget* window) {
  // A null window gives a null button, which PressButton ignores.
  return window ? window->findChild<QAbstractButton*>(QStringLiteral("BtnOK")) : nullptr;
}

// The device windows with their serial-number and slave-address labels;
// reaching one creates it.
struct DeviceWindow {
  std::function<QWidget*()> window;
  const char* serialLabel;
  const char* slaveLabel;
};

template <class W>
DeviceWindow device(const char* serial = "LblSerial", const char* slave = "LblSlave") {
  // Windows whose labels have other object names pass their own names instead of LblSerial and
  // LblSlave.
  return {[] { return static_cast<QWidget*>(&Window<W>()); }, serial, slave};
}

const std::vector<DeviceWindow>& deviceWindows() {
  static const std::vector<DeviceWindow> windows = {
      device<FrmBoardCfg>(),      device<FrmAlarms>(),      device<FrmAPIref>(),
      device<FrmMatRef>(),        device<FrmSpecFN>(),      device<FrmLiveDisp>("LblSerial_0", "LblSlave_0"),
      device<FrmDiagnostics>(),   device<FrmVerify>(),      device<FrmStatus>(),
      device<FrmWorking>(),       device<FrmDetails>(),     device<FrmDumpLoad>(),
      device<FrmHealthCheck>(),   device<frmRegRW>(),       device<FrmViscRef>(),
      device<frmDynamicBoardCfg>("lblSerial", "lblSlave"),
  };
  return windows;
}

void writeLabels(const char* DeviceWindow::*label, const QString& text) {
  for (const DeviceWindow& d : deviceWindows()) {
    QWidget* window = d.window();
    // Reaching each window creates it, so a window not yet shown still gets the text; a window
    // without the named label is skipped.
    if (auto* l = window->findChild<QLabel*>(QString::fromLatin1(d.*label))) l->setText(text);
  }
}

}  // namespace

const QStringList& ToolWindowShortNames() {
  // Built once, from the table, on the first call.
  static const QStringList names = [] {
    QStringList n;
    for (const ToolWindow& t : toolWindows()) n << t.shortName;
    return n;
  }();
  return names;
}

QWidget* ExistingToolWindow(const QString& shortName) {
  for (const ToolWindow& t : toolWindows())
    if (t.shortName == shortName) return t.existing();
  return nullptr;
}

void PressButton(QAbstractButton* button) {
  if (!button) return;
  button->setFocus();
  // Focus moves now; the click is queued, so the button's handler runs after the caller has
  // returned rather than inside it.
  QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

void HideOtherForms(const QString& keep) {
  // Raised only while this pass runs and cleared at its end, before any queued click is handled.
  gAbortRequested = true;
  // Whoever closes the diagnostics, the unit gets its averaging back while it
  // is still the one addressed.
  if (keep != QLatin1String("Diagnostics")) DiagnosticsSession::End();
  // The verification window's OK ends its live view and returns to the
  // diagnostics window: it is pressed once, however many steps ask for it,
  // and a diagnostics window hidden here stays hidden afterwards.
  bool verifyPressed = false;
  auto pressVerifyOK = [&] {
    if (verifyPressed) return;
    verifyPressed = true;
    PressButton(okButton(ExistingWindow<FrmVerify>()));
  };

  for (const ToolWindow& t : toolWindows()) {
    if (t.shortName == keep) continue;
    QWidget* window = t.existing();
    if (!window || !window->isVisible()) continue;
    // The board configuration windows have no OK pressed here: their flags are cleared and they
    // are simply hidden.
    if (t.shortName == "BoardCfg" || t.shortName == "DynamicBoardCfg") {
      gBoardCfgLiveActive = false;
      gBoardCfgMinimised = false;
      window->hide();
    } else if (t.shortName == "LiveDisp") {
      gDataLoggingLiveActive = false;
      PressButton(okButton(window));  // its OK stops the live display and hides the window
    } else if (t.shortName == "Diagnostics") {
      gDiagnosticsLiveActive = false;
      gStatusLiveActive = false;
      gQMeasurementActive = false;
      // A visible verification window is closed through its OK here even though Verify comes later
      // in the table; the guard stops a second press when the loop reaches it.
      if (WindowVisible<FrmVerify>()) pressVerifyOK();
      window->hide();
    } else if (t.shortName == "Verify") {
      pressVerifyOK();
    } else {
      window->hide();
    }
  }
  // Example: with keep "Comms" and both Diagnostics and Verify visible, Diagnostics is hidden and
  // Verify's OK is pressed once; that OK shows the diagnostics window again, and this queued hide
  // removes it afterwards.
  if (verifyPressed && keep != QLatin1String("Diagnostics")) {
    // Queued behind the press, so it runs after the OK handler has shown the window.
    QMetaObject::invokeMethod(
        qApp,
        [] {
          if (FrmDiagnostics* diagnostics = ExistingWindow<FrmDiagnostics>()) diagnostics->hide();
        },
        Qt::QueuedConnection);
  }
  gAbortRequested = false;
}

void ShowSerialNumberOnForms(int32_t serial) {
  writeLabels(&DeviceWindow::serialLabel, QString::number(serial));
  gSerialNumber = serial;
}

void ShowSlaveAddressOnForms(int16_t address) {
  // Unlike the serial number, the address is only written to the labels, not kept in a global.
  writeLabels(&DeviceWindow::slaveLabel, QString::number(address));
}

void CentreFormOverMain(QWidget* window) {
  const FrmVNLmain* main = ExistingWindow<FrmVNLmain>();
  if (!window || !main) return;
  const QRect m = main->frameGeometry();
  const QRect w = window->frameGeometry();
  // Centred across the main window, with the window's bottom edge on the main window's bottom
  // edge; example: main top 100 and height 600 with a window height of 200 puts its top at 500.
  window->move(m.left() + (m.width() - w.width()) / 2, m.top() + m.height() - w.height());
}

bool GetEngineerStatus() { return gEngineerStatus; }

void SetEngineerStatus(bool on) { gEngineerStatus = on; }

void ShowHelpContents(QWidget*) {
  // The window argument is ignored; help opens with the main window as owner, which is null when
  // no main window exists.
  Help::WinHelp(ExistingWindow<FrmVNLmain>(), gHelpFilePath, Help::HELP_CONTENTS, 0);
}
