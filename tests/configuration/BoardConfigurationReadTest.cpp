// The board configuration read against the simulated instrument, opened from
// the main window as the user opens it.
#include "configuration/BoardConfigurationRead.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <bit>

#include "configuration/FrmAPIref.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/FrmMatRef.h"
#include "configuration/FrmSpecFN.h"
#include "configuration/ProductReferral.h"
#include "platform/ClickableLabel.h"
#include "platform/Profile.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/HyperlinkLabel.h"
#include "platform/forms/OptionGroup.h"
#include "tests/app/GuardFixture.h"
#include "windows/FrmCfgProgress.h"
#include "windows/Windows.h"

using namespace ProductReferral;

namespace {

class BoardConfigurationReadTest : public GuardTest {
 protected:
  void SetUp() override {
    GuardTest::SetUp();
    ToolWindowCommands::SetOperations({ReadBoardConfiguration, {}, {}});
  }
  void SetFloat(int reg, float value) { sim.SetRegister(1, reg, std::bit_cast<int32_t>(value)); }
  void Set(int reg, int32_t value) { sim.SetRegister(1, reg, value); }

  // A unit connected with a configuration in every register the read shows.
  void Connect(InstrumentSim::Identity identity) {
    ConnectUnit(identity);
    Set(10, 1);
    Set(11, 2);
    Set(12, 0);
    const float ranges[] = {600.5f, 1000, 10, 90, 700, 1100};
    for (int i = 0; i < 6; ++i) SetFloat(140 + i, ranges[i]);
    Set(13, 0);
    Set(28, 1);
    Set(29, 0x1F);
    Set(184, 2);
    SetFloat(186, 900.5f);
    SetFloat(185, 1100.25f);
    Set(6, 6);
    for (int i = 0; i < 4; ++i) SetFloat(175 + i, 1.5f + i);
    SetFloat(179, 1000);
    SetFloat(180, 800);
    SetFloat(182, kJetFuelFactors.k0);
    SetFloat(183, kJetFuelFactors.k1);
    Set(0, 2);
    SetFloat(1, 15);
    SetFloat(2, 1.013f);
    SetFloat(53, 20);
    SetFloat(146, 1.5f);
    Set(26, 6);
    Set(9, 3);
    Set(49, 3);
    sim.ClearRequests();
  }
  // The board configuration opened from the main window.
  void Open() {
    Window<FrmBoardCfg>().hide();
    gAbortRequested = false;
    dialogs.messages.clear();
    picBoardConfiguration_Click();
  }
  // Read again in place, with the window already open.
  void ReadAgain() {
    sim.ClearRequests();
    dialogs.messages.clear();
    gAbortRequested = false;
    ReadBoardConfiguration();
  }
  static FrmBoardCfg& Cfg() { return Window<FrmBoardCfg>(); }
  static FrmAlarms& Alarms() { return Window<FrmAlarms>(); }
  static FrmAPIref& Api() { return Window<FrmAPIref>(); }
};

}  // namespace

TEST_F(BoardConfigurationReadTest, LegacyUnitIsReadWithReadsOnlyIntoEveryWindow) {
  Connect({.unitType = kUnitLegacy});
  // Companion windows open while their controls change: their handlers write nothing.
  Api().show();
  Alarms().show();
  Open();
  EXPECT_TRUE(WrittenRegisters().empty());
  EXPECT_EQ(gProgressCount, 39);
  EXPECT_EQ(gProgressTotal, 39);
  FrmBoardCfg& cfg = Cfg();
  EXPECT_TRUE(cfg.isVisible());
  EXPECT_TRUE(cfg.isEnabled());
  EXPECT_FALSE(Window<FrmCfgProgress>().isVisible());
  EXPECT_TRUE(gBoardCfgLiveActive);
  EXPECT_TRUE(dialogs.messages.isEmpty());

  EXPECT_EQ(cfg.LblSerial->text(), "123456");
  EXPECT_EQ(Window<FrmMatRef>().LblSerial->text(), "123456");
  EXPECT_EQ(Window<FrmMatRef>().LblSlave->text(), "1");
  EXPECT_EQ(cfg.LblOutVar[0]->Caption(), "base density");
  EXPECT_EQ(cfg.LblOutVar[1]->Caption(), "temperature");
  EXPECT_EQ(cfg.LblOutVar[2]->Caption(), "line density");
  EXPECT_EQ((std::array<int16_t, 3>{gOutputVariableCode[0], gOutputVariableCode[1], gOutputVariableCode[2]}),
            (std::array<int16_t, 3>{1, 2, 0}));
  EXPECT_EQ(cfg.Txt4Val[0]->text(), "600.5");
  EXPECT_EQ(cfg.Txt20Val[2]->text(), "1100");
  EXPECT_TRUE(cfg.BtnAlarms->isChecked());
  EXPECT_TRUE(cfg.BtnCfgAlarms->isEnabled());
  EXPECT_EQ(cfg.LblFNtype->text(), "quadratic equation");
  EXPECT_EQ(cfg.TxtPressure->text(), "1.5");
  EXPECT_EQ(cfg.LblPressUnits->Caption(), "PSI");
  EXPECT_EQ(cfg.LblAvg->Caption(), "5 s");
  EXPECT_TRUE(cfg.BtnAPI->isChecked());  // register 49 = 3: bit value 1 set

  FrmAlarms& alarms = Alarms();
  EXPECT_EQ(gAlarmCoverage, 0x1F);
  EXPECT_TRUE(gAlarmCoverageRead);
  EXPECT_TRUE(alarms.BtnGeneral->isChecked());
  EXPECT_EQ(alarms.LblState->text(), "low");
  EXPECT_EQ(alarms.LblOutVar[3]->text(), "temperature");
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(alarms.BtnOutput[static_cast<size_t>(k)]->isChecked()) << k;
  EXPECT_TRUE(alarms.BtnSpecial->isChecked());
  EXPECT_TRUE(alarms.Txt4Val[3]->isEnabled());
  EXPECT_EQ(alarms.Txt4Val[3]->text(), "900.5");
  EXPECT_EQ(alarms.Txt20Val[3]->text(), "1100.25");
  EXPECT_EQ(gOutputVariableCode[3], 2);
  EXPECT_EQ(gSpecialFunctionType, 6);
  FrmSpecFN& specFN = Window<FrmSpecFN>();
  EXPECT_EQ(specFN.LblFNtype->text(), "quadratic equation");
  EXPECT_EQ(specFN.TxtFNparam[0]->text(), "1.5");
  EXPECT_EQ(specFN.TxtFNparam[3]->text(), "4.5");
  EXPECT_EQ(specFN.TxtDensWater->text(), "4.5");
  EXPECT_EQ(specFN.TxtDensB->text(), "800");

  FrmAPIref& api = Api();
  EXPECT_EQ(api.CmbProduct->ListIndex(), kJetFuels);
  EXPECT_FALSE(api.TxtK0->isEnabled());
  EXPECT_TRUE(api.BtnMetric->isChecked());
  EXPECT_FALSE(api.txtUserTemp->isEnabled());
  EXPECT_EQ(api.txtRefTemp2->text(), "20");
}

TEST_F(BoardConfigurationReadTest, SpecialFunctionNumbersShowTheDecimalSymbolOfTheSettings) {
  Connect({.unitType = kUnitLegacy});
  SetFloat(178, 998.2f);
  for (const char* symbol : {",", "."}) {
    Profile::WriteWinIni("intl", "sDecimal", symbol);
    Window<FrmSpecFN>().TxtDensWater->clear();
    ReadAgain();
    const QString whole = QStringLiteral("998") + QLatin1String(symbol);
    FrmSpecFN& specFN = Window<FrmSpecFN>();
    EXPECT_TRUE(specFN.TxtFNparam[3]->text().startsWith(whole)) << specFN.TxtFNparam[3]->text().toStdString();
    EXPECT_EQ(specFN.TxtDensWater->text(), whole + QStringLiteral("2"));
  }
  Profile::WriteWinIni("intl", "sDecimal", ".");
}

TEST_F(BoardConfigurationReadTest, VeltrixUnitWithOneOutputMakes31Steps) {
  Connect({.unitType = kUnitTR21Standard});
  Cfg().Txt4Val[1]->setText(QStringLiteral("untouched"));
  Open();
  EXPECT_TRUE(WrittenRegisters().empty());
  EXPECT_EQ(gProgressCount, 31);
  EXPECT_EQ(ReadsOf(11), 0);
  EXPECT_EQ(Cfg().Txt4Val[0]->text(), "600.5");
  EXPECT_EQ(Cfg().Txt4Val[1]->text(), "untouched");
  EXPECT_EQ(Api().CmbProduct->ListIndex(), kJetFuels);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(BoardConfigurationReadTest, PulseOutputAndCoverage) {
  Connect({.unitType = kUnitLegacy});
  Open();
  struct Case {
    int32_t pulse, coverage;
    bool alarms, frequency, button, user;
  };
  const Case cases[] = {{0, 0x1F, true, false, true, true},
                        {1, 0x1F, false, true, false, false},
                        {2, 0x1F, false, false, false, false},
                        {0, 0, true, false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pulse * 100 + c.coverage);
    Set(13, c.pulse);
    Set(29, c.coverage);
    ReadAgain();
    EXPECT_EQ(Cfg().BtnAlarms->isChecked(), c.alarms);
    EXPECT_EQ(Cfg().BtnFrequency->isChecked(), c.frequency);
    EXPECT_EQ(Cfg().BtnCfgAlarms->isEnabled(), c.button);
    EXPECT_EQ(Alarms().Txt4Val[3]->isEnabled(), c.user);
    EXPECT_EQ(Alarms().BtnSpecial->isChecked(), c.coverage != 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Alarms().BtnOutput[static_cast<size_t>(k)]->isChecked(), c.coverage != 0);
    EXPECT_EQ(Alarms().BtnGeneral->isChecked(), c.coverage != 0);
    EXPECT_TRUE(WrittenRegisters().empty());
  }
}

TEST_F(BoardConfigurationReadTest, ProductAndReferenceConditions) {
  Connect({.unitType = kUnitLegacy});
  Open();
  struct Case {
    const char* what;
    int32_t product;
    float k0, t, p;
    int position;
    int reference;
    bool userTemperature;
  };
  const Case cases[] = {
      {"jet fuel factors", 2, kJetFuelFactors.k0, 60, 14.5f, kJetFuels, FrmAPIref::kImperial, false},
      {"other factors", 2, 500, 15, 1.015f, kUserFactors, OptionGroup::kNone, false},
      {"crude", 0, 500, 35, 1.013f, kCrude, FrmAPIref::kUserTemperature, true},
      {"six leaves the list", 6, 500, 15, 1.013f, kCrude, FrmAPIref::kMetric, false},
      {"minus one leaves the list", -1, 500, 15, 1.013f, kCrude, FrmAPIref::kMetric, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set(0, c.product);
    SetFloat(182, c.k0);
    SetFloat(1, c.t);
    SetFloat(2, c.p);
    ReadAgain();
    EXPECT_EQ(Api().CmbProduct->ListIndex(), c.position);
    EXPECT_EQ(Api().Reference->Selected(), c.reference);
    EXPECT_EQ(Api().txtUserTemp->isEnabled(), c.userTemperature);
    if (c.userTemperature) {
      EXPECT_EQ(Api().txtUserTemp->text(), "35");
    }
    EXPECT_TRUE(WrittenRegisters().empty());
  }
  Set(49, 0);
  ReadAgain();
  EXPECT_TRUE(Cfg().BtnMatrix->isChecked());
  EXPECT_FALSE(Cfg().BtnAPI->isChecked());
}

TEST_F(BoardConfigurationReadTest, AStopAfterTheFirstVariableLeavesTheRestAsItWas) {
  Connect({.unitType = kUnitLegacy});
  Open();
  Set(203, 654321);
  Set(10, 2);
  SetFloat(140, 123);
  SetFloat(146, 9);
  link.afterSend = [this] {
    const QByteArray r = sim.Requests().back();
    if (uint8_t(r[1]) == 3 && r[3] == 10) gAbortRequested = true;
  };
  ReadAgain();
  link.afterSend = nullptr;
  EXPECT_EQ(Cfg().LblSerial->text(), "654321");
  EXPECT_EQ(Cfg().LblOutVar[0]->Caption(), "temperature");
  EXPECT_EQ(Cfg().Txt4Val[0]->text(), "600.5");
  EXPECT_EQ(Cfg().TxtPressure->text(), "1.5");
  EXPECT_EQ(gProgressCount, 3);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "Board configuration ABORTED.");
  EXPECT_EQ(dialogs.LastMessage().title, "Information");
  EXPECT_TRUE(Cfg().isEnabled());
  EXPECT_FALSE(Window<FrmCfgProgress>().isVisible());
  EXPECT_TRUE(gAbortRequested);
}

TEST_F(BoardConfigurationReadTest, AFailedSecondReferenceTemperatureIsNotWrittenBack) {
  Connect({.unitType = kUnitLegacy});
  sim.SetSupported(1, 53, false);
  Open();
  EXPECT_EQ(Api().txtRefTemp2->text(), "");
  EXPECT_TRUE(WrittenRegisters().empty());
}

TEST_F(BoardConfigurationReadTest, UserRangeBitIsClearedOnlyWhenTheUnitRefusesItsVariable) {
  Connect({.unitType = kUnitLegacy});
  Set(29, 0x10);
  sim.SetSupported(1, 184, false);
  Open();
  EXPECT_EQ(WrittenRegisters(), std::vector<int>{29});
  EXPECT_EQ(sim.Register(1, 29), 0);
  EXPECT_EQ(gAlarmCoverage, 0);
  EXPECT_FALSE(Alarms().BtnSpecial->isChecked());
  EXPECT_EQ(gOutputVariableCode[3], 0);
  EXPECT_EQ(Alarms().LblOutVar[3]->text(), "N/A");
}

TEST_F(BoardConfigurationReadTest, AnUnansweredUserVariableWritesNothing) {
  Connect({.unitType = kUnitLegacy});
  Set(29, 0x10);
  Open();
  // The unit goes silent for the user alarm variable of the coverage step.
  link.afterSend = [this] {
    const QByteArray r = sim.Requests().back();
    if (uint8_t(r[1]) == 3 && r[3] == 29) sim.QueueFault({InstrumentSim::FaultKind::Silence}, 3);
  };
  ReadAgain();
  link.afterSend = nullptr;
  EXPECT_TRUE(WrittenRegisters().empty());
  EXPECT_EQ(gAlarmCoverage, 0x10);
}

TEST_F(BoardConfigurationReadTest, ACoverageWordNotReadFromThisUnitIsNotWritten) {
  Connect({.unitType = kUnitLegacy});
  gAlarmCoverage = 0x10;  // left from another unit
  gAlarmCoverageRead = false;
  sim.SetSupported(1, 29, false);
  sim.SetSupported(1, 184, false);
  Open();
  EXPECT_TRUE(WrittenRegisters().empty());
}
