/*
 * Tests the direct message window, which sends a typed Modbus frame and shows the reply and both
 * checksums, together with its port chooser. The fixture points the shared comms manager at a
 * simulated serial link to one simulated instrument and can replace the chooser's modal run with a
 * scripted answer, so no dialog blocks. Send picks the number base, types the frame and presses
 * Transmit; the tests then read the request the instrument heard and the window's reply box and
 * checksum labels. The later tests follow who opened the port: OK and title-bar close close it
 * only if this window opened it and nothing has reopened it since.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "base/Globals.h"
#include "connection/FrmDirect.h"
#include "connection/dlgChoosePort.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "support/FakeClock.h"
#include "support/InstrumentSim.h"
#include "support/ScriptedDialogs.h"
#include "support/SimSerialLink.h"
#include "support/TestEnvironment.h"
#include "windows/Windows.h"

namespace {

// The direct message window on the shared comms manager, whose serial-port
// control is a simulated line to a simulated instrument (slave 1, 32-bit
// registers, big-endian).
class FrmDirectTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    gCommsManager().Init();
    // Each port the manager opens is the simulated link, so every open and close is recorded in
    // link.
    gCommsManager().SetControlProvider([this] { return &link; });
    sim.AddSlave(1);
  }
  void TearDown() override {
    // Teardown undoes every global the tests touch, starting with the scripted chooser, so the
    // next test starts with a closed port, no provider and simulation off.
    dlgChoosePort::SetModalRunner({});
    gCommsManager().ClosePort();
    gCommsManager().SetControlProvider({});
    gDatabase().SetSimulationMode(false);
    IsolatedTest::TearDown();
  }

  FrmDirect& Direct() { return Window<FrmDirect>(); }

  void Send(const QString& text, bool hex) {
    FrmDirect& w = Direct();
    (hex ? w.BtnHex : w.BtnDecimal)->setChecked(true);
    w.TxtTransmit->setText(text);
    w.BtnTransmit->click();
  }

  // The chooser answers by clicking the given option (0: none) and then OK or Cancel.
  void ChooserAnswers(int option, bool ok) {
    // Replaces the chooser's modal run. Option n clicks btnCOM[n - 1], so 3 means COM3, and
    // chooserRuns counts how often the chooser was asked.
    dlgChoosePort::SetModalRunner([option, ok, this](dlgChoosePort& d) {
      ++chooserRuns;
      if (option > 0) d.btnCOM[option - 1]->click();
      (ok ? d.OKButton : d.CancelButton)->click();
    });
  }

  // The port indicator's colour is its palette's window role: dark green when closed and bright
  // green when open, as the tests below show.
  QColor Indicator() { return Direct().shpPortOpen->palette().color(QPalette::Window); }

  // This member is declared before sim and link because link is built from both, and members are
  // initialised in declaration order.
  FakeClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 0};
  InstrumentSim sim;
  SimSerialLink link{sim, clock};
  ScriptedDialogs dialogs;
  int chooserRuns = 0;
};

}  // namespace

TEST_F(FrmDirectTest, StartsWithItsCaptionsAndClosedPort) {
  FrmDirect& w = Direct();
  EXPECT_EQ(w.windowTitle(), "Direct Communications");
  // Both labels start with the same design-time text before anything is sent.
  EXPECT_EQ(w.LblChecksum->text(), "B4, 36");
  EXPECT_EQ(w.LblReturnChecksum->text(), "B4, 36");
  EXPECT_TRUE(w.BtnHex->isChecked());
  EXPECT_TRUE(w.BtnBIGend->isChecked());
  EXPECT_TRUE(w.BtnTransmit->isDefault());
  EXPECT_EQ(w.btnOpenClosePort->text(), "Open Port Manually");
  EXPECT_TRUE(w.btnOpenClosePort->isEnabled());
  EXPECT_EQ(Indicator(), QColor(0, 128, 0));
  EXPECT_FALSE(w.PortOpenedHere());
}

TEST_F(FrmDirectTest, ReadRequestGetsItsReplyAndChecksumsInBothBases) {
  ASSERT_TRUE(gCommsManager().OpenPort(1));
  sim.SetRegister(1, 0, 0x01020304);
  // Register 0 of slave 1 holds 0x01020304, so a one-register read at 0 gets four data bytes back.
  const QByteArray reply = InstrumentSim::WithCrc(QByteArray::fromHex("01030401020304"));
  const QByteArray request = InstrumentSim::WithCrc(QByteArray::fromHex("010300000001"));
  struct Case {
    const char* typed;
    bool hex;
    QString received;
    QString sent;
    QString returned;
  };
  // Formats the two bytes at i and i+1 in the chosen base, with hex as two upper-case digits.
  // Index 6 of the eight-byte request and index 7 of the nine-byte reply are where their CRCs sit.
  auto bytes = [](const QByteArray& b, int i, bool hex) {
    auto one = [hex](uint8_t v) { return hex ? QString("%1").arg(v, 2, 16, QChar('0')).toUpper() : QString::number(v); };
    return one(uint8_t(b[i])) + ", " + one(uint8_t(b[i + 1]));
  };
  // The decimal and hex spellings of the same frame must put identical bytes on the line. They
  // differ only in how the reply and the checksums read.
  const Case cases[] = {
      {"1, 3, 0, 0, 0, 1", false, "1, 3, 4, 1, 2, 3, 4", bytes(request, 6, false), bytes(reply, 7, false)},
      {"01,03,00,00,00,01", true, "01, 03, 04, 01, 02, 03, 04", bytes(request, 6, true), bytes(reply, 7, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    sim.ClearRequests();
    Send(QString::fromLatin1(c.typed), c.hex);
    ASSERT_EQ(sim.RequestCount(), 1);
    EXPECT_EQ(sim.Requests()[0], request);
    EXPECT_EQ(Direct().TxtReceived->text(), c.received);
    EXPECT_EQ(Direct().LblChecksum->text(), c.sent);
    EXPECT_EQ(Direct().LblReturnChecksum->text(), c.returned);
  }
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(FrmDirectTest, MalformedMessageShowsErrorAndSendsNothing) {
  ASSERT_TRUE(gCommsManager().OpenPort(1));
  // G is not a hex digit, so the frame is rejected before anything is sent and both checksums
  // reset to zero.
  Send(QStringLiteral("01,0G"), true);
  EXPECT_EQ(sim.RequestCount(), 0);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "Data Error");
  EXPECT_EQ(Direct().TxtReceived->text(), "<ERROR>");
  EXPECT_EQ(Direct().LblChecksum->text(), "00, 00");
  EXPECT_EQ(Direct().LblReturnChecksum->text(), "00, 00");
}

// Without a reply the sent checksum still shows, and the reply box says that
// nothing came, also for the longest message the buffer takes.
TEST_F(FrmDirectTest, NoReplyShowsTheSentChecksumAndSaysSo) {
  ASSERT_TRUE(gCommsManager().OpenPort(1));
  Send(QStringLiteral("1, 3, 0, 0, 0, 1"), false);  // a reply first, so the next one must clear it
  sim.QueueFault({InstrumentSim::FaultKind::Silence});
  Send(QStringLiteral("1, 3, 0, 0, 0, 1"), false);
  EXPECT_EQ(Direct().TxtReceived->text(), "(NO REPLY)");
  // The sent checksum shows in decimal because the frame was typed in decimal, and the silence
  // leaves it unchanged. Only the return checksum is zeroed.
  EXPECT_EQ(Direct().LblChecksum->text(), "132, 10");
  EXPECT_EQ(Direct().LblReturnChecksum->text(), "0, 0");
  EXPECT_TRUE(dialogs.messages.isEmpty());

  QStringList longest;
  // 511 single bytes plus the two CRC bytes make the 513 asserted below. The checksum label must
  // show the last two of them in hex.
  for (int i = 0; i < 511; ++i) longest << QStringLiteral("7");
  sim.QueueFault({InstrumentSim::FaultKind::Silence});
  Send(longest.join(','), true);
  const QByteArray sent = sim.Requests().back();
  ASSERT_EQ(sent.size(), 513);
  EXPECT_EQ(Direct().LblChecksum->text(),
            QStringLiteral("%1, %2").arg(static_cast<uint8_t>(sent[511]), 2, 16, QChar('0'))
                .arg(static_cast<uint8_t>(sent[512]), 2, 16, QChar('0')).toUpper());
  EXPECT_NE(Direct().LblChecksum->text(), "00, 00");
  EXPECT_EQ(Direct().TxtReceived->text(), "(NO REPLY)");
}

TEST_F(FrmDirectTest, SimulationSendsNothingAndShowsZeroChecksums) {
  gDatabase().SetSimulationMode(true);
  struct Case {
    const char* typed;
    bool hex;
    const char* checksum;
  };
  // Even empty or invalid input gives the SIM MODE reply. The zero checksums follow the chosen
  // base: 00 in hex and 0 in decimal.
  const Case cases[] = {{"", true, "00, 00"}, {"1,3,0,0,0,1", false, "0, 0"}, {"ZZ", true, "00, 00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Send(QString::fromLatin1(c.typed), c.hex);
    EXPECT_EQ(Direct().TxtReceived->text(), "(SIM MODE)");
    EXPECT_EQ(Direct().LblChecksum->text(), c.checksum);
    EXPECT_EQ(Direct().LblReturnChecksum->text(), c.checksum);
  }
  EXPECT_EQ(sim.RequestCount(), 0);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(FrmDirectTest, ByteOrderChoiceChangesNothingSent) {
  ASSERT_TRUE(gCommsManager().OpenPort(1));
  // The little-endian choice changes nothing on the line. The reply reads zeros because this test
  // set no register.
  Direct().BtnLITTLEend->setChecked(true);
  Send(QStringLiteral("01,03,00,00,00,01"), true);
  ASSERT_EQ(sim.RequestCount(), 1);
  EXPECT_EQ(sim.Requests()[0], InstrumentSim::WithCrc(QByteArray::fromHex("010300000001")));
  EXPECT_EQ(Direct().TxtReceived->text(), "01, 03, 04, 00, 00, 00, 00");
}

TEST_F(FrmDirectTest, TypedLettersBecomeUpperCaseAndReplyBoxIsReadOnly) {
  FrmDirect& w = Direct();
  w.show();
  QTest::keyClicks(w.TxtTransmit, "0a,ff");
  EXPECT_EQ(w.TxtTransmit->text(), "0A,FF");
  // Typing into the reply box leaves it unchanged.
  QTest::keyClicks(w.TxtReceived, "12");
  EXPECT_EQ(w.TxtReceived->text(), "");
}

TEST_F(FrmDirectTest, PortOpenedHereIsClosedByOk) {
  // The chooser will pick COM3 and confirm.
  ChooserAnswers(3, true);
  FrmDirect& w = Direct();
  w.show();
  w.btnOpenClosePort->click();
  ASSERT_EQ(link.opens.size(), 1u);
  EXPECT_EQ(link.opens[0].portName, "COM3");
  EXPECT_TRUE(gPortOpen);
  EXPECT_EQ(w.btnOpenClosePort->text(), "Close Port");
  EXPECT_TRUE(w.btnOpenClosePort->isEnabled());
  EXPECT_EQ(Indicator(), QColor(0, 255, 0));
  // OK closes the port this window opened and hides the window. Shown again, the window offers to
  // open a port.
  w.BtnOK->click();
  EXPECT_FALSE(gPortOpen);
  EXPECT_FALSE(w.isVisible());
  w.show();
  EXPECT_EQ(w.btnOpenClosePort->text(), "Open Port Manually");
}

TEST_F(FrmDirectTest, CloseButtonClosesThePortOpenedHere) {
  ChooserAnswers(2, true);
  Direct().btnOpenClosePort->click();
  ASSERT_TRUE(gPortOpen);
  // The second click closes the port without running the chooser again, so chooserRuns stays 1 and
  // closeCalls is 1.
  Direct().btnOpenClosePort->click();
  EXPECT_FALSE(gPortOpen);
  EXPECT_EQ(link.closeCalls, 1);
  EXPECT_EQ(Direct().btnOpenClosePort->text(), "Open Port Manually");
  EXPECT_EQ(chooserRuns, 1);
}

TEST_F(FrmDirectTest, CancelOpensNothingAndLeavesChosenPortZero) {
  ChooserAnswers(5, false);
  Direct().btnOpenClosePort->click();
  EXPECT_FALSE(gPortOpen);
  // Reopened and confirmed without clicking an option: still no port.
  ChooserAnswers(0, true);
  Direct().btnOpenClosePort->click();
  EXPECT_FALSE(gPortOpen);
  EXPECT_TRUE(link.opens.empty());
  EXPECT_TRUE(dialogs.messages.isEmpty());
  // The earlier selection still shows.
  EXPECT_TRUE(Window<dlgChoosePort>().btnCOM[4]->isChecked());
  // The chosen port comes from clicking an option, not from which option is checked. Cancel left
  // it at 0, and OK without a click keeps it there.
  EXPECT_EQ(Window<dlgChoosePort>().GetChosenPort(), 0);
}

TEST_F(FrmDirectTest, ChooserStartsOnCom1AndTitleBarCloseCancels) {
  dlgChoosePort& d = Window<dlgChoosePort>();
  EXPECT_EQ(d.windowTitle(), "Choose Port");
  // The chooser starts on COM1. Clicking the eighth option gives 8, and the title-bar close then
  // hides the chooser without deleting it and resets the choice to 0.
  EXPECT_TRUE(d.btnCOM[0]->isChecked());
  EXPECT_EQ(d.GetChosenPort(), 1);
  d.show();
  d.btnCOM[7]->click();
  EXPECT_EQ(d.GetChosenPort(), 8);
  d.close();
  EXPECT_FALSE(d.isVisible());
  ASSERT_NE(ExistingWindow<dlgChoosePort>(), nullptr);
  EXPECT_EQ(d.GetChosenPort(), 0);
}

TEST_F(FrmDirectTest, PortThatFailsToOpenIsReported) {
  // The link refuses every open.
  link.openResult = false;
  ChooserAnswers(1, true);
  Direct().btnOpenClosePort->click();
  EXPECT_FALSE(gPortOpen);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "Unable to open requested port.");
  EXPECT_EQ(dialogs.LastMessage().title, "Comms Error");
  EXPECT_EQ(Msg::Icon(dialogs.LastMessage().style), Msg::Exclamation);
  EXPECT_EQ(Direct().btnOpenClosePort->text(), "Open Port Manually");
}

TEST_F(FrmDirectTest, PortOpenedElsewhereIsNeverClosedHere) {
  ASSERT_TRUE(gCommsManager().OpenPort(1));
  FrmDirect& w = Direct();
  w.show();
  // A port opened elsewhere shows as open, but the button is disabled, and OK leaves the port open
  // with closeCalls still at 0.
  EXPECT_EQ(w.btnOpenClosePort->text(), "Close Port");
  EXPECT_FALSE(w.btnOpenClosePort->isEnabled());
  w.BtnOK->click();
  EXPECT_TRUE(gPortOpen);
  EXPECT_EQ(link.closeCalls, 0);
}

TEST_F(FrmDirectTest, PortReopenedByConnectionWindowIsNotClosedByOk) {
  ChooserAnswers(1, true);
  FrmDirect& w = Direct();
  w.show();
  w.btnOpenClosePort->click();
  ASSERT_TRUE(w.PortOpenedHere());
  // The connection window closes the port and opens it again for itself.
  gCommsManager().ClosePort();
  ASSERT_TRUE(gCommsManager().OpenPort(2));
  // Refreshing the controls notices that the port no longer belongs to this window, so the button
  // disables. The one close counted is the manager's own, and OK adds none.
  w.UpdateOpenClosePortControls();
  EXPECT_FALSE(w.btnOpenClosePort->isEnabled());
  w.BtnOK->click();
  EXPECT_TRUE(gPortOpen);
  EXPECT_EQ(link.closeCalls, 1);
}

TEST_F(FrmDirectTest, TitleBarCloseActsLikeOk) {
  ChooserAnswers(1, true);
  Direct().show();
  Direct().btnOpenClosePort->click();
  ASSERT_TRUE(gPortOpen);
  Direct().close();
  // Deferred deletions are flushed before the checks, so a window scheduled for deletion on close
  // is gone by then.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(gPortOpen);
  // A fresh window next time, offering to open a port again.
  FrmDirect& fresh = Direct();
  fresh.show();
  EXPECT_EQ(fresh.btnOpenClosePort->text(), "Open Port Manually");
  EXPECT_TRUE(fresh.btnOpenClosePort->isEnabled());
}

TEST_F(FrmDirectTest, OldShowChecksumWritesCharacterCodes) {
  FrmDirect& w = Direct();
  // Index 0 writes the sent label and index 1 the return label. Each character's code is shown in
  // the current base, with hex unpadded, as in A and B4.
  w.oldShowChecksum(0, QStringLiteral("\x0A\xB4"));
  EXPECT_EQ(w.LblChecksum->text(), "A, B4");
  w.BtnDecimal->setChecked(true);
  w.oldShowChecksum(1, QStringLiteral("\x0A\xB4"));
  EXPECT_EQ(w.LblReturnChecksum->text(), "10, 180");
  // This three-character string leaves the label as it was.
  w.oldShowChecksum(1, QStringLiteral("abc"));
  EXPECT_EQ(w.LblReturnChecksum->text(), "10, 180");
}
