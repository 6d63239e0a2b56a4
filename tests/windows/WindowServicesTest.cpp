/*
 * Checks the shared window services against real widgets. It covers HideOtherForms and the live
 * flags it clears, the modal error window with its abort, default button and self-closing timeout,
 * progress-bar drawing, WaitSeconds, centring, and serial and slave labels. It also covers
 * tool-window keys and mouse. Modal calls such as ShowErrorWindow are driven by
 * QTimer::singleShot(0) callbacks, which run while the call waits, act on the window and store
 * what they saw in captured locals that are checked after it returns. Button presses that
 * HideOtherForms queues only take effect once ProcessQueued runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "app/FrmAbout.h"
#include "app/FrmVNLmain.h"
#include "base/Globals.h"
#include "base/WaitSeconds.h"
#include "calibration/FrmVerify.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/frmDynamicBoardCfg.h"
#include "connection/FrmComms.h"
#include "device/ConnectedUnit.h"
#include "live/FrmDetails.h"
#include "live/FrmDiagnostics.h"
#include "live/FrmHealthCheck.h"
#include "live/FrmLiveDisp.h"
#include "live/FrmStatus.h"
#include "registertools/frmRegRW.h"
#include "support/FakeClock.h"
#include "support/MouseEvents.h"
#include "support/RecordingHelp.h"
#include "support/TestEnvironment.h"
#include "windows/FrmCfgProgress.h"
#include "windows/FrmError.h"
#include "windows/PictureBox.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

namespace {

class WindowServicesTest : public IsolatedTest {
 protected:
  // Runs the queued button presses.
  static void ProcessQueued() {
    // Three passes let events posted while earlier ones are handled also run before the checks.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // Sends the key event synchronously to the widget itself, so its handlers and any event filters
  // run before the call returns.
  static void SendKey(QWidget* w, QEvent::Type type, int key) {
    QKeyEvent e(type, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
};

}  // namespace

TEST_F(WindowServicesTest, HideOtherFormsKeepsTheNamedWindowAndLeavesHiddenOnesAlone) {
  // Each name is tried on fresh windows, because DestroyAll at the end of the loop removes them;
  // the empty name and VNLmain keep none of the forms shown here.
  for (const QString& keep : {QString("LiveDisp"), QString(""), QString("VNLmain"), QString("Comms")}) {
    SCOPED_TRACE(keep.toStdString());
    int liveOK = 0;
    FrmLiveDisp& live = Window<FrmLiveDisp>();
    QObject::connect(live.BtnOK, &QPushButton::clicked, &live, [&] { ++liveOK; });
    live.show();
    Window<FrmComms>().show();
    Window<FrmAlarms>().show();
    Window<frmDynamicBoardCfg>().show();
    Window<FrmBoardCfg>();  // exists but hidden
    // Every flag is set so the checks show which ones HideOtherForms clears: the
    // board-configuration ones always, data logging unless LiveDisp is kept.
    gDataLoggingLiveActive = gBoardCfgLiveActive = gBoardCfgMinimised = true;

    HideOtherForms(keep);
    EXPECT_FALSE(gAbortRequested);
    EXPECT_FALSE(WindowVisible<FrmAlarms>());
    EXPECT_FALSE(WindowVisible<frmDynamicBoardCfg>());
    EXPECT_FALSE(gBoardCfgLiveActive);
    EXPECT_FALSE(gBoardCfgMinimised);
    EXPECT_EQ(WindowVisible<FrmComms>(), keep == "Comms");
    EXPECT_EQ(gDataLoggingLiveActive, keep == "LiveDisp");
    EXPECT_TRUE(live.isVisible());  // its own OK handler hides it
    EXPECT_EQ(liveOK, 0);           // the press is queued
    ProcessQueued();
    // The live display ends through its own OK press, so that handler runs once unless LiveDisp is
    // the kept window.
    EXPECT_EQ(liveOK, keep == "LiveDisp" ? 0 : 1);
    Windows::DestroyAll();
  }
  HideOtherForms("");  // no window exists: none is created
  EXPECT_EQ(ExistingWindow<FrmAlarms>(), nullptr);
}

TEST_F(WindowServicesTest, DiagnosticsAndVerificationEndOnceAndStayHidden) {
  FrmDiagnostics& diagnostics = Window<FrmDiagnostics>();
  FrmVerify& verify = Window<FrmVerify>();
  int verifyOK = 0;
  // The window's OK goes back to the diagnostics window.
  QObject::connect(verify.BtnOK, &QPushButton::clicked, &verify, [&] { ++verifyOK; });
  Window<FrmStatus>().show();
  diagnostics.show();
  verify.show();
  gDiagnosticsLiveActive = gStatusLiveActive = gQMeasurementActive = true;

  // Keeping the main window ends diagnostics and clears its live, status and Q-measurement flags
  // at once; the verification window is left to its queued OK press.
  HideOtherForms("VNLmain");
  EXPECT_FALSE(diagnostics.isVisible());
  EXPECT_FALSE(gDiagnosticsLiveActive || gStatusLiveActive || gQMeasurementActive);
  EXPECT_FALSE(WindowVisible<FrmStatus>());
  ProcessQueued();
  // After the queued OK runs once, the verification window is hidden, and diagnostics, which was
  // not kept, does not reappear.
  EXPECT_EQ(verifyOK, 1);
  EXPECT_FALSE(verify.isVisible());
  EXPECT_FALSE(diagnostics.isVisible());

  // Keeping the diagnostics window: the verification window returns to it.
  verify.show();
  HideOtherForms("Diagnostics");
  ProcessQueued();
  // The count reaches 2, one press per HideOtherForms call, and this time OK's return to the
  // diagnostics window leaves it shown.
  EXPECT_EQ(verifyOK, 2);
  EXPECT_TRUE(diagnostics.isVisible());
}

TEST_F(WindowServicesTest, ShortNamesInOrder) {
  // The order is compared exactly, so adding or moving a name breaks this check.
  EXPECT_EQ(ToolWindowShortNames(),
            QStringList({"Comms", "BoardCfg", "Alarms", "APIref", "MatRef", "SpecFN", "LiveDisp", "LiveSetup",
                         "Graph", "Diagnostics", "Status", "Verify", "Working", "Details", "DumpLoad", "RegRW",
                         "Direct", "List", "HealthCheck", "ViscRef", "DynamicBoardCfg"}));
}

TEST_F(WindowServicesTest, SerialAndSlaveLabelsOnEveryDeviceWindow) {
  Window<frmRegRW>();  // one made before the write, the others after it
  // Windows created after these calls show the values too, so the values are stored and applied
  // when a window is built, not only written to windows that already exist.
  gConnectedUnit().ShowSerialNumber(1234);
  // A negative slave address is shown as plain decimal text, "-7".
  gConnectedUnit().ShowSlaveAddress(-7);
  EXPECT_EQ(gConnectedUnit().SerialNumber(), 1234);
  EXPECT_FALSE(WindowVisible<FrmAlarms>());  // the write shows no window
  EXPECT_EQ(Window<FrmAlarms>().findChild<QLabel*>("LblSerial")->text(), "1234");
  EXPECT_EQ(Window<frmRegRW>().findChild<QLabel*>("LblSlave")->text(), "-7");
  EXPECT_EQ(Window<frmDynamicBoardCfg>().findChild<QLabel*>("lblSerial")->text(), "1234");
  EXPECT_EQ(Window<FrmLiveDisp>().findChild<QLabel*>("LblSerial_0")->text(), "1234");
  EXPECT_EQ(Window<FrmLiveDisp>().findChild<QLabel*>("LblSlave_0")->text(), "-7");
}

TEST_F(WindowServicesTest, ErrorWindowAbortAndTimeOut) {
  // Abort is enabled only for a communications error during an abortable operation; in the other
  // three cases OK is the only way out.
  const struct {
    QString title;
    bool abortable, abortEnabled;
  } cases[] = {{"Transducer Error", true, false}, {"Transducer Error", false, false},
               {"Communications Error", true, true}, {"Communications Error", false, false}};
  for (const auto& c : cases) {
    gAbortableOperation = c.abortable;
    // Starts opposite to the expected value, so the later check fails if the callback never ran.
    bool enabled = !c.abortEnabled;
    // Runs inside ShowErrorWindow's wait, once the window exists, and closes it with Abort when
    // that is enabled, otherwise with OK.
    QTimer::singleShot(0, [&] {
      FrmError& w = Window<FrmError>();
      enabled = w.BtnAbort->isEnabled();
      EXPECT_EQ(w.windowTitle(), c.title);
      EXPECT_EQ(w.LblError->text(), "Lost");
      (enabled ? w.BtnAbort : w.BtnOK)->click();
    });
    // Set to nonzero so the check below shows that showing the error window resets it to 0.
    gLockSeenSlave = 5;
    ShowErrorWindow("Lost", c.title);
    EXPECT_EQ(enabled, c.abortEnabled) << c.title.toStdString() << c.abortable;
    // Only the Abort press raises gAbortRequested; it is cleared before the next case so the cases
    // stay independent.
    EXPECT_EQ(gAbortRequested, c.abortEnabled);
    EXPECT_EQ(gLockSeenSlave, 0);
    gAbortRequested = false;
  }
  // Left alone it closes itself after 10 s, counted again from midnight.
  for (QTime start : {QTime(12, 0), QTime(23, 59, 58)}) {
    FakeClock clock(QDateTime(QDate(2026, 1, 1), start), 250);
    ShowErrorWindow("Nobody answers", "Communications Error");
    EXPECT_FALSE(WindowVisible<FrmError>());
    const QTime end = clock.Now().time();
    EXPECT_EQ(end, start == QTime(12, 0) ? QTime(12, 0, 10) : QTime(0, 0, 10));
  }
}

TEST_F(WindowServicesTest, EnterOnTheErrorWindowPressesItsHighlightedDefaultButton) {
  gAbortableOperation = true;
  // The user clicks Abort in one window ...
  QTimer::singleShot(0, [] {
    FrmError& w = Window<FrmError>();
    w.activateWindow();
    w.BtnAbort->setFocus();
    QCoreApplication::processEvents();
    w.BtnAbort->click();
  });
  // An earlier Abort press must not leave Abort as the default button of the next error window.
  ShowErrorWindow("Lost", "Communications Error");
  ASSERT_TRUE(gAbortRequested);
  gAbortRequested = false;
  // ... and presses Enter in the next, whose default is OK.
  bool okDefault = false;
  QTimer::singleShot(0, [&] {
    FrmError& w = Window<FrmError>();
    w.activateWindow();
    QCoreApplication::processEvents();
    okDefault = w.BtnOK->isDefault() && !w.BtnAbort->isDefault();
    // Return goes to the window, which presses its default button; OK closes it without an abort.
    SendKey(&w, QEvent::KeyPress, Qt::Key_Return);
  });
  ShowErrorWindow("Lost again", "Communications Error");
  EXPECT_TRUE(okDefault);
  EXPECT_FALSE(gAbortRequested);
  EXPECT_FALSE(WindowVisible<FrmError>());
  gAbortableOperation = false;
}

TEST_F(WindowServicesTest, ProgressBarSteps) {
  FrmCfgProgress& w = Window<FrmCfgProgress>();
  PictureBox* box = w.PicProgress;
  box->hide();
  gProgressTotal = 10;
  // Step 0 shows the hidden bar, resets the count to 0 and clears the canvas to white.
  UpdateProgressBar(box, 0);
  EXPECT_TRUE(box->isVisibleTo(&w));
  EXPECT_EQ(gProgressCount, 0);
  // The probe points sit 3 pixels in from the bar's right and bottom edges.
  const int x = box->width() - 3, y = box->height() - 3;
  EXPECT_EQ(box->Canvas().pixelColor(0, 0), QColor(255, 255, 255));
  for (int i = 0; i < 5; ++i) UpdateProgressBar(box, 1);
  // Five steps out of a total of 10 fill half the width: the pixel 3 left of the middle is red,
  // and the one just right of it is not.
  EXPECT_EQ(box->Canvas().pixelColor(box->width() / 2 - 3, y), QColor(255, 0, 0));
  EXPECT_NE(box->Canvas().pixelColor(box->width() / 2 + 1, y), QColor(255, 0, 0));
  for (int i = 0; i < 5; ++i) UpdateProgressBar(box, 1);
  EXPECT_EQ(gProgressCount, 10);
  // At 10 of 10 the red reaches the probe 3 pixels from the right edge, but not the next pixel, 2
  // from the edge.
  EXPECT_EQ(box->Canvas().pixelColor(x, y), QColor(255, 0, 0));
  EXPECT_NE(box->Canvas().pixelColor(x + 1, y), QColor(255, 0, 0));
  UpdateProgressBar(box, 0);
  EXPECT_EQ(box->Canvas().pixelColor(0, 0), QColor(255, 255, 255));
  gProgressTotal = 0;  // draws nothing, fails nothing
  UpdateProgressBar(box, 3);
  // A zero total still adds the step to the count, here 0 + 3, while the canvas stays white.
  EXPECT_EQ(gProgressCount, 3);
  EXPECT_EQ(box->Canvas().pixelColor(0, 0), QColor(255, 255, 255));
}

TEST_F(WindowServicesTest, ProgressStepAfterTheWindowWasClosedFromItsTitleBar) {
  FrmCfgProgress& w = Window<FrmCfgProgress>();
  const QPointer<PictureBox> box = w.PicProgress;  // as a caller that runs many steps holds it
  w.show();
  gProgressTotal = 10;
  UpdateProgressBar(box, 0);
  w.close();  // deletes the window while the next step processes events
  // This step must not touch the deleted box; the QPointer shows it null afterwards.
  UpdateProgressBar(box, 1);
  EXPECT_TRUE(box.isNull());
  // A further step on the null pointer does nothing and does not recreate the window.
  UpdateProgressBar(box, 1);
  EXPECT_EQ(ExistingWindow<FrmCfgProgress>(), nullptr);
}

TEST_F(WindowServicesTest, WaitSecondsSleepsOnceUntilItsDeadline) {
  FakeClock clock(QDateTime(QDate(2026, 1, 1), QTime(23, 59, 59)), 10);
  // Zero and negative waits return at once, without a sleep.
  for (float s : {0.0f, -1.0f}) {
    const QDateTime before = clock.Now();
    WaitSeconds(s);
    EXPECT_EQ(clock.Now(), before);
  }
  EXPECT_EQ(clock.Sleeps(), 0);
  const QDateTime before = clock.Now();
  WaitSeconds(2.5f);  // across midnight the pause is not cut short
  // 23:59:59 plus 2.5 s ends at 00:00:01.5, exactly 2500 ms later, reached in a single sleep.
  EXPECT_EQ(before.msecsTo(clock.Now()), 2500);
  EXPECT_EQ(clock.Sleeps(), 1) << "one sleep, no polling";
}

TEST_F(WindowServicesTest, CentreFormOverMainAndEngineerStatus) {
  FrmVNLmain& main = Window<FrmVNLmain>();
  main.move(100, 50);
  FrmError& w = Window<FrmError>();
  CentreFormOverMain(&w);
  const QRect m = main.frameGeometry(), f = w.frameGeometry();
  // Horizontally centred: with a main width of 800 and a form width of 300, the form's left edge
  // is 250 past the main window's.
  EXPECT_EQ(f.left(), m.left() + (m.width() - f.width()) / 2);
  // Vertically, the form sits flush with the main window's bottom edge rather than centred.
  EXPECT_EQ(f.top(), m.top() + m.height() - f.height());
  SetEngineerStatus(true);
  EXPECT_TRUE(GetEngineerStatus());
  SetEngineerStatus(false);
  EXPECT_FALSE(GetEngineerStatus());
}

TEST_F(WindowServicesTest, WindowsDesignedCentredOnTheirOwnerOpenCentredOnTheMainWindowOnce) {
  FrmVNLmain& main = Window<FrmVNLmain>();
  main.move(100, 50);
  main.show();
  QWidget* const windows[] = {&Window<FrmComms>(), &Window<FrmHealthCheck>(), &Window<FrmDetails>(),
                              &Window<frmRegRW>(), &Window<frmDynamicBoardCfg>()};
  for (QWidget* w : windows) {
    SCOPED_TRACE(w->objectName().toStdString());
    w->show();
    // Within the frame's border, which is not known before the first showing.
    EXPECT_LE((w->frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 4);
    w->hide();
    w->move(7, 9);  // where the user left it
    w->show();
    // The second showing keeps the moved position, so centring happens only on the first showing.
    EXPECT_EQ(w->pos(), QPoint(7, 9));
    w->hide();
  }
  main.hide();
}

TEST_F(WindowServicesTest, ToolWindowKeysAndMouse) {
  // Collects the help requests made during the test in help.calls.
  RecordingHelp help;
  FrmVNLmain& main = Window<FrmVNLmain>();
  main.show();
  FrmAlarms& alarms = Window<FrmAlarms>();
  alarms.show();
  QWidget* focus = alarms.findChild<QLabel*>("LblSerial");

  // F1 acts on key release, giving one HELP_CONTENTS request.
  SendKey(focus, QEvent::KeyRelease, Qt::Key_F1);
  ASSERT_EQ(help.calls.size(), 1);
  EXPECT_EQ(help.calls[0].command, Help::HELP_CONTENTS);
  SendKey(focus, QEvent::KeyPress, Qt::Key_F1);  // help comes on the key's release only
  EXPECT_EQ(help.calls.size(), 1);

  bool aboutModal = false;
  // F12 opens the About window modally; this callback runs inside that wait, checks that it is the
  // active modal widget, and hides it to end the wait.
  QTimer::singleShot(0, [&] {
    aboutModal = QApplication::activeModalWidget() == ExistingAboutWindow();
    ExistingAboutWindow()->hide();
  });
  SendKey(focus, QEvent::KeyRelease, Qt::Key_F12);
  EXPECT_TRUE(aboutModal);

  // Alt activates the main window's menu bar once queued events run; the active action is cleared
  // afterwards.
  SendKey(focus, QEvent::KeyPress, Qt::Key_Alt);
  ProcessQueued();
  EXPECT_NE(main.menuBar()->activeAction(), nullptr);
  main.menuBar()->setActiveAction(nullptr);

  // A mouse move over a tool window resets the main window's info panel to three spaces, replacing
  // the status text set here.
  main.SetStatusText("Opens a channel and detects attached boards");
  MouseEvents::Move(&alarms);
  EXPECT_EQ(main.findChild<QLabel*>("PnlInfo")->text(), "   ");
  // Deletes the About window that the F12 press created.
  delete ExistingAboutWindow();
}
