/*
 * Checks the window registry: Window<W>() creates each form once, hidden, with its class name as
 * object name and with the named controls other code looks up. A title-bar close deletes the form,
 * and the next call builds a new one. Also checks the main window's title and hidden start, that
 * tool windows are top-level windows parented to and kept above the main window, and that
 * DestroyAll deletes every window.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>

#include "app/FrmSplashScreen.h"
#include "app/FrmVNLmain.h"
#include "calibration/FrmVerify.h"
#include "calibration/FrmWorking.h"
#include "configuration/FrmAPIref.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/FrmMatRef.h"
#include "configuration/FrmSpecFN.h"
#include "configuration/FrmViscRef.h"
#include "configuration/frmDynamicBoardCfg.h"
#include "live/FrmDetails.h"
#include "live/FrmDiagnostics.h"
#include "live/FrmGraph.h"
#include "live/FrmHealthCheck.h"
#include "live/FrmLiveDisp.h"
#include "live/FrmStatus.h"
#include "registertools/FrmDumpLoad.h"
#include "registertools/frmRegRW.h"
#include "support/TestEnvironment.h"
#include "windows/Windows.h"

namespace {

class WindowsTest : public IsolatedTest {};

// Delivers pending deferred-delete events at once, so a window whose close scheduled its deletion
// is gone before the next check.
void DeleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Each window: created once, hidden, named after its class, with the controls
// other windows reach by name; a title-bar close deletes it and the next use
// creates a fresh one.
template <class W>
void CheckWindow(const char* className, const QStringList& controls) {
  SCOPED_TRACE(className);
  // No window of this class exists before the first call.
  EXPECT_EQ(ExistingWindow<W>(), nullptr);
  W& first = Window<W>();
  // A second call returns the same object rather than a new window.
  EXPECT_EQ(&Window<W>(), &first);
  EXPECT_FALSE(first.isVisible());
  EXPECT_EQ(first.objectName(), className);
  // The template keyword is needed because W is a dependent type; each control must be found by
  // its object name.
  for (const QString& name : controls) EXPECT_NE(first.template findChild<QWidget*>(name), nullptr) << name.toStdString();

  first.show();
  first.hide();
  EXPECT_EQ(&Window<W>(), &first) << "hiding keeps the window";

  // The QPointer turns null when the widget is deleted, showing that close deleted the window
  // rather than hiding it.
  QPointer<W> old(&first);
  first.show();
  first.close();
  DeleteClosedWindows();
  EXPECT_TRUE(old.isNull());
  EXPECT_FALSE(WindowVisible<W>());
  EXPECT_EQ(ExistingWindow<W>(), nullptr);
  W& fresh = Window<W>();
  // The new window starts hidden, like the first.
  EXPECT_FALSE(fresh.isVisible());
}

}  // namespace

// The listed controls are the names other windows reach; frmDynamicBoardCfg uses lower-case label
// names and FrmLiveDisp numbered ones.
TEST_F(WindowsTest, EveryStartupWindowIsCreatedOnceAndAfreshAfterClose) {
  const QStringList serial{"LblSerial", "LblSlave"};
  CheckWindow<FrmAlarms>("FrmAlarms", serial + QStringList{"CmbOutVar_3"});
  CheckWindow<FrmAPIref>("FrmAPIref", serial);
  CheckWindow<FrmBoardCfg>("FrmBoardCfg",
                           serial + QStringList{"BtnCfgAlarms", "BtnRefCfg", "BtnCfgSpecFN", "BtnCfgRefVisc"});
  CheckWindow<FrmMatRef>("FrmMatRef", serial);
  CheckWindow<FrmSpecFN>("FrmSpecFN", serial);
  CheckWindow<FrmViscRef>("FrmViscRef", serial);
  CheckWindow<frmDynamicBoardCfg>("frmDynamicBoardCfg", {"lblSerial", "lblSlave"});
  CheckWindow<FrmVerify>("FrmVerify", serial + QStringList{"BtnOK"});
  CheckWindow<FrmWorking>("FrmWorking", serial);
  CheckWindow<FrmDumpLoad>("FrmDumpLoad", serial + QStringList{"TxtFilename"});
  CheckWindow<frmRegRW>("frmRegRW", serial + QStringList{"TxtRegister", "LstRegister"});
  CheckWindow<FrmDetails>("FrmDetails", serial);
  CheckWindow<FrmDiagnostics>("FrmDiagnostics",
                              serial + QStringList{"LblQ", "LblTP", "LblResistance", "LblPickup", "BtnStatus",
                                                   "BtnVerify", "BtnWorking", "BtnOK"});
  CheckWindow<FrmGraph>("FrmGraph", {});
  CheckWindow<FrmHealthCheck>("FrmHealthCheck", serial);
  CheckWindow<FrmLiveDisp>("FrmLiveDisp", {"LblSerial_0", "LblSlave_0", "BtnStart", "BtnOK"});
  CheckWindow<FrmStatus>("FrmStatus", serial + QStringList{"LblFlags_4"});
  CheckWindow<FrmSplashScreen>("FrmSplashScreen", {});
}

TEST_F(WindowsTest, MainWindowStartsHiddenWithItsTitle) {
  FrmVNLmain& main = Window<FrmVNLmain>();
  // The title ends in a space and is compared exactly.
  EXPECT_EQ(main.windowTitle(), "Varnel V6.2 ");
  EXPECT_FALSE(main.isVisible());
  EXPECT_EQ(main.objectName(), "FrmVNLmain");
}

TEST_F(WindowsTest, ToolWindowsAreOwnedByTheMainWindow) {
  FrmVNLmain& main = Window<FrmVNLmain>();
  main.show();
  for (QWidget* w : std::initializer_list<QWidget*>{&Window<FrmAlarms>(), &Window<FrmLiveDisp>(), &Window<FrmStatus>()}) {
    SCOPED_TRACE(w->objectName().toStdString());
    w->show();
    EXPECT_TRUE(w->isWindow()) << "a window of its own";
    // Parented to the main window yet still a top-level window; the transient parent is read from
    // the native handle, which exists once the window is shown.
    EXPECT_EQ(w->parentWidget(), &main);
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->windowHandle()->transientParent(), main.windowHandle()) << "kept above the main window";
  }
}

TEST_F(WindowsTest, DestroyAllLeavesNoWindow) {
  // Both QPointers go null when DestroyAll deletes the windows, and the registry then reports
  // none.
  QPointer<FrmAlarms> alarms(&Window<FrmAlarms>());
  QPointer<FrmStatus> status(&Window<FrmStatus>());
  Windows::DestroyAll();
  EXPECT_TRUE(alarms.isNull());
  EXPECT_TRUE(status.isNull());
  EXPECT_EQ(ExistingWindow<FrmAlarms>(), nullptr);
}
