// A tool window closed from its title bar while its operation runs, and a
// stop control pressed while a reply is awaited, on a line with real
// character times (9600 baud, fake clock): the operation ends as its own
// stop ends it, before its next request, without an error window, and the
// window is deleted only afterwards, so it opens and works again. The close
// and the press come as the window system hands them over: queued, and
// delivered by the reply wait.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

#include "app/Shutdown.h"
#include "app/ToolWindowCommands.h"
#include "app/UnitSilence.h"
#include "base/Codes.h"
#include "base/Globals.h"
#include "calibration/FrmVerify.h"
#include "calibration/FrmWorking.h"
#include "configuration/FrmBoardCfg.h"
#include "connection/FrmDirect.h"
#include "connection/FrmAutoDetecting.h"
#include "live/FrmDetails.h"
#include "live/FrmDiagnostics.h"
#include "live/FrmHealthCheck.h"
#include "live/FrmLiveDisp.h"
#include "live/LiveSlots.h"
#include "live/LivePasses.h"
#include "platform/forms/FormComboBox.h"
#include "registertools/DumpDriver.h"
#include "registertools/DumpTrailer.h"
#include "registertools/FrmDumpLoad.h"
#include "registertools/frmRegRW.h"
#include "support/MouseEvents.h"
#include "support/ProgramEnd.h"
#include "support/WindowSystemInput.h"
#include "tests/app/GuardFixture.h"
#include "windows/FrmCfgProgress.h"
#include "windows/FrmError.h"
#include "windows/WindowsAtWork.h"

namespace {

class WindowClosedAtWorkTest : public GuardTest {
 protected:
  void SetUp() override {
    GuardTest::SetUp();
    ToolWindowCommands::SetOperations(ToolWindowCommands::DefaultOperations());
    ConnectUnit({.unitType = kUnitVS31Quellmont});
    sim.SetRegister(1, 256, 0x3000000 | 0x1);  // in lock, both banks writable
    Main().show();
    InstallUnitSilenceWatch();  // reply waits let window events through, input held
    clock.SetStep(0);
    link.SetPacing(9600);
    // An error window is answered with OK at once and recorded: none is expected.
    errorWatch_.setInterval(1);
    QObject::connect(&errorWatch_, &QTimer::timeout, [this] {
      FrmError* error = ExistingWindow<FrmError>();
      if (!error || !error->isVisible()) {
        abortPosted_ = false;
        return;
      }
      if (abortPosted_) return;  // the click on its way answers it
      errorWindows << error->LblError->text();
      if (!abortErrorWindow) return error->BtnOK->click();
      abortPosted_ = true;
      requestsAtAct = sim.RequestCount();
      actMs = clock.PeekMs();
      PostClick(error->BtnAbort);
    });
    errorWatch_.start();
    // The notices that say an operation stopped, with the time they came.
    dialogs.whileMessageOpen = [this] { noticeMs = clock.PeekMs(); };
  }
  void TearDown() override {
    errorWatch_.stop();
    dialogs.whileMessageOpen = nullptr;
    gAbortRequested = gDumpLoadCancelled = false;
    GuardTest::TearDown();
  }

 public:
  QString Path(const QString& name) const { return QDir(ProgramDir()).filePath(name); }
  // A dump file that writes registers 5 to 29 (those the unit has; 30 would move it).
  QString LoadFile() const {
    QByteArray body = "                    Raw Register Dump\r\n!                   -----------------\r\n!\r\n";
    for (int r = 5; r <= 29; ++r) body += QByteArray::number(r) + " - x = 2\r\n";
    body += kRegisterDumpTrailer + QByteArray("\r\n\r\n");
    const QString path = Path("load.txt");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body);
    return path;
  }
  // The title bar's close and a click on a control, as the window system hands them over.
  static void PostClose(QWidget* window) { WindowSystemInput::PostClose(window); }
  static void PostClick(QWidget* control) { WindowSystemInput::PostClick(control); }
  static void PostClickOnControl(QWidget* control) {
    const QPointF at(2, 2);
    QCoreApplication::postEvent(control, new QMouseEvent(QEvent::MouseButtonPress, at, control->mapToGlobal(at),
                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(control, new QMouseEvent(QEvent::MouseButtonRelease, at, control->mapToGlobal(at),
                                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  }
  // A command of the main window, as a launcher picture's click runs it.
  static void MainCommand(void (*command)()) {
    QMetaObject::invokeMethod(&Main(), command, Qt::QueuedConnection);
    QCoreApplication::processEvents();
  }
  // Runs `act` once the n-th request from now is on the line.
  void AtRequest(int n, std::function<void()> act, std::function<bool()> ready = [] { return true; }) {
    sent_ = 0;
    link.afterSend = [this, n, act = std::move(act), ready = std::move(ready)] {
      if (!ready() || ++sent_ != n) return;
      requestsAtAct = sim.RequestCount();
      actMs = clock.PeekMs();
      act();
    };
  }
  QStringList Messages() const {
    QStringList texts;
    for (const MessageRequest& m : dialogs.messages) texts << m.text;
    return texts;
  }
  QString LastMessage() const { return dialogs.messages.isEmpty() ? QString() : dialogs.LastMessage().text; }
  void Answer(int button) { dialogs.AnswerMessage(button); }
  void QuitDuring(bool load);
  int RequestsAfterAct() const { return sim.RequestCount() - requestsAtAct; }
  void SetStatus(int32_t bits) { sim.SetRegister(1, 256, 0x3000000 | bits); }
  void SetSilent(bool silent) { sim.SetSilent(1, silent); }
  // A densitometer, whose Q is a measurement.
  void ConnectDensitometer() { ConnectUnit({.unitType = kUnitFQ11, .softwareVersion = QStringLiteral("V1.12")}); }
  // The live display of a densitometer's line density, logging (the
  // connection opens the first row of a window made afresh).
  FrmLiveDisp& StartLiveDisplay() {
    ConnectDensitometer();
    ResetLiveSlots();
    FrmLiveDisp& live = Window<FrmLiveDisp>();
    live.show();
    MouseEvents::Click(live.findChild<QLabel*>("LblQuantity_0"));
    auto* list = live.findChild<FormComboBox*>("CmbQuantity");
    list->SetListIndex(list->findText("Line density"));
    live.findChild<QPushButton*>("BtnStart")->click();
    return live;
  }

  // The slave address of the last request on the line.
  int LastRequestAddress() const {
    return sim.Requests().empty() ? -1 : static_cast<uint8_t>(sim.Requests().back()[0]);
  }
  // The Communications window set to sweep addresses 1 to 6, a second unit at 2.
  void ReadyToSweep() {
    if (!std::exchange(secondUnitAdded_, true)) AddUnit(2);
    Comms().show();
    Comms().TxtFrom->setText("1");
    Comms().TxtTo->setText("6");
  }
  // The requests from the act on that went to another address than 1.
  int RequestsAfterActBeyondUnit1() const {
    const auto requests = sim.Requests();
    int n = 0;
    for (size_t i = static_cast<size_t>(std::max(requestsAtAct, 0)); i < requests.size(); ++i)
      if (static_cast<uint8_t>(requests[i][0]) != 1) ++n;
    return n;
  }

  QStringList errorWindows;
  bool abortErrorWindow = false;  // an error window is answered with Abort
  int requestsAtAct = -1;
  qint64 actMs = -1;
  qint64 noticeMs = -1;

 private:
  QTimer errorWatch_;
  bool abortPosted_ = false;
  bool secondUnitAdded_ = false;
  int sent_ = 0;
};

using AtWork = WindowClosedAtWorkTest;

// One kind of tool window at work: how it is opened, how its operation
// starts, which window the user closes, and how the operation must end.
struct WindowKind {
  const char* name;
  std::function<void(AtWork&)> open;
  std::function<QWidget*()> closed;
  int closeAtRequest;  // counted once `ready` holds
  std::function<void(AtWork&)> start;
  std::function<void(AtWork&)> endedAsItsStop;
  std::function<bool()> ready = [] { return true; };
  // Run again to its end afterwards (a health check waits for the user's dump).
  bool runsToItsEnd = true;
};

template <class... W>
void Hide() {
  (..., [] {
    if (W* w = ExistingWindow<W>()) w->hide();
  }());
}
void HideToolWindows() {
  Hide<FrmDumpLoad, frmRegRW, FrmBoardCfg, FrmCfgProgress, FrmDirect, FrmHealthCheck, FrmDetails, FrmWorking, FrmVerify>();
  if (gDiagnosticsLiveActive) Window<FrmDiagnostics>().BtnOK->click();
}

// The diagnostics of a densitometer, and one of the windows they lead to.
void OpenFromDiagnostics(AtWork& t, QPushButton* FrmDiagnostics::*button) {
  t.ConnectDensitometer();
  AtWork::MainCommand(picDiagnostics_Click);
  (Window<FrmDiagnostics>().*button)->click();
}

bool ReadingBoardConfiguration() { return WindowVisible<FrmCfgProgress>(); }
// Past the lock check, with its ABORT.
bool HealthCheckRuns() {
  const FrmHealthCheck* health = ExistingWindow<FrmHealthCheck>();
  return health && health->BtnOK->text() == "ABORT" && gAbortableOperation;
}

FrmDumpLoad& DumpWindow() { return Window<FrmDumpLoad>(); }

const WindowKind kKinds[] = {
    {"a full dump",
     [](AtWork& t) {
       DumpWindow().show();
       DumpWindow().TxtFilename->setText(t.Path("dump.txt"));
     },
     [] { return static_cast<QWidget*>(&DumpWindow()); }, 3,
     [](AtWork&) { MouseEvents::Click(DumpWindow().BtnDump); },
     [](AtWork& t) {
       QFile f(t.Path("dump.txt"));
       ASSERT_TRUE(f.open(QIODevice::ReadOnly));
       EXPECT_TRUE(f.readAll().contains("! Register dump ABORTED")) << "the file is kept and says it stopped";
       EXPECT_EQ(t.RequestsAfterAct(), 0);
     }},
    {"a register load",
     [](AtWork& t) {
       DumpWindow().show();
       DumpWindow().TxtFilename->setText(t.LoadFile());
       t.Answer(Msg::Yes);  // load EVERYTHING?
     },
     [] { return static_cast<QWidget*>(&DumpWindow()); }, 4,
     [](AtWork&) { MouseEvents::Click(DumpWindow().BtnLoad); },
     [](AtWork& t) {
       EXPECT_EQ(t.LastMessage(), "Register load ABORTED.");
       EXPECT_EQ(t.RequestsAfterAct(), 0) << "no write after the close";
     }},
    {"a register read",
     [](AtWork&) {
       Window<frmRegRW>().show();
       Window<frmRegRW>().TxtRegister->setText("47");
     },
     [] { return static_cast<QWidget*>(&Window<frmRegRW>()); }, 1,
     [](AtWork&) { MouseEvents::Click(Window<frmRegRW>().BtnRead); },
     [](AtWork& t) {
       EXPECT_FALSE(t.Messages().contains("Unable to read register."));
       EXPECT_EQ(t.RequestsAfterAct(), 0);
     }},
    {"the board configuration read, its window closed", [](AtWork&) {},
     [] { return static_cast<QWidget*>(&Window<FrmBoardCfg>()); }, 2,
     [](AtWork&) { AtWork::MainCommand(picBoardConfiguration_Click); },
     [](AtWork& t) {
       EXPECT_EQ(t.LastMessage(), "Board configuration ABORTED.");
       EXPECT_EQ(t.RequestsAfterAct(), 0);
     },
     ReadingBoardConfiguration},
    {"the board configuration read, its progress window closed", [](AtWork&) {},
     [] { return static_cast<QWidget*>(&Window<FrmCfgProgress>()); }, 2,
     [](AtWork&) { AtWork::MainCommand(picBoardConfiguration_Click); },
     [](AtWork& t) {
       EXPECT_EQ(t.LastMessage(), "Board configuration ABORTED.");
       EXPECT_EQ(t.RequestsAfterAct(), 0);
     },
     ReadingBoardConfiguration},
    {"a direct message",
     [](AtWork&) {
       Window<FrmDirect>().show();
       Window<FrmDirect>().BtnHex->setChecked(true);
       Window<FrmDirect>().TxtTransmit->setText("01,03,00,2F,00,01");
     },
     [] { return static_cast<QWidget*>(&Window<FrmDirect>()); }, 1,
     [](AtWork&) { MouseEvents::Click(Window<FrmDirect>().BtnTransmit); },
     [](AtWork& t) { EXPECT_EQ(t.RequestsAfterAct(), 0); }},
    {"a health check", [](AtWork&) {}, [] { return static_cast<QWidget*>(&Window<FrmHealthCheck>()); }, 2,
     [](AtWork&) { AtWork::MainCommand(MnuHealth_Click); },
     [](AtWork& t) {
       EXPECT_EQ(t.LastMessage(), "Health check aborted.");
       EXPECT_EQ(t.RequestsAfterAct(), 0);
     },
     HealthCheckRuns, false},
    {"the transducer details", [](AtWork&) {}, [] { return static_cast<QWidget*>(&Window<FrmDetails>()); }, 2,
     [](AtWork&) { AtWork::MainCommand(picTransducerDetails_Click); },
     [](AtWork& t) { EXPECT_EQ(t.RequestsAfterAct(), 0); },
     [] { return WindowVisible<FrmDetails>() && gBusy; }},  // past the command's checks
    {"a transfer of working copies",
     [](AtWork& t) {
       OpenFromDiagnostics(t, &FrmDiagnostics::BtnWorking);
       t.Answer(Msg::OK);  // the transfer's warning
     },
     [] { return static_cast<QWidget*>(&Window<FrmWorking>()); }, 2,
     [](AtWork&) { MouseEvents::Click(Window<FrmWorking>().BtnRestoreTrans); },
     [](AtWork& t) { EXPECT_EQ(t.RequestsAfterAct(), 0); }},
    {"a refresh of the verification",
     [](AtWork& t) { OpenFromDiagnostics(t, &FrmDiagnostics::BtnVerify); },
     [] { return static_cast<QWidget*>(&Window<FrmVerify>()); }, 1,
     [](AtWork&) { MouseEvents::Click(Window<FrmVerify>().BtnRefresh); },
     [](AtWork& t) { EXPECT_EQ(t.RequestsAfterAct(), 0); }},
};

}  // namespace

TEST_F(WindowClosedAtWorkTest, ClosedDuringItsOperationTheWindowStopsItAndGoesAfterwards) {
  for (const WindowKind& kind : kKinds) {
    for (const bool silent : {false, true}) {
      SCOPED_TRACE(std::string(kind.name) + (silent ? ", the unit silent" : ", the unit answering"));
      kind.open(*this);
      sim.ClearRequests();
      dialogs.messages.clear();
      errorWindows.clear();
      requestsAtAct = -1;
      AtRequest(kind.closeAtRequest, [this, &kind, silent] {
        sim.SetSilent(1, silent);  // from the request on the line
        PostClose(kind.closed());
      }, kind.ready);
      kind.start(*this);
      link.afterSend = nullptr;
      sim.SetSilent(1, false);
      ASSERT_GE(requestsAtAct, 0) << "the close came during the operation";
      kind.endedAsItsStop(*this);
      EXPECT_TRUE(errorWindows.isEmpty()) << errorWindows.join("\n").toStdString();
      // Deleted now that its operation is over; made afresh on its next use.
      const QPointer<QWidget> old = kind.closed();
      EXPECT_FALSE(old->isVisible());
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(old.isNull());
      gAbortRequested = gDumpLoadCancelled = false;
      // It works again: its operation runs on the unit to its end.
      if (kind.runsToItsEnd) {
        kind.open(*this);
        sim.ClearRequests();
        kind.start(*this);
        EXPECT_GE(sim.RequestCount(), kind.closeAtRequest);
      }
      HideToolWindows();
      gAbortRequested = gDumpLoadCancelled = false;
      gBoardCfgLiveActive = false;
    }
  }
}

// The sweep's Cancel, or the Communications window closed, while address 2
// is asked: no further attempt at it nor any later address, and the unit
// found before it is connected.
TEST_F(WindowClosedAtWorkTest, TheSweepStoppedWhileAnAddressIsAskedAsksItNoMoreAndConnectsWhatItFound) {
  const struct {
    const char* name;
    void (*stop)();
  } stops[] = {
      {"Cancel", [] { PostClick(Window<FrmAutoDetecting>().BtnCancel); }},
      {"the window closed", [] { PostClose(&Comms()); }},
  };
  AddUnit(2);
  for (const auto& s : stops) {
    for (const bool silent : {false, true}) {
      SCOPED_TRACE(std::string(s.name) + (silent ? ", address 2 silent" : ", address 2 answering"));
      sim.SetSilent(2, silent);
      Comms().show();
      Comms().TxtFrom->setText("1");
      Comms().TxtTo->setText("6");
      sim.ClearRequests();
      errorWindows.clear();
      requestsAtAct = -1;
      link.afterSend = [this, &s] {
        if (requestsAtAct < 0 && static_cast<uint8_t>(sim.Requests().back()[0]) == 2) {
          requestsAtAct = sim.RequestCount();
          s.stop();
        }
      };
      MouseEvents::Click(Comms().BtnConnect);
      link.afterSend = nullptr;
      ASSERT_GE(requestsAtAct, 0);
      const auto requests = sim.Requests();
      for (size_t i = static_cast<size_t>(requestsAtAct); i < requests.size(); ++i)
        EXPECT_EQ(static_cast<uint8_t>(requests[i][0]), 1)
            << "asked after the stop: " << requests[i].toHex(' ').toStdString();
      EXPECT_EQ(Responders(), QStringList{"1"});
      EXPECT_EQ(gCommsManager().GetDeviceSlaveAddress(), 1);
      EXPECT_TRUE(errorWindows.isEmpty()) << errorWindows.join("\n").toStdString();
      sim.SetSilent(2, false);
    }
  }
}

// The operation's own stop control, pressed while a silent unit's reply is
// awaited: acted on at once, nothing more asked, the stop said within 1 s.
TEST_F(WindowClosedAtWorkTest, AStopPressedDuringAReplyWaitActsAtOnce) {
  const struct {
    const char* name;
    std::function<void(AtWork&)> open;
    std::function<QWidget*()> stop;
    int pressAtRequest;
    std::function<void(AtWork&)> start;
    const char* notice;  // nullptr: the operation's end is its notice
    std::function<bool()> ready = [] { return true; };
    bool closesItsWindow = false;
  } stops[] = {
      {"the dump's ABORT",
       [](AtWork& t) {
         DumpWindow().show();
         DumpWindow().TxtFilename->setText(t.Path("dump.txt"));
       },
       [] { return static_cast<QWidget*>(DumpWindow().BtnOK); }, 3,
       [](AtWork&) { MouseEvents::Click(DumpWindow().BtnDump); }, nullptr},
      {"the load's ABORT",
       [](AtWork& t) {
         DumpWindow().show();
         DumpWindow().TxtFilename->setText(t.LoadFile());
         t.Answer(Msg::Yes);
       },
       [] { return static_cast<QWidget*>(DumpWindow().BtnOK); }, 4,
       [](AtWork&) { MouseEvents::Click(DumpWindow().BtnLoad); }, "Register load ABORTED."},
      // Silent from the first attempt: a reply would end the read before the press.
      {"the register editor's OK during a read",
       [](AtWork& t) {
         Window<frmRegRW>().show();
         Window<frmRegRW>().TxtRegister->setText("47");
         t.SetSilent(true);
       },
       [] { return static_cast<QWidget*>(Window<frmRegRW>().BtnOK); }, 1,
       [](AtWork&) { MouseEvents::Click(Window<frmRegRW>().BtnRead); }, nullptr, [] { return true; }, true},
      {"the register editor's OK during a write",
       [](AtWork& t) {
         Window<frmRegRW>().show();
         Window<frmRegRW>().TxtRegister->setText("140");
         Window<frmRegRW>().CmbValue->setEditText("600");
         t.SetSilent(true);
       },
       [] { return static_cast<QWidget*>(Window<frmRegRW>().BtnOK); }, 1,
       [](AtWork&) { MouseEvents::Click(Window<frmRegRW>().BtnWrite); }, nullptr, [] { return true; }, true},
      {"the health check's ABORT", [](AtWork&) {}, [] { return static_cast<QWidget*>(Window<FrmHealthCheck>().BtnOK); },
       2, [](AtWork&) { AtWork::MainCommand(MnuHealth_Click); }, "Health check aborted.", HealthCheckRuns},
      {"the board configuration's Stop", [](AtWork&) {},
       [] { return static_cast<QWidget*>(Window<FrmCfgProgress>().BtnStop); }, 8,
       [](AtWork&) { AtWork::MainCommand(picBoardConfiguration_Click); }, "Board configuration ABORTED."},
  };
  // The press as the window system hands it over, and sent to the control itself.
  const struct {
    const char* name;
    void (*click)(QWidget*);
  } deliveries[] = {{"through its window", WindowSystemInput::PostClick},
                    {"to the control", PostClickOnControl}};
  for (const auto& d : deliveries) {
    for (const auto& s : stops) {
      SCOPED_TRACE(std::string(s.name) + ", " + d.name);
      s.open(*this);
      sim.ClearRequests();
      dialogs.messages.clear();
      errorWindows.clear();
      requestsAtAct = -1;
      noticeMs = -1;
      AtRequest(
          s.pressAtRequest,
          [this, &s, &d] {
            sim.SetSilent(1, true);
            d.click(s.stop());
          },
          s.ready);
      s.start(*this);
      const qint64 endMs = clock.PeekMs();
      link.afterSend = nullptr;
      sim.SetSilent(1, false);
      ASSERT_GE(requestsAtAct, 0);
      EXPECT_EQ(RequestsAfterAct(), 0) << "no attempt after the press";
      EXPECT_TRUE(errorWindows.isEmpty()) << errorWindows.join("\n").toStdString();
      if (s.notice) {
        ASSERT_FALSE(dialogs.messages.isEmpty());
        EXPECT_EQ(dialogs.LastMessage().text, s.notice);
      }
      const qint64 toNotice = (s.notice ? noticeMs : endMs) - actMs;
      EXPECT_LE(toNotice, 1000) << "the stop is said within 1 s of the press";
      if (s.closesItsWindow) {
        EXPECT_FALSE(s.stop()->window()->isVisible()) << "the window goes";
      }
      gAbortRequested = gDumpLoadCancelled = false;
      for (QWidget* w : {static_cast<QWidget*>(&DumpWindow()), static_cast<QWidget*>(&Window<frmRegRW>())}) w->hide();
    }
  }
}

// A live view closed during one of its passes, which the main window's
// timer runs: the pass asks nothing more, the view then ends by the window's
// own close (only its own writes go out), and the window goes afterwards.
TEST_F(WindowClosedAtWorkTest, ALiveViewClosedDuringItsPassEndsItAndGoesAfterwards) {
  const struct {
    const char* name;
    std::function<void(AtWork&)> start;
    std::function<QWidget*()> window;
    void (*pass)();
    const bool* active;
  } views[] = {
      {"the diagnostics", [](AtWork&) { AtWork::MainCommand(picDiagnostics_Click); },
       [] { return static_cast<QWidget*>(&Window<FrmDiagnostics>()); }, UpdateDiagnosticsLiveDisplay,
       &gDiagnosticsLiveActive},
      {"a Q measurement",
       [](AtWork& t) {
         t.ConnectDensitometer();
         t.SetStatus(0x1 | 0x2);  // in lock, diagnostics on: measuring
         AtWork::MainCommand(picDiagnostics_Click);
         QApplication::setActiveWindow(&Window<FrmDiagnostics>());
         Window<FrmDiagnostics>().BtnDoQ->click();
         ASSERT_TRUE(gQMeasurementActive);
       },
       [] { return static_cast<QWidget*>(&Window<FrmDiagnostics>()); }, UpdateDiagnosticsLiveDisplay,
       &gDiagnosticsLiveActive},
      {"the live display",
       [](AtWork& t) { t.StartLiveDisplay(); },
       [] { return static_cast<QWidget*>(&Window<FrmLiveDisp>()); }, RunDataLoggingLiveDisplay,
       &gDataLoggingLiveActive},
  };
  for (const auto& v : views) {
    for (const bool silent : {false, true}) {
      SCOPED_TRACE(std::string(v.name) + (silent ? ", the unit silent" : ", the unit answering"));
      v.start(*this);
      ASSERT_TRUE(*v.active);
      QApplication::setActiveWindow(v.window());
      sim.ClearRequests();
      dialogs.messages.clear();
      errorWindows.clear();
      requestsAtAct = -1;
      AtRequest(1, [this, &v, silent] {
        sim.SetSilent(1, silent);
        PostClose(v.window());
      });
      MainCommand(v.pass);
      link.afterSend = nullptr;
      sim.SetSilent(1, false);
      ASSERT_GE(requestsAtAct, 0) << "the close came during the pass";
      EXPECT_FALSE(*v.active);
      EXPECT_TRUE(errorWindows.isEmpty()) << errorWindows.join("\n").toStdString();
      const auto requests = sim.Requests();
      for (size_t i = static_cast<size_t>(requestsAtAct); i < requests.size(); ++i)
        EXPECT_EQ(static_cast<uint8_t>(requests[i][1]), 0x10) << "a read after the close: " << requests[i].toHex(' ').toStdString();
      const QPointer<QWidget> old = v.window();
      EXPECT_FALSE(old->isVisible());
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(old.isNull());
      gAbortRequested = false;
      SetStatus(0x1);
    }
  }
}

// The timers that are due now, fired as the event loop fires them: their
// event goes to the timer object, which for a single shot is no window's.
static void FireTimers(const std::function<bool(QObject*)>& which) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  QList<QObject*> timers = dispatcher->children();
  for (QTimer* timer : Window<FrmVNLmain>().findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
    timers << timer;
  for (QObject* timer : timers)
    if (which(timer))
      for (const QAbstractEventDispatcher::TimerInfo& t : dispatcher->registeredTimers(timer))
        QCoreApplication::postEvent(timer, new QTimerEvent(t.timerId));
  QCoreApplication::processEvents();
}
// The main window's pool and background-check timers stopped while alive:
// their ticks come every real second, so under load one could land anywhere
// in a test's steps. Started again as they were when it goes.
class MainTimersHeld {
 public:
  MainTimersHeld() {
    for (const char* name : {"tmrComms", "tmrBkgndChecks"})
      if (QTimer* t = Window<FrmVNLmain>().findChild<QTimer*>(name); t && t->isActive()) {
        t->stop();
        held_.push_back(t);
      }
  }
  ~MainTimersHeld() { Release(); }
  MainTimersHeld(const MainTimersHeld&) = delete;
  MainTimersHeld& operator=(const MainTimersHeld&) = delete;
  void Release() {
    for (QTimer* t : held_) t->start();
    held_.clear();
  }

 private:
  std::vector<QTimer*> held_;
};
// The scheduler's retry of a pass that fell due meanwhile: a single shot.
static void FireRetry() {
  FireTimers([](QObject* o) { return o->parent() == QAbstractEventDispatcher::instance(); });
}
static void FireBkgndChecks() {
  FireTimers([](QObject* o) { return o->objectName() == "tmrBkgndChecks"; });
}

// The live display closed during a pass, whichever way the pass started:
// the pass asks nothing more, the display ends, and the window is deleted
// only once the pass has returned.
TEST_F(WindowClosedAtWorkTest, TheLiveDisplayClosedDuringAPassWaitsForItWhoeverStartedIt) {
  const struct {
    const char* name;
    void (*run)();
    void (*before)() = [] {};
  } starters[] = {
      {"a command of the main window", [] { MainCommand(RunDataLoggingLiveDisplay); }},
      {"the main window's timer", FireBkgndChecks},
      // A logging display's pass asks for the next one at once.
      {"the retry of a pass that fell due", FireRetry, FireBkgndChecks},
  };
  for (const auto& starter : starters) {
    for (const bool silent : {false, true}) {
      SCOPED_TRACE(std::string(starter.name) + (silent ? ", the unit silent" : ", the unit answering"));
      FrmLiveDisp& live = StartLiveDisplay();
      ASSERT_TRUE(gDataLoggingLiveActive);
      starter.before();
      sim.ClearRequests();
      errorWindows.clear();
      requestsAtAct = -1;
      const QPointer<QWidget> window = &live;
      AtRequest(1, [this, window, silent] {
        sim.SetSilent(1, silent);
        PostClose(window);
      });
      starter.run();
      link.afterSend = nullptr;
      sim.SetSilent(1, false);
      ASSERT_GE(requestsAtAct, 0) << "the close came during the pass";
      EXPECT_FALSE(gDataLoggingLiveActive);
      EXPECT_TRUE(errorWindows.isEmpty()) << errorWindows.join("\n").toStdString();
      const auto requests = sim.Requests();
      for (size_t i = static_cast<size_t>(requestsAtAct); i < requests.size(); ++i)
        EXPECT_EQ(static_cast<uint8_t>(requests[i][1]), 0x10)
            << "a read after the close: " << requests[i].toHex(' ').toStdString();
      ASSERT_FALSE(window.isNull()) << "not deleted under the pass";
      EXPECT_FALSE(window->isVisible());
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(window.isNull());
      FireRetry();  // what the last pass asked for runs, with nothing on
      gAbortRequested = false;
    }
  }
}

// The live display closed between its passes: the display and its log end
// as by OK, and no pass reads the unit for a window that is gone.
TEST_F(WindowClosedAtWorkTest, TheLiveDisplayClosedBetweenItsPassesEndsIt) {
  FrmLiveDisp& live = StartLiveDisplay();
  ASSERT_TRUE(gDataLoggingLiveActive);
  MainCommand(RunDataLoggingLiveDisplay);
  const QPointer<QWidget> old = &live;
  PostClose(old);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(gDataLoggingLiveActive);
  EXPECT_TRUE(old.isNull() || !old->isVisible());
}

// A dump the user stopped while a register was read ends at that register:
// no line of a read the stop cut off, no "<Reg read exception>" that the end
// of the file does not name, and the ABORTED line names the first register
// without a line.
static void ExpectEndsAtTheStop(const QString& path, bool inTheRegisters) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = f.readAll().split('\n');
  const QByteArray aborted = "! Register dump ABORTED at register ";
  int at = -1;
  int last = -1;  // the last register with a line
  bool raw = false;
  for (QByteArray line : lines) {
    line = line.trimmed();
    EXPECT_FALSE(line.contains("<Reg read exception>")) << line.toStdString();
    if (line.startsWith(aborted)) at = line.mid(aborted.size()).chopped(1).toInt();
    if (line.contains("Raw Register Dump")) raw = true;
    bool number = false;
    const int reg = raw ? line.left(line.indexOf(' ')).toInt(&number) : -1;
    if (number && line.contains(" - ")) last = reg;
  }
  ASSERT_GE(at, 0) << "the file says where it stopped";
  EXPECT_LT(last, at);
  if (inTheRegisters) {
    EXPECT_GT(last, 0);
  } else {
    EXPECT_EQ(at, 0) << "no register is read after a stop in the summary";
  }
}

TEST_F(WindowClosedAtWorkTest, ADumpStoppedDuringARegisterReadEndsAtThatRegister) {
  const struct {
    const char* name;
    std::function<void(AtWork&)> stop;
    bool inTheRegisters;
  } cases[] = {
      {"ABORT in the summary", [](AtWork&) { AtWork::PostClick(DumpWindow().BtnOK); }, false},
      {"ABORT in the registers", [](AtWork&) { AtWork::PostClick(DumpWindow().BtnOK); }, true},
      {"a close in the summary", [](AtWork&) { AtWork::PostClose(&DumpWindow()); }, false},
      {"a close in the registers", [](AtWork&) { AtWork::PostClose(&DumpWindow()); }, true},
  };
  for (const auto& c : cases) {
    for (const bool silent : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (silent ? ", the unit silent" : ", the unit answering"));
      DumpWindow().show();
      DumpWindow().TxtFilename->setText(Path("dump.txt"));
      dialogs.messages.clear();
      errorWindows.clear();
      requestsAtAct = -1;
      const bool inTheRegisters = c.inTheRegisters;
      AtRequest(
          1,
          [this, &c, silent] {
            sim.SetSilent(1, silent);
            c.stop(*this);
          },
          [inTheRegisters] { return gDumpInProgress && (gProgressCount > 13 + 40) == inTheRegisters; });
      MouseEvents::Click(DumpWindow().BtnDump);
      link.afterSend = nullptr;
      sim.SetSilent(1, false);
      ASSERT_GE(requestsAtAct, 0);
      EXPECT_EQ(RequestsAfterAct(), 0);
      ExpectEndsAtTheStop(Path("dump.txt"), c.inTheRegisters);
      EXPECT_TRUE(errorWindows.isEmpty()) << errorWindows.join("\n").toStdString();
      EXPECT_FALSE(LastMessage().contains("Modbus errors")) << "a stopped read is no error of the unit";
      gAbortRequested = gDumpLoadCancelled = false;
      HideToolWindows();
    }
  }
}

// The error window's Abort, on a unit that does not answer: the operation
// stops at once, nothing more is asked, and the stop is said within 1 s.
TEST_F(WindowClosedAtWorkTest, TheErrorWindowsAbortStopsTheOperationAtOnce) {
  abortErrorWindow = true;
  sim.SetSilent(1, true);
  MainCommand(picBoardConfiguration_Click);
  sim.SetSilent(1, false);
  abortErrorWindow = false;
  ASSERT_EQ(errorWindows.size(), 1) << errorWindows.join("\n").toStdString();
  ASSERT_GE(requestsAtAct, 0);
  EXPECT_EQ(RequestsAfterAct(), 0) << "no attempt after the Abort";
  EXPECT_EQ(LastMessage(), "Board configuration ABORTED.");
  EXPECT_LE(noticeMs - actMs, 1000) << "the stop is said within 1 s of the Abort";
  gBoardCfgLiveActive = false;
}

// Quitting during a dump or a load: the operation stops as by its ABORT, and
// then the program ends; during a load the question says what the unit keeps.
void WindowClosedAtWorkTest::QuitDuring(bool load) {
  ProgramEndCatcher catcher;
  DumpWindow().show();
  DumpWindow().TxtFilename->setText(load ? LoadFile() : Path("dump.txt"));
  if (load) Answer(Msg::Yes);
  Answer(Msg::Yes);  // quit
  sim.ClearRequests();
  dialogs.messages.clear();
  AtRequest(load ? 4 : 3, [] { PostClose(&Main()); });
  bool ended = false;
  try {
    MouseEvents::Click(load ? DumpWindow().BtnLoad : DumpWindow().BtnDump);
  } catch (const ProgramEnded&) {
    ended = true;
  }
  link.afterSend = nullptr;
  EXPECT_TRUE(ended);
  ASSERT_GE(requestsAtAct, 0);
  EXPECT_EQ(RequestsAfterAct(), 0);
  QString question;
  for (const MessageRequest& m : dialogs.messages)
    if (m.title == "Exit Varnel") question = m.text;
  if (load) {
    EXPECT_EQ(question,
              "Are you sure you want to quit Varnel?\r\n\r\nA register load is running: it stops before its next "
              "write, and the unit keeps only the registers written so far.");
    EXPECT_EQ(LastMessage(), "Register load ABORTED.");
  } else {
    EXPECT_EQ(question, "Are you sure you want to quit Varnel?");
    QFile f(Path("dump.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("! Register dump ABORTED"));
    f.close();
    ExpectEndsAtTheStop(Path("dump.txt"), false);
  }
}

TEST_F(WindowClosedAtWorkTest, QuittingDuringADumpStopsItAndKeepsItsFile) { QuitDuring(false); }

TEST_F(WindowClosedAtWorkTest, QuittingDuringALoadSaysWhatTheUnitKeepsAndStopsIt) { QuitDuring(true); }

// A stop, then within 0.1 to 1 s a click on a launcher picture of the main
// window, as the window system hands both over, for every long operation with
// a stop control or a title-bar close: the operation ends with its notice and
// asks nothing after the stop; the launcher waits for the operation's end
// (it runs inside no stopping operation, where it could take the stop back)
// and then opens its window; and the main window's poll asks the unit again.
namespace {

struct StopThenLaunch {
  const char* name;
  std::function<void(AtWork&)> open;
  std::function<void(AtWork&)> start;
  int stopAtRequest;  // counted once `ready` holds
  std::function<bool(const AtWork&)> ready;
  qint64 stopAfterMs;  // after that request went out: within a wait between requests
  std::function<void()> stop;
  const char* notice;  // the operation's last message; nullptr: none
  const char* picture;  // the launcher clicked after the stop
  std::function<bool()> launcherWindowOpen;
  bool silent = false;  // the unit silent from the stop on
  // A live view ends with its own writes (the unit's averaging given back):
  // no read after the stop.
  bool endsWithWrites = false;
  // The sweep's Cancel ends its asking, then connects the unit it found (at 1).
  bool connectsAfter = false;
};

bool Always(const AtWork&) { return true; }

bool DumpWindowOpen() { return WindowVisible<FrmDumpLoad>(); }
bool DetailsOpen() { return WindowVisible<FrmDetails>(); }
// The sample loop of a health check: its first series' second sample.
bool HealthCheckSamples() { return HealthCheckRuns(); }

const StopThenLaunch kStopThenLaunch[] = {
    {"the dump's ABORT",
     [](AtWork& t) {
       DumpWindow().show();
       DumpWindow().TxtFilename->setText(t.Path("dump.txt"));
     },
     [](AtWork&) { MouseEvents::Click(DumpWindow().BtnDump); }, 3, Always, 0,
     [] { WindowSystemInput::PostClick(DumpWindow().BtnOK); }, nullptr, "picTransducerDetails", DetailsOpen},
    {"the load's ABORT",
     [](AtWork& t) {
       DumpWindow().show();
       DumpWindow().TxtFilename->setText(t.LoadFile());
       t.Answer(Msg::Yes);
     },
     [](AtWork&) { MouseEvents::Click(DumpWindow().BtnLoad); }, 4, Always, 0,
     [] { WindowSystemInput::PostClick(DumpWindow().BtnOK); }, "Register load ABORTED.", "picTransducerDetails",
     DetailsOpen},
    {"the board configuration's Stop", [](AtWork&) {},
     [](AtWork&) { AtWork::MainCommand(picBoardConfiguration_Click); }, 8, [](const AtWork&) { return ReadingBoardConfiguration(); }, 0,
     [] { WindowSystemInput::PostClick(Window<FrmCfgProgress>().BtnStop); }, "Board configuration ABORTED.",
     "picRegisterDumpLoad", DumpWindowOpen},
    {"the board configuration's window closed", [](AtWork&) {},
     [](AtWork&) { AtWork::MainCommand(picBoardConfiguration_Click); }, 2, [](const AtWork&) { return ReadingBoardConfiguration(); }, 0,
     [] { WindowSystemInput::PostClose(&Window<FrmBoardCfg>()); }, "Board configuration ABORTED.",
     "picRegisterDumpLoad", DumpWindowOpen},
    // In the wait between two samples, which lets window events through.
    {"the health check's ABORT between samples", [](AtWork&) {},
     [](AtWork&) { AtWork::MainCommand(MnuHealth_Click); }, 2, [](const AtWork&) { return HealthCheckSamples(); }, 300,
     [] { WindowSystemInput::PostClick(Window<FrmHealthCheck>().BtnOK); }, "Health check aborted.",
     "picRegisterDumpLoad", DumpWindowOpen},
    {"the health check's window closed between samples", [](AtWork&) {},
     [](AtWork&) { AtWork::MainCommand(MnuHealth_Click); }, 2, [](const AtWork&) { return HealthCheckSamples(); }, 300,
     [] { WindowSystemInput::PostClose(&Window<FrmHealthCheck>()); }, "Health check aborted.", "picRegisterDumpLoad",
     DumpWindowOpen},
    {"the health check's ABORT during a read", [](AtWork&) {},
     [](AtWork&) { AtWork::MainCommand(MnuHealth_Click); }, 2, [](const AtWork&) { return HealthCheckSamples(); }, 0,
     [] { WindowSystemInput::PostClick(Window<FrmHealthCheck>().BtnOK); }, "Health check aborted.",
     "picRegisterDumpLoad", DumpWindowOpen, true},
    {"the register editor's OK during a read",
     [](AtWork&) {
       Window<frmRegRW>().show();
       Window<frmRegRW>().TxtRegister->setText("47");
     },
     [](AtWork&) { MouseEvents::Click(Window<frmRegRW>().BtnRead); }, 1, Always, 0,
     [] { WindowSystemInput::PostClick(Window<frmRegRW>().BtnOK); }, nullptr, "picRegisterDumpLoad", DumpWindowOpen,
     true},
    {"the live display's Stop during a pass", [](AtWork& t) { t.StartLiveDisplay(); },
     [](AtWork&) { AtWork::MainCommand(RunDataLoggingLiveDisplay); }, 1, Always, 0,
     [] { WindowSystemInput::PostClick(Window<FrmLiveDisp>().BtnStop); }, nullptr, "picRegisterDumpLoad",
     DumpWindowOpen, true, true},
    {"the live display closed during a pass", [](AtWork& t) { t.StartLiveDisplay(); },
     [](AtWork&) { AtWork::MainCommand(RunDataLoggingLiveDisplay); }, 1, Always, 0,
     [] { WindowSystemInput::PostClose(&Window<FrmLiveDisp>()); }, nullptr, "picRegisterDumpLoad", DumpWindowOpen,
     true, true},
    {"the diagnostics closed during a pass", [](AtWork&) { AtWork::MainCommand(picDiagnostics_Click); },
     [](AtWork&) { AtWork::MainCommand(UpdateDiagnosticsLiveDisplay); }, 1, Always, 0,
     [] { WindowSystemInput::PostClose(&Window<FrmDiagnostics>()); }, nullptr, "picRegisterDumpLoad",
     DumpWindowOpen, true, true},
    {"the verification closed during its refresh", [](AtWork& t) { OpenFromDiagnostics(t, &FrmDiagnostics::BtnVerify); },
     [](AtWork&) { MouseEvents::Click(Window<FrmVerify>().BtnRefresh); }, 1, Always, 0,
     [] { WindowSystemInput::PostClose(&Window<FrmVerify>()); }, nullptr, "picRegisterDumpLoad", DumpWindowOpen,
     true},
    // While address 2 is asked; the unit found at 1 is connected afterwards.
    {"the sweep's Cancel", [](AtWork& t) { t.ReadyToSweep(); },
     [](AtWork&) { MouseEvents::Click(Window<FrmComms>().BtnConnect); }, 1,
     [](const AtWork& t) { return t.LastRequestAddress() == 2; }, 0,
     [] { WindowSystemInput::PostClick(Window<FrmAutoDetecting>().BtnCancel); }, nullptr, "picRegisterDumpLoad",
     DumpWindowOpen, false, false, true},
};

}  // namespace

TEST_F(WindowClosedAtWorkTest, AStopHoldsWhenALauncherIsClickedBeforeItsOperationHasEnded) {
  // A wait of the program in the event loop passes the fake clock's time at
  // once (the one-second wait between two health-check samples).
  clock.SetRealWaitCap(2);
  // Input that is due at a moment of the fake clock is posted at its moment.
  struct Due {
    qint64 atMs;
    std::function<void()> post;
  };
  std::vector<Due> timeline;
  QTimer poster;
  poster.setInterval(0);  // at every turn of the event loop
  QObject::connect(&poster, &QTimer::timeout, [&] {
    for (auto d = timeline.begin(); d != timeline.end();) {
      if (clock.PeekMs() < d->atMs) {
        ++d;
        continue;
      }
      const std::function<void()> post = d->post;
      d = timeline.erase(d);
      post();
    }
  });
  poster.start();
  bool launchedWhileRunning = false;
  int launches = 0;
  FrmVNLmain::SetLauncherCommandHandler([&](LauncherCommand command) {
    ++launches;
    // Beneath the click's own delivery to the main window, a handler of a
    // window (the operation's) or of the main window (a command of its own).
    bool beneath = WindowsAtWork::AtWorkBeneath(&Main());
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &Main() && WindowsAtWork::AtWork(w)) beneath = true;
    if (beneath) launchedWhileRunning = true;
    ToolWindowCommands::Run(command);
  });
  // A health check that runs on after its stop (every request of it cut)
  // comes to its question whether to dump: no, which ends it.
  dialogs.whileMessageOpen = [this] {
    noticeMs = clock.PeekMs();
    if (dialogs.LastMessage().text.startsWith("Would you like to perform a register dump")) Answer(Msg::No);
  };
  for (const StopThenLaunch& s : kStopThenLaunch) {
    for (const qint64 launchAfterMs : {150, 900}) {
      SCOPED_TRACE(std::string(s.name) + ", the launcher clicked " + std::to_string(launchAfterMs) + " ms after");
      // The stop falls on the operation's own request. A refresh of the pool
      // between the live display's start and its pass would have read the
      // display's value already (the pass then takes it from the pool and
      // asks nothing), and in other operations its requests would be counted
      // as theirs: the main window's background work runs only where it is
      // fired, after the operation.
      MainTimersHeld held;
      s.open(*this);
      sim.ClearRequests();
      dialogs.messages.clear();
      errorWindows.clear();
      requestsAtAct = -1;
      noticeMs = -1;
      launches = 0;
      launchedWhileRunning = false;
      const StopThenLaunch* row = &s;
      AtRequest(
          s.stopAtRequest,
          [&, row, launchAfterMs] {
            const qint64 stopAt = clock.PeekMs() + row->stopAfterMs;
            const auto stop = [&, row] {
              requestsAtAct = sim.RequestCount();
              actMs = clock.PeekMs();
              if (row->silent) SetSilent(true);
              row->stop();
            };
            if (row->stopAfterMs == 0)
              stop();  // queued, for the reply wait under way
            else
              timeline.push_back({stopAt, stop});
            timeline.push_back({stopAt + launchAfterMs, [row] {
                                  WindowSystemInput::PostClick(Main().findChild<QWidget*>(row->picture));
                                }});
          },
          [this, row] { return row->ready(*this); });
      s.start(*this);
      link.afterSend = nullptr;
      ASSERT_GE(requestsAtAct, 0) << "the stop came during the operation";
      if (s.connectsAfter) {
        EXPECT_EQ(RequestsAfterActBeyondUnit1(), 0) << "no address asked after the Cancel";
        EXPECT_EQ(Responders(), QStringList{"1"});
      } else if (s.endsWithWrites) {
        const auto requests = sim.Requests();
        for (size_t i = static_cast<size_t>(requestsAtAct); i < requests.size(); ++i)
          EXPECT_EQ(static_cast<uint8_t>(requests[i][1]), 0x10)
              << "a read after the stop: " << requests[i].toHex(' ').toStdString();
      } else {
        EXPECT_EQ(RequestsAfterAct(), 0) << "no request of the operation after its stop";
      }
      SetSilent(false);
      if (s.notice) {
        ASSERT_FALSE(dialogs.messages.isEmpty());
        EXPECT_EQ(LastMessage().toStdString(), s.notice);
      }
      // The launcher's click, if it has not come yet, comes at its moment.
      for (int i = 0; i < 400 && !timeline.empty(); ++i) {
        clock.Advance(5);
        QCoreApplication::processEvents();
      }
      QCoreApplication::processEvents();
      EXPECT_TRUE(timeline.empty());
      EXPECT_FALSE(launchedWhileRunning) << "the launcher ran inside the stopping operation";
      EXPECT_EQ(launches, 1);
      EXPECT_TRUE(s.launcherWindowOpen()) << "the launcher's window opens";
      EXPECT_TRUE(errorWindows.isEmpty()) << errorWindows.join("\n").toStdString();
      // The main window's poll asks the unit again.
      held.Release();
      HideToolWindows();
      QCoreApplication::sendPostedEvents();
      sim.ClearRequests();
      clock.Advance(6000);
      FireTimers([](QObject* o) { return o->objectName() == "tmrComms" || o->objectName() == "tmrBkgndChecks"; });
      FireRetry();
      EXPECT_GT(sim.RequestCount(), 0) << "the poll resumes";
      gAbortRequested = gDumpLoadCancelled = false;
      gBoardCfgLiveActive = false;
      gDataLoggingLiveActive = false;
    }
  }
  poster.stop();
  clock.SetRealWaitCap(0);
  ToolWindowCommands::Install();
}

// Keys typed into a box of the Communications window and its Escape, then a
// click on a launcher picture of the main window (which the window system
// makes active), while the main window's poll awaits a slow unit's reply:
// once the wait ends, the keys reach that box and the window's own shortcut
// (the window they were given to is active for them again), then the click
// opens its window, before the poll sends its next request.
TEST_F(WindowClosedAtWorkTest, InputHeldDuringAReplyWaitLandsWhereItWasGivenBeforeTheNextBackgroundRequest) {
  gCommsManager().AddRegisterToPool(140);  // the poll: the pool's refresh, then the main window's check
  FrmComms& comms = Comms();
  comms.show();
  QApplication::setActiveWindow(&comms);
  comms.TxtFrom->setText("1");
  comms.TxtFrom->setFocus();
  sim.SetSlow(600);
  int launches = 0;
  int requestsAtLaunch = -1;
  QString typedAtLaunch;
  bool escapeTookAtLaunch = false;
  FrmVNLmain::SetLauncherCommandHandler([&](LauncherCommand command) {
    ++launches;
    requestsAtLaunch = sim.RequestCount();
    typedAtLaunch = comms.TxtFrom->text();
    escapeTookAtLaunch = comms.BtnOK->isDown() || !comms.isVisible();
    ToolWindowCommands::Run(command);
  });
  sim.ClearRequests();
  int requestsAtInput = -1;
  link.afterSend = [&] {
    if (requestsAtInput >= 0) return;
    requestsAtInput = sim.RequestCount();
    WindowSystemInput::PostKey(&comms, Qt::Key_2, "2");
    WindowSystemInput::PostKey(&comms, Qt::Key_Escape);
    WindowSystemInput::PostClick(Main().findChild<QWidget*>("picRegisterDumpLoad"));
    WindowSystemInput::PostActivation(&Main());
  };
  clock.Advance(1100);
  FireTimers([](QObject* o) { return o->objectName() == "tmrComms" || o->objectName() == "tmrBkgndChecks"; });
  QCoreApplication::processEvents();
  link.afterSend = nullptr;
  ASSERT_GE(requestsAtInput, 0) << "the poll sent its request";
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(typedAtLaunch, "12") << "the key reached the box it was typed into, before the click";
  EXPECT_TRUE(escapeTookAtLaunch) << "Escape reached its window's shortcut, before the click";
  EXPECT_EQ(requestsAtLaunch, requestsAtInput) << "no background request between the wait's end and the click";
  EXPECT_TRUE(WindowVisible<FrmDumpLoad>()) << "the click opened its window";
  // The poll goes on afterwards.
  const int before = sim.RequestCount();
  FireRetry();
  FireTimers([](QObject* o) { return o->objectName() == "tmrComms" || o->objectName() == "tmrBkgndChecks"; });
  EXPECT_GT(sim.RequestCount(), before);
  sim.SetSlow(0);
  gCommsManager().RemoveRegisterFromPool(140);
  ToolWindowCommands::Install();
}
