/*
 * Drives the simulated-instrument chooser window through its controls, then checks the chooser's
 * own state and the unit that a simulated connection identifies. The fixture builds on the
 * connection fixture and switches both the database and the global flag into simulation mode
 * before each test, so connecting touches no port. Tests that connect go through ChooseAndConnect,
 * which shows the chooser, clicks a model, can turn off Latest and type a minor version, presses
 * OK, and connects on address 1. One parameterized test runs each model in a table against its
 * expected type, version, serial and version text.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>

#include "connection/FrmNormalOrFork.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "support/QtPrinters.h"
#include "tests/connection/ConnectionFixture.h"

namespace {

class SimulatedChooserTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    // Both flags are set because the database's simulation mode and the global flag are separate
    // values, and the tests read their results from the database's simulation base values.
    gDatabase().SetSimulationMode(true);
    gSimulationMode = true;
  }
  static FrmNormalOrFork& Chooser() { return Window<FrmNormalOrFork>(); }
  // Reads the simulation base value the database holds for register reg. The Tube test shows that
  // the chooser writes these values even before any connection.
  static QVariant Sim(int16_t reg) { return gDatabase().Location(reg)->SimBaseValue; }

  // The chooser shown, a model chosen, the version set and OK pressed; then a
  // connection in simulation mode.
  void ChooseAndConnect(QRadioButton* model, const QString& minor = {}, bool latest = true) {
    Chooser().show();
    model->click();
    // Latest starts checked, so one click clears it and enables the minor-version box. Passing
    // latest=false therefore turns off the forced latest version.
    if (!latest) {
      Chooser().btnLatest->click();
      Chooser().txtMinorVersion->setText(minor);
    }
    Chooser().BtnOK->click();
    Connect("1", "1");
  }
};

TEST_F(SimulatedChooserTest, ShownWithNoModelAndLatestForced) {
  FrmNormalOrFork& w = Chooser();
  EXPECT_EQ(w.windowTitle(), "Simulated Instrument Type");
  w.show();
  w.btnFQ11LongTine->click();
  EXPECT_TRUE(w.btnLatest->isEnabled());
  ASSERT_NE(w.barUnitType->Control(), nullptr);
  const BarLook chosen(*w.barUnitType);
  EXPECT_EQ(chosen.back, QColor(192, 192, 0));
  EXPECT_EQ(chosen.fore, QColor(0, 0, 0));
  EXPECT_EQ(chosen.caption, "FQ11 Fork Densitometer");
  w.hide();

  // When shown a second time, the window drops the earlier choice, and Latest is forced again even
  // though it was enabled a moment before.
  w.show();
  for (QRadioButton* b : {w.btnTube, w.btnFQ11LongTine, w.btnTR21Standard, w.btnVS31Lenvara, w.btnVS31Dynamic,
                          w.btnVS31Quellmont, w.btnTR21MQCorrected, w.btnTR21MHQCorrected})
    EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
  EXPECT_FALSE(w.btnTR21MQCorrected->isVisible());
  EXPECT_FALSE(w.btnTR21MHQCorrected->isVisible());
  EXPECT_TRUE(w.btnLatest->isChecked());
  EXPECT_FALSE(w.btnLatest->isEnabled());
  EXPECT_FALSE(w.txtMinorVersion->isEnabled());
  const BarLook blended(*w.barUnitType);
  EXPECT_EQ(blended.caption, "");
  EXPECT_EQ(blended.back, w.palette().color(QPalette::Window));
  EXPECT_EQ(blended.fore, w.palette().color(QPalette::Window));
}

TEST_F(SimulatedChooserTest, OkWithoutAChoiceKeepsTheWindow) {
  Chooser().show();
  Chooser().BtnOK->click();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "You must choose a device type to simulate first.");
  EXPECT_EQ(dialogs.LastMessage().title, "General Error");
  EXPECT_EQ(dialogs.LastMessage().style, Msg::OKOnly);
  EXPECT_TRUE(Chooser().isVisible());
}

TEST_F(SimulatedChooserTest, MinorVersionTakesTwoDigits) {
  Chooser().show();
  Chooser().btnTR21Standard->click();
  Chooser().btnLatest->click();
  ASSERT_TRUE(Chooser().txtMinorVersion->isEnabled());
  // The box keeps only digits, and at most two. From x0a98, the x and the a are dropped, 0 and 9
  // are taken, and 8 is refused as a third digit, which leaves 09.
  QTest::keyClicks(Chooser().txtMinorVersion, "x0a98");
  EXPECT_EQ(Chooser().txtMinorVersion->text(), "09");
}

struct ChoiceCase {
  const char* name;
  // This is a pointer to member, so each static case can name a button of the one chooser instance
  // that exists only once the test runs. The test applies it with .* on Chooser().
  QRadioButton* FrmNormalOrFork::*button;
  const char* minor;
  bool latest;
  int32_t unitType;
  int16_t version;
  int32_t serial;
  const char* versionText;
};

class SimulatedChoiceTest : public SimulatedChooserTest, public ::testing::WithParamInterface<ChoiceCase> {};

// With Latest on, or off with an empty minor as in QuellmontEmptyMinor, the version is 999 and the
// text is SIMV9.99. Otherwise the minor follows a leading 1: 09 gives 109 and SIMV1.09, and the
// single digit 7 gives 17 and SIMV1.7.
const ChoiceCase kChoices[] = {
    {"Tube", &FrmNormalOrFork::btnTube, "", true, -1, 999, 359999, "SIMV9.99"},
    {"FQ11", &FrmNormalOrFork::btnFQ11LongTine, "", true, 6, 999, 259999, "SIMV9.99"},
    {"TR21StandardOn109", &FrmNormalOrFork::btnTR21Standard, "09", false, 0, 109, 289999, "SIMV1.09"},
    {"TR21MQ", &FrmNormalOrFork::btnTR21MQCorrected, "", true, 1, 999, 289999, "SIMV9.99"},
    {"TR21MHQ", &FrmNormalOrFork::btnTR21MHQCorrected, "", true, 2, 999, 289999, "SIMV9.99"},
    {"Dynamic", &FrmNormalOrFork::btnVS31Dynamic, "12", false, 3, 112, 299999, "SIMV1.12"},
    {"LenvaraSingleDigit", &FrmNormalOrFork::btnVS31Lenvara, "7", false, 4, 17, 299999, "SIMV1.7"},
    {"QuellmontEmptyMinor", &FrmNormalOrFork::btnVS31Quellmont, "", false, 5, 999, 299999, "SIMV9.99"},
};

// Names each instantiation after its case, so a failure reports a name such as
// EveryModel/SimulatedChoiceTest.ConnectionInSimulationIdentifiesTheChosenUnit/TR21MQ.
INSTANTIATE_TEST_SUITE_P(EveryModel, SimulatedChoiceTest, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(SimulatedChoiceTest, ConnectionInSimulationIdentifiesTheChosenUnit) {
  const ChoiceCase& c = GetParam();
  ChooseAndConnect(Chooser().*c.button, c.minor, c.latest);
  // The simulation base value of register 267 carries the version text the chooser settled on.
  EXPECT_EQ(Sim(267).toString(), c.versionText);
  EXPECT_FALSE(Chooser().isVisible());
  // The simulated-board notice must be the first message. Others may follow it, hence at least
  // one.
  ASSERT_GE(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.messages.first().title, "Simulated Board");
  EXPECT_TRUE(dialogs.messages.first().text.startsWith("Note: Simulated board response simulates ONLY"));

  EXPECT_EQ(Responders(), QStringList{"1"});
  EXPECT_EQ(gConnectedUnit().UnitType(), c.unitType);
  EXPECT_EQ(gConnectedUnit().SoftwareVersion(), c.version);
  EXPECT_EQ(gConnectedUnit().SerialNumber(), c.serial);
  EXPECT_TRUE(gConnectedUnit().Identified());
  EXPECT_EQ(link.opens.size(), 0u) << "simulation touches no port";
}

TEST_F(SimulatedChooserTest, TubeForcesTheLatestVersion) {
  Chooser().show();
  Chooser().btnTR21Standard->click();
  Chooser().btnLatest->click();
  EXPECT_FALSE(Chooser().btnLatest->isChecked());
  Chooser().btnTube->click();
  EXPECT_TRUE(Chooser().btnLatest->isChecked());
  EXPECT_FALSE(Chooser().btnLatest->isEnabled());
  EXPECT_FALSE(Chooser().txtMinorVersion->isEnabled());
  // Clicking Tube alone already writes simulation base values, before OK or any connection.
  // Register 203 holds the same serial that the Tube case expects after connecting.
  EXPECT_EQ(Sim(61).toInt(), 0);
  EXPECT_EQ(Sim(203).toInt(), 359999);
}

}  // namespace
