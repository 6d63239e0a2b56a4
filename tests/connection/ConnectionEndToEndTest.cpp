// End to end: the connection window's own serial-port control on COM1, mapped
// to a pseudo-terminal whose far end the simulated instrument serves. The
// sweep's pauses and the replies' time-outs are spent on a fake clock.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/FrmVNLmain.h"
#include "base/Globals.h"
#include "connection/FrmAutoDetecting.h"
#include "connection/FrmComms.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "support/FakeClock.h"
#include "support/InstrumentSim.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"
#include "support/ShippedDatabase.h"
#include "support/TestEnvironment.h"
#include "tests/connection/ConnectionFixture.h"
#include "windows/Windows.h"

namespace {

using Identity = InstrumentSim::Identity;

// Runs the connection through the connection window's own serial-port control rather than an
// in-process link, so opening COM1 reaches whatever path the VARNEL_COM1 environment variable
// names; Start points it at the simulated instrument's port.
class ConnectionEndToEndTest : public IsolatedTest, protected ConnectionWindowSteps {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    ASSERT_TRUE(LoadShippedDatabase(ProgramDir()));
    gCommsManager().Init();
    InstallConnectionWindowControl();
    // Pauses and time-outs still run on the fake clock; the cap bounds how long any one of them
    // may wait in real time.
    clock.SetRealWaitCap(300);
  }
  // The port is closed while this fixture's control still provides it, and only then is the
  // provider withdrawn, so no later test reaches it; the variable, the simulator and the database
  // go after.
  void TearDown() override {
    gCommsManager().ClosePort();
    gCommsManager().SetControlProvider(nullptr);
    qunsetenv("VARNEL_COM1");
    sim.Stop();
    gDatabase().Init();
    IsolatedTest::TearDown();
  }

  // Call after every AddSlave and before Connect: the simulator must be running before it has a
  // port path to hand to the variable.
  void Start() {
    ASSERT_TRUE(sim.Start());
    qputenv("VARNEL_COM1", sim.PortPath().toLocal8Bit());
  }

  ScriptedDialogs dialogs;
  FakeClock clock;
  InstrumentSim sim;
};

// Slave 2 answers in the default format and slave 3 in 16-bit little-endian words; the first
// responder found is the one identified and addressed.
TEST_F(ConnectionEndToEndTest, TwoRespondersAreListedAndTheFirstIsIdentified) {
  sim.AddSlave(2);
  sim.SetIdentity(2, {6, "V1.12", 250002, false});
  sim.AddSlave(3, false, true);
  sim.SetIdentity(3, {4, "V1.05", 250003, false});
  Start();
  Connect("2", "3");
  EXPECT_EQ(Responders(), (QStringList{"2", "3"}));
  // The total label counts the responders listed.
  EXPECT_EQ(Comms().LblTotal->text(), "2");
  EXPECT_EQ(gCommsManager().GetDeviceSlaveAddress(), 2);
  EXPECT_EQ(gConnectedUnit().UnitType(), 6);
  EXPECT_EQ(gConnectedUnit().SoftwareVersion(), 112);
  EXPECT_EQ(gConnectedUnit().SerialNumber(), 250002);
  EXPECT_EQ(Window<FrmVNLmain>().ComPortCaption(), "(COM1)");
  EXPECT_EQ(Window<FrmVNLmain>().windowTitle(), "Varnel V6.2 FQ11 Fork Densitometer ");
  EXPECT_TRUE(gPortOpen);

  // The other one, in its own format.
  Comms().CmbResponses->setCurrentIndex(1);
  // Qt emits activated only for user picks, not for setCurrentIndex, so it is raised by hand to
  // drive re-identification.
  Comms().CmbResponses->activated(1);
  EXPECT_EQ(gConnectedUnit().UnitType(), 4);
  EXPECT_EQ(gConnectedUnit().SoftwareVersion(), 105);
  EXPECT_EQ(gConnectedUnit().SerialNumber(), 250003);
  // Slave 3 was added with registers32 false and littleEndian true, so order 1 and size 0.
  EXPECT_EQ(gCommsManager().GetDeviceByteOrder(), 1);
  EXPECT_EQ(gCommsManager().GetDeviceRegSize(), 0);
  // Switching format between the two slaves must cost no failed reads.
  EXPECT_EQ(gModbusErrorCount, 0);
}

// One row of the per-type test: the identity the simulator reports, the wire format it answers in,
// and the unit type, version, HART flag and side-bar colours expected after connecting.
struct EndToEndUnit {
  const char* name;
  Identity identity;
  bool registers32;
  bool littleEndian;
  int32_t unitType;
  int16_t version;
  bool hart;
  QColor bar;
  QColor caption;
};

// Each row of kEndToEndUnits runs as its own instance of the test, named by the row's name field.
class ConnectionEndToEndUnitTest : public ConnectionEndToEndTest, public ::testing::WithParamInterface<EndToEndUnit> {};

// Every unit type once, the four device formats spread over them.
const EndToEndUnit kEndToEndUnits[] = {
    {"LegacyWithHart", {-1, "V2.15", 359999, true}, false, false, -1, 215, true, QColor(255, 255, 0), QColor(0, 0, 0)},
    {"TR21Standard", {0, "V1.08", 289999, true}, true, false, 0, 108, false, QColor(0, 0, 111), QColor(255, 255, 255)},
    {"TR21MQ", {1, "V1.09", 289998, false}, false, true, 1, 109, false, QColor(0, 0, 159), QColor(255, 255, 255)},
    {"TR21MHQ", {2, "V1.10", 289997, false}, true, true, 2, 110, false, QColor(0, 0, 207), QColor(255, 255, 255)},
    {"VS31Dynamic", {3, "V1.11", 299999, false}, false, false, 3, 111, false, QColor(0, 159, 0), QColor(255, 255, 255)},
    {"VS31Lenvara", {4, "V1.12", 299998, false}, true, false, 4, 112, false, QColor(0, 0, 255), QColor(255, 255, 255)},
    {"VS31Quellmont", {5, "V1.13", 299997, false}, false, true, 5, 113, false, QColor(0, 255, 0), QColor(0, 0, 0)},
    {"FQ11", {6, "V3.01", 259999, true}, true, true, 6, 301, false, QColor(192, 192, 0), QColor(0, 0, 0)},
};

INSTANTIATE_TEST_SUITE_P(EveryUnitType, ConnectionEndToEndUnitTest, ::testing::ValuesIn(kEndToEndUnits),
                         [](const auto& info) { return std::string(info.param.name); });

// A single slave at 7 and a range of just 7, so the one responder is the unit under test.
TEST_P(ConnectionEndToEndUnitTest, Identified) {
  const EndToEndUnit& c = GetParam();
  sim.AddSlave(7, c.registers32, c.littleEndian);
  sim.SetIdentity(7, c.identity);
  Start();
  Connect("7", "7");
  EXPECT_EQ(Responders(), QStringList{"7"});
  EXPECT_EQ(gCommsManager().GetDeviceByteOrder(), c.littleEndian ? 1 : 0);
  EXPECT_EQ(gCommsManager().GetDeviceRegSize(), c.registers32 ? 1 : 0);
  EXPECT_EQ(gConnectedUnit().UnitType(), c.unitType);
  EXPECT_EQ(gConnectedUnit().SoftwareVersion(), c.version);
  EXPECT_EQ(gConnectedUnit().SerialNumber(), c.identity.serialNumber);
  // Only the LegacyWithHart row expects true; every other row reports no board whatever its
  // identity says.
  EXPECT_EQ(IsHARTBoardFitted(7), c.hart);
  const BarLook bar(*Window<FrmVNLmain>().SideBar());
  EXPECT_EQ(bar.back, c.bar);
  EXPECT_EQ(bar.fore, c.caption);
  EXPECT_TRUE(gConnectedUnit().Identified());
}

// The only slave is at 9, outside the range 4 to 4, so nothing answers: the port is left closed
// and the caption shows no connection.
TEST_F(ConnectionEndToEndTest, SilentRangeListsNoResponder) {
  sim.AddSlave(9);
  Start();
  Connect("4", "4");
  EXPECT_EQ(Responders(), QStringList{"None"});
  EXPECT_FALSE(gPortOpen);
  ASSERT_FALSE(dialogs.messages.isEmpty());
  EXPECT_TRUE(dialogs.LastMessage().text.endsWith("NO DEVICES RESPONDING!"));
  EXPECT_EQ(Window<FrmVNLmain>().ComPortCaption(), "(No connection)");
}

// Ten slaves answer; the sweep is cancelled from its own progress window once that window shows
// slave 2.
TEST_F(ConnectionEndToEndTest, CancelStopsTheSweep) {
  for (uint8_t a = 1; a <= 10; ++a) sim.AddSlave(a);
  Start();
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [] {
    FrmAutoDetecting* progress = ExistingWindow<FrmAutoDetecting>();
    if (progress && progress->isVisible() && progress->LblSlave->text() == "2") progress->BtnCancel->click();
  });
  // A zero-interval timer fires whenever the event loop runs during the sweep, which is how the
  // cancel click lands mid-Connect.
  watcher.start(0);
  Connect("1", "10");
  watcher.stop();
  // Slave 2 had already been reached when the cancel came, so it is still listed.
  EXPECT_EQ(Responders(), (QStringList{"1", "2"}));
  QList<int> slaves;
  for (const QByteArray& r : sim.Requests())
    if (!slaves.contains(static_cast<uint8_t>(r[0]))) slaves << static_cast<uint8_t>(r[0]);
  // Requests went to slaves 1 and 2 only: no address past the cancel was polled.
  EXPECT_EQ(slaves, (QList<int>{1, 2}));
  // The first responder listed becomes the device address.
  EXPECT_EQ(gCommsManager().GetDeviceSlaveAddress(), 1);
}

}  // namespace
