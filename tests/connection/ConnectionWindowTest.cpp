/*
 * Exercises the Communications window through the shared connection fixture: its design-time
 * content, the input rules of the slave-address range boxes, and what a Connect sweep leaves
 * behind. A sweep addresses each slave from From to To on the simulated line, lists the responders
 * in the combo box, connects to the first and reports with one message. The tests then check the
 * globals for the open port and the connected unit, as well as the main window's caption and side
 * bar. Faults queued on the simulated instrument stand for units that fall silent or answer only
 * with exceptions, and range errors, failed opens, Cancel, Reset and closing are each covered.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "connection/FrmAutoDetecting.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "platform/Cursor.h"
#include "support/QtPrinters.h"
#include "tests/connection/ConnectionFixture.h"

namespace {

TEST_F(ConnectionTest, WindowStartsWithItsDesignContent) {
  FrmComms& w = Comms();
  EXPECT_EQ(w.windowTitle(), "Communications");
  // COM8 starts selected. The loop below shows that button texts count from COM1, while object
  // names count from BtnCOM_0.
  EXPECT_TRUE(w.BtnCOM[7]->isChecked());
  for (int i = 0; i < FrmComms::kPorts; ++i) {
    EXPECT_EQ(w.BtnCOM[i]->text(), QString("COM%1").arg(i + 1));
    EXPECT_EQ(w.BtnCOM[i]->objectName(), QString("BtnCOM_%1").arg(i));
  }
  EXPECT_EQ(w.TxtFrom->text(), "1");
  EXPECT_EQ(w.TxtTo->text(), "1");
  EXPECT_EQ(w.CmbResponses->count(), 0);
  EXPECT_EQ(w.LblTotal->text(), "");
  for (const char* name : {"Frame1", "BtnConnect", "BtnReset", "BtnOK", "Label2", "LblFrom", "TxtFrom", "LblTo",
                           "TxtTo", "Label1", "CmbResponses", "LblResponses", "LblTotal"})
    EXPECT_NE(w.findChild<QWidget*>(name), nullptr) << name;
}

TEST_F(ConnectionTest, RangeBoxesTakeAtMostThreeDigits) {
  Comms().TxtFrom->clear();
  // Non-digits are refused and the box holds three digits at most. Of a1b2-3.4 only 1, 2 and 3 are
  // taken, because the 4 arrives after the box is full.
  QTest::keyClicks(Comms().TxtFrom, "a1b2-3.4");
  EXPECT_EQ(Comms().TxtFrom->text(), "123");
  QTest::keyClick(Comms().TxtFrom, Qt::Key_Backspace);
  EXPECT_EQ(Comms().TxtFrom->text(), "12");
}

TEST_F(ConnectionTest, TwoRespondersAreListedAndTheFirstIsConnected) {
  AddUnit(2, {6, "V1.00", 222, false});
  AddUnit(5, {0, "V1.00", 555, false});
  Connect("1", "8");
  EXPECT_EQ(Responders(), (QStringList{"2", "5"}));
  EXPECT_EQ(Comms().LblTotal->text(), "2");
  EXPECT_EQ(Comms().CmbResponses->currentIndex(), 0);
  // The sweep probes every address in the range even after the first one answers, yet it connects
  // to the first responder, slave 2.
  EXPECT_EQ(AddressedSlaves(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(gCommsManager().GetDeviceSlaveAddress(), 2);
  EXPECT_EQ(gConnectedUnit().UnitType(), 6);
  EXPECT_EQ(gConnectedUnit().SerialNumber(), 222);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "Port opened successfully and auto-detection complete.");
  EXPECT_EQ(Msg::Icon(dialogs.LastMessage().style), Msg::Information);
  EXPECT_FALSE(WindowVisible<FrmAutoDetecting>());
  EXPECT_FALSE(gAbortRequested);

  // Choosing the other responder connects to it without a sweep.
  sim.ClearRequests();
  Comms().CmbResponses->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, since Qt sends that signal only on a user's choice.
  // The signal is therefore raised by hand to act as the user picking slave 5.
  Comms().CmbResponses->activated(1);
  EXPECT_EQ(AddressedSlaves(), QList<int>{5});
  EXPECT_EQ(gConnectedUnit().UnitType(), 0);
  EXPECT_EQ(gConnectedUnit().SerialNumber(), 555);
  // Switching responders adds no message of its own.
  EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(ConnectionTest, SilentRangeListsNobodyAndClosesThePort) {
  Connect("1", "3");
  EXPECT_EQ(Responders(), QStringList{"None"});
  EXPECT_FALSE(gPortOpen);
  EXPECT_EQ(Comms().LblTotal->text(), "");
  EXPECT_EQ(Main().ComPortCaption(), "(No connection)");
  // The main window's bar blends into the window.
  const BarLook bar(*Main().SideBar());
  EXPECT_EQ(bar.back, Main().centralWidget()->palette().color(QPalette::Window));
  EXPECT_EQ(bar.fore, bar.back);
  EXPECT_EQ(bar.caption, "");
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text,
            "Port opened successfully and auto-detection complete.\r\n\r\nNO DEVICES RESPONDING!");
  EXPECT_TRUE(Main().isEnabled());
  EXPECT_TRUE(Comms().isEnabled());
  EXPECT_FALSE(Cursor::IsHourglass());
}

// A unit that answers the sweep's probe and then falls silent on every
// identity read has gone: the sweep ends as one that found nobody. Exception
// replies mean registers it does not support, not a missing unit.
TEST_F(ConnectionTest, UnitSilentAfterTheProbeEndsWithoutConnection) {
  AddUnit(2, {6});
  constexpr int kProbeRequests = 2;  // the byte-order probe and register 47
  // The first two requests pass. Every later one, up to 1000, goes unanswered, so all the identity
  // reads after the probe fail.
  sim.QueueFault({InstrumentSim::FaultKind::None}, kProbeRequests);
  sim.QueueFault({InstrumentSim::FaultKind::Silence}, 1000);
  Connect("2", "2");
  EXPECT_EQ(Responders(), QStringList{"None"});
  EXPECT_FALSE(gPortOpen);
  EXPECT_EQ(Comms().LblTotal->text(), "");
  EXPECT_EQ(Main().ComPortCaption(), "(No connection)");
  EXPECT_EQ(BarLook(*Main().SideBar()).caption, "");
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text,
            "Port opened successfully and auto-detection complete.\r\n\r\nNO DEVICES RESPONDING!");
  EXPECT_TRUE(Main().isEnabled());
  EXPECT_TRUE(Comms().isEnabled());
}

TEST_F(ConnectionTest, UnitAnsweringOnlyExceptionsStaysConnected) {
  AddUnit(2, {6});
  sim.QueueFault({InstrumentSim::FaultKind::None}, 2);
  // After the two probe requests, every request up to 1000 gets exception 2 instead of silence,
  // and the unit is still counted as present.
  sim.QueueFault({InstrumentSim::FaultKind::Exception, 2}, 1000);
  Connect("2", "2");
  EXPECT_EQ(Responders(), QStringList{"2"});
  EXPECT_TRUE(gPortOpen);
  EXPECT_EQ(gConnectedUnit().UnitType(), kUnitLegacy);  // register 61 not supported
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "Port opened successfully and auto-detection complete.");
}

TEST_F(ConnectionTest, EmptyRangeBoxesSweepOneToThree) {
  AddUnit(3);
  Comms().BtnCOM[0]->setChecked(true);
  Comms().TxtFrom->clear();
  Comms().TxtTo->clear();
  // Empty boxes are filled in with the default range 1 to 3 before the sweep starts, and only
  // slave 3 exists to answer.
  Comms().BtnConnect->click();
  EXPECT_EQ(Comms().TxtFrom->text(), "1");
  EXPECT_EQ(Comms().TxtTo->text(), "3");
  EXPECT_EQ(AddressedSlaves(), (QList<int>{1, 2, 3}));
  EXPECT_EQ(Responders(), QStringList{"3"});
}

TEST_F(ConnectionTest, RangeErrorsStopBeforeAnyRequestAndLeaveNoConnection) {
  struct Case {
    const char* from;
    const char* to;
    const char* message;
    const char* focus;
  };
  AddUnit(1);
  // The first two cases put an address outside 1 to 255 into one box and expect focus on that box.
  // The reversed range 5 to 2 expects focus on From.
  for (const Case& c : {Case{"0", "3", "Slave address must be from 1 to 255.", "TxtFrom"},
                        Case{"1", "256", "Slave address must be from 1 to 255.", "TxtTo"},
                        Case{"5", "2", "To Address must be greater than or equal to From Address", "TxtFrom"}}) {
    // Each case starts with no messages and no recorded requests, so its counts stand alone.
    // Showing and activating the window gives it the focus that the case checks.
    dialogs.messages.clear();
    sim.ClearRequests();
    Comms().show();
    Comms().activateWindow();
    Connect(c.from, c.to);
    ASSERT_EQ(dialogs.messages.size(), 1) << c.from << "-" << c.to;
    EXPECT_EQ(dialogs.LastMessage().text, c.message);
    EXPECT_EQ(dialogs.LastMessage().title, "Range Error");
    EXPECT_EQ(Msg::Icon(dialogs.LastMessage().style), Msg::Exclamation);
    EXPECT_EQ(Comms().focusWidget()->objectName(), c.focus);
    // Nothing asked, nothing connected: not even slave 0.
    EXPECT_EQ(sim.RequestCount(), 0);
    EXPECT_FALSE(gPortOpen);
    EXPECT_EQ(Main().ComPortCaption(), "(No connection)");
    EXPECT_FALSE(gConnectedUnit().Identified());
    EXPECT_TRUE(Comms().BtnConnect->isEnabled());
  }
}

TEST_F(ConnectionTest, PortInUse) {
  // The variable maps COM3 to a device path that does not exist under the config folder, so the
  // open fails and carries the system's reason.
  const QString device = QDir(ConfigDir()).filePath("no-such-tty");
  qputenv("VARNEL_COM3", device.toLocal8Bit());
  link.openResult = false;
  // The third argument picks the port, and 3 means COM3, as link.opens shows in
  // ResetSelectsThePortInUse.
  Connect("1", "3", 3);
  qunsetenv("VARNEL_COM3");
  ASSERT_EQ(dialogs.messages.size(), 1);
  // The classic text, then the Linux device and the system's reason.
  const QString reason = device + ": No such file or directory";
  EXPECT_EQ(dialogs.LastMessage().text,
            "Unable to open port - it may already be in use, or not present.\r\n" + reason);
  // The same text goes to the error log, followed by a CRLF.
  QFile log(gErrorLogPath);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLatin1(log.readAll()),
            "Unable to open port - it may already be in use, or not present.\r\n" + reason + "\r\n");
  EXPECT_EQ(dialogs.LastMessage().title, "Communications Error");
  EXPECT_EQ(Msg::Icon(dialogs.LastMessage().style), Msg::Critical);
  EXPECT_EQ(Main().ComPortCaption(), "(No connection)");
  EXPECT_FALSE(gPortOpen);
  // No port reaches the unit, but Reset still returns to the one chosen.
  EXPECT_EQ(gConnectedUnit().PortNumber(), 0);
  Comms().BtnCOM[0]->setChecked(true);
  // COM1 is checked by hand first, so finding COM3 checked afterwards proves that Reset chose it.
  Comms().BtnReset->click();
  EXPECT_TRUE(Comms().BtnCOM[2]->isChecked());
  EXPECT_FALSE(Cursor::IsHourglass());
}

TEST_F(ConnectionTest, CancelStopsTheSweepBeforeTheNextAddress) {
  // Ten units are added, so a sweep that is not cancelled lists ten responders, as the second
  // sweep below does.
  for (uint8_t a = 1; a <= 10; ++a) AddUnit(a);
  // While the sweep runs: only Cancel acts. Pressed while address 4 is probed.
  bool checkedControls = false;
  QTimer watcher;
  // A zero-interval timer fires whenever the sweep lets events run. It waits until the progress
  // window shows address 4, checks the locked controls once and then presses Cancel.
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    FrmAutoDetecting* progress = ExistingWindow<FrmAutoDetecting>();
    if (!progress || !progress->isVisible() || progress->LblSlave->text() != "4") return;
    if (!checkedControls) {
      checkedControls = true;
      for (QWidget* w : std::initializer_list<QWidget*>{Comms().BtnConnect, Comms().BtnReset, Comms().BtnCOM[0],
                                                          Comms().TxtFrom, Comms().TxtTo, Comms().CmbResponses})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
      EXPECT_TRUE(progress->BtnCancel->isEnabled());
      progress->BtnCancel->click();
    }
  });
  watcher.start(0);
  Connect("1", "10");
  watcher.stop();
  ASSERT_TRUE(checkedControls);
  // Cancel lets the address being probed finish and stops before address 5, so four addresses are
  // asked and four responders are listed.
  EXPECT_EQ(AddressedSlaves(), (QList<int>{1, 2, 3, 4}));
  EXPECT_EQ(Responders(), (QStringList{"1", "2", "3", "4"}));
  // The cancel flag is cleared once the sweep ends, which is why the next sweep below runs on to
  // address 10.
  EXPECT_FALSE(gAutoDetectCancelled);
  EXPECT_TRUE(Comms().BtnConnect->isEnabled());

  // The next sweep runs to its end.
  sim.ClearRequests();
  Connect("1", "10");
  EXPECT_EQ(Responders().size(), 10);
}

TEST_F(ConnectionTest, ResetSelectsThePortInUse) {
  Comms().BtnReset->click();
  EXPECT_TRUE(Comms().BtnCOM[0]->isChecked()) << "COM1 before any port was opened";
  AddUnit(1);
  Connect("1", "1", 3);
  Comms().BtnCOM[4]->setChecked(true);
  Comms().BtnReset->click();
  // Reset returns to the port that was actually opened, COM3, rather than the COM5 checked since
  // then. Exactly one open was made, on COM3.
  EXPECT_TRUE(Comms().BtnCOM[2]->isChecked());
  EXPECT_EQ(link.opens.size(), 1u);
  EXPECT_EQ(link.opens[0].portName, "COM3");
}

TEST_F(ConnectionTest, TitleBarCloseOnlyHidesAndThePortStaysOpen) {
  AddUnit(1);
  Connect("1", "1");
  QPointer<FrmComms> before(&Comms());
  Comms().show();
  Comms().close();
  // Deferred deletions are flushed so that a window deleted on close would show up as a null
  // QPointer.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(before.isNull());
  EXPECT_FALSE(Comms().isVisible());
  EXPECT_TRUE(gPortOpen);
  EXPECT_EQ(Responders(), QStringList{"1"});
  // Hiding the window neither closes the link nor clears the responder list.
  EXPECT_EQ(link.closeCalls, 0);
}

TEST_F(ConnectionTest, OkHidesTheWindow) {
  Comms().show();
  Comms().BtnOK->click();
  EXPECT_FALSE(Comms().isVisible());
}

}  // namespace
