// The board configuration read against the simulated instrument, opened from
// the main window as the user opens it.
#include "configuration/BoardConfigurationRead.h"
#include "configuration/BoardConfigurationReader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <bit>
#include <functional>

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
  // The base setup runs first. Then ReadBoardConfiguration is installed as the first of the three
  // tool-window operations, and the other two are left empty.
  void SetUp() override {
    GuardTest::SetUp();
    ToolWindowCommands::SetOperations({ReadBoardConfiguration, {}, {}});
  }
  // The float's bit pattern is stored in register `reg` of slave 1. The read turns it back into
  // text, so 1.5f set here is expected as "1.5" on the window.
  void SetFloat(int reg, float value) { sim.SetRegister(1, reg, std::bit_cast<int32_t>(value)); }
  // Stores a whole value in slave 1's register, as the unit would hold a code or a bit word.
  void Set(int reg, int32_t value) { sim.SetRegister(1, reg, value); }

  // A unit connected with a configuration in every register the read shows.
  void Connect(InstrumentSim::Identity identity) {
    ConnectUnit(identity);
    Set(10, 1);
    Set(11, 2);
    Set(12, 0);
    // Registers 140 to 145 hold a low and a high for each of the three outputs. The tests expect
    // 140 (600.5) as output 0's low and 145 (1100) as output 2's high.
    const float ranges[] = {600.5f, 1000, 10, 90, 700, 1100};
    for (int i = 0; i < 6; ++i) SetFloat(140 + i, ranges[i]);
    Set(13, 0);
    Set(28, 1);
    // All five coverage bits are set. The tests expect the general box, the three output boxes and
    // the user range box all checked from this word.
    Set(29, 0x1F);
    // The user alarm variable is code 2. It is expected both as gOutputVariableCode[3] and as
    // "temperature" on the alarms window.
    Set(184, 2);
    // The user low is in register 186 and the user high in 185: the high sits below the low in the
    // register map.
    SetFloat(186, 900.5f);
    SetFloat(185, 1100.25f);
    // Special function type 6 is shown as "quadratic equation" on both the board configuration and
    // special function windows.
    Set(6, 6);
    // Registers 175 to 178 get 1.5, 2.5, 3.5 and 4.5. Register 178 is expected both as parameter 3
    // and as the water density.
    for (int i = 0; i < 4; ++i) SetFloat(175 + i, 1.5f + i);
    SetFloat(179, 1000);
    SetFloat(180, 800);
    // With the jet fuel factors in registers 182 and 183, product 2 in register 0 is listed as
    // kJetFuels; other factors move it to kUserFactors.
    SetFloat(182, kJetFuelFactors.k0);
    SetFloat(183, kJetFuelFactors.k1);
    Set(0, 2);
    // A reference of 15 and 1.013 is expected to select the metric option.
    SetFloat(1, 15);
    SetFloat(2, 1.013f);
    // Register 53 holds the second reference temperature, which is shown as "20".
    SetFloat(53, 20);
    SetFloat(146, 1.5f);
    Set(26, 6);
    Set(9, 3);
    // Value 3 has bit value 1 set, which checks the API button; 0 checks the matrix button
    // instead.
    Set(49, 3);
    // ConnectUnit's own requests are dropped here, so ReadRegisters and WrittenRegisters see only
    // what the read asks.
    sim.ClearRequests();
  }
  // The board configuration opened from the main window.
  void Open() {
    // The window is hidden so the click has to show it again, as a user's first open would.
    Window<FrmBoardCfg>().hide();
    // A stop flag left set by an earlier case would end the new read at its first step.
    gAbortRequested = false;
    dialogs.messages.clear();
    picBoardConfiguration_Click();
  }
  // Read again in place, with the window already open.
  void ReadAgain() {
    // Unlike Open, the window stays shown, so only the request log, the messages and the stop flag
    // are reset.
    sim.ClearRequests();
    dialogs.messages.clear();
    gAbortRequested = false;
    ReadBoardConfiguration();
  }
  // The read without windows; a stop is requested after step `stopAfter`.
  BoardConfigurationRecord ReadRecord(int stopAfter = 0) {
    sim.ClearRequests();
    gAbortRequested = false;
    steps = 0;
    BoardConfigurationRecord record;
    whole = ReadBoardConfigurationRecord(record, [this, stopAfter] {
      if (++steps == stopAfter) gAbortRequested = true;
    });
    return record;
  }
  // The first register of each read request, in order.
  std::vector<int> ReadRegisters() const {
    // Only function-3 requests of at least 4 bytes are kept. The register is taken big-endian from
    // bytes 2 and 3, so 0x00 0xCB gives 203.
    std::vector<int> regs;
    for (const QByteArray& r : sim.Requests())
      if (r.size() >= 4 && uint8_t(r[1]) == 3) regs.push_back((uint8_t(r[2]) << 8) | uint8_t(r[3]));
    return regs;
  }
  int steps = 0;
  bool whole = false;

  // These return the shared window instances, so the tests see the same windows the read fills.
  static FrmBoardCfg& Cfg() { return Window<FrmBoardCfg>(); }
  static FrmAlarms& Alarms() { return Window<FrmAlarms>(); }
  static FrmAPIref& Api() { return Window<FrmAPIref>(); }
};

}  // namespace

// A legacy unit is the full case: all 39 progress steps run, and every window is filled without a
// single write.
TEST_F(BoardConfigurationReadTest, LegacyUnitIsReadWithReadsOnlyIntoEveryWindow) {
  Connect({.unitType = kUnitLegacy});
  // Companion windows open while their controls change: their handlers write nothing.
  Api().show();
  Alarms().show();
  Open();
  EXPECT_TRUE(WrittenRegisters().empty());
  // A count equal to the total means the progress ran to its end rather than stopping part way.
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
  // The codes come from registers 10, 11 and 12, which were set to 1, 2 and 0 in Connect.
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
  // The same register, 178, gives both this box and parameter 3.
  EXPECT_EQ(specFN.TxtDensWater->text(), "4.5");
  EXPECT_EQ(specFN.TxtDensB->text(), "800");

  FrmAPIref& api = Api();
  EXPECT_EQ(api.CmbProduct->ListIndex(), kJetFuels);
  EXPECT_FALSE(api.TxtK0->isEnabled());
  EXPECT_TRUE(api.BtnMetric->isChecked());
  EXPECT_FALSE(api.txtUserTemp->isEnabled());
  EXPECT_EQ(api.txtRefTemp2->text(), "20");
}

// A float with no exact binary form is read under each decimal symbol.
TEST_F(BoardConfigurationReadTest, SpecialFunctionNumbersShowTheDecimalSymbolOfTheSettings) {
  Connect({.unitType = kUnitLegacy});
  SetFloat(178, 998.2f);
  for (const char* symbol : {",", "."}) {
    Profile::WriteWinIni("intl", "sDecimal", symbol);
    // The box is cleared so that text left from the previous symbol cannot satisfy the check.
    Window<FrmSpecFN>().TxtDensWater->clear();
    ReadAgain();
    const QString whole = QStringLiteral("998") + QLatin1String(symbol);
    FrmSpecFN& specFN = Window<FrmSpecFN>();
    // Parameter 3 is only checked by its prefix, since it may show more digits of 998.2f than the
    // water density box does.
    EXPECT_TRUE(specFN.TxtFNparam[3]->text().startsWith(whole)) << specFN.TxtFNparam[3]->text().toStdString();
    EXPECT_EQ(specFN.TxtDensWater->text(), whole + QStringLiteral("2"));
  }
  // The decimal symbol is set back to "." so later tests start from it.
  Profile::WriteWinIni("intl", "sDecimal", ".");
}

// A unit of this type with one output runs 31 steps. It never reads register 11, the second
// output's variable.
TEST_F(BoardConfigurationReadTest, VeltrixUnitWithOneOutputMakes31Steps) {
  Connect({.unitType = kUnitTR21Standard});
  // Marker text: the test later expects it still here, which shows that no step filled the second
  // output's range.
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

// Pulse 0 checks the alarms button and enables the alarms settings button. Pulse 1 checks the
// frequency button. Pulse 2 checks neither. The user range boxes are enabled only for pulse 0 with
// a nonzero coverage word.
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
    // The case is traced as pulse*100+coverage, so pulse 1 with 0x1F shows as 131.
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

// Factors of 500 with product 2 list as kUserFactors. A reference matching no option (15, 1.015)
// selects none, and 35/1.013 selects the user temperature. Products 6 and -1 fall outside the
// list, so the list keeps kCrude from the case before, while the reference follows 15/1.013 to
// metric.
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
  // With bit value 1 clear, the referral shown switches from API to matrix.
  Set(49, 0);
  ReadAgain();
  EXPECT_TRUE(Cfg().BtnMatrix->isChecked());
  EXPECT_FALSE(Cfg().BtnAPI->isChecked());
}

// The stop is requested as register 10's request is sent. That reply is still taken: the serial
// and the first variable show the new values. The first range (register 140) and the pressure
// (146) keep what the earlier read showed.
TEST_F(BoardConfigurationReadTest, AStopAfterTheFirstVariableLeavesTheRestAsItWas) {
  Connect({.unitType = kUnitLegacy});
  Open();
  Set(203, 654321);
  Set(10, 2);
  SetFloat(140, 123);
  SetFloat(146, 9);
  // afterSend runs after each request goes out. It tests only function 3 and the low register byte
  // 10.
  link.afterSend = [this] {
    const QByteArray r = sim.Requests().back();
    if (uint8_t(r[1]) == 3 && r[3] == 10) gAbortRequested = true;
  };
  ReadAgain();
  // The hook is removed so that reads after this one are not stopped.
  link.afterSend = nullptr;
  EXPECT_EQ(Cfg().LblSerial->text(), "654321");
  EXPECT_EQ(Cfg().LblOutVar[0]->Caption(), "temperature");
  EXPECT_EQ(Cfg().Txt4Val[0]->text(), "600.5");
  EXPECT_EQ(Cfg().TxtPressure->text(), "1.5");
  // The read ends at the third progress step.
  EXPECT_EQ(gProgressCount, 3);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "Board configuration ABORTED.");
  EXPECT_EQ(dialogs.LastMessage().title, "Information");
  EXPECT_TRUE(Cfg().isEnabled());
  EXPECT_FALSE(Window<FrmCfgProgress>().isVisible());
  EXPECT_TRUE(gAbortRequested);
}

// The Stop click is queued, so it is handled only when events next run during the read; the test
// expects fewer than five steps.
TEST_F(BoardConfigurationReadTest, TheProgressWindowsStopEndsTheRead) {
  Connect({.unitType = kUnitLegacy});
  Open();
  SetFloat(140, 123);
  // Stop pressed while the first output's variable is read; taken in at the next progress step.
  link.afterSend = [this] {
    const QByteArray r = sim.Requests().back();
    if (uint8_t(r[1]) == 3 && r[3] == 10)
      QMetaObject::invokeMethod(Window<FrmCfgProgress>().BtnStop, "click", Qt::QueuedConnection);
  };
  ReadAgain();
  link.afterSend = nullptr;
  EXPECT_EQ(Cfg().Txt4Val[0]->text(), "600.5") << "the range after the stop is not read";
  EXPECT_LT(gProgressCount, 5);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "Board configuration ABORTED.");
  EXPECT_FALSE(Window<FrmCfgProgress>().isVisible());
}

// Stop (or Abort) acted on as a reply wait ends: the read asks nothing more,
// neither the attempts left of that register nor the next register, and the
// one message is its own.
TEST_F(BoardConfigurationReadTest, AStopEndsTheReadBeforeItsNextRequest) {
  // The loop runs first with register 6 answering, then with it silent. In both cases the read
  // must ask for register 6 exactly once, as its last request, and the unit must still count as
  // answering.
  Connect({.unitType = kUnitLegacy});
  Open();
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "the register answered" : "the register unanswered");
    if (!answers) sim.SetRegisterFault(6, {InstrumentSim::FaultKind::Silence});
    link.afterSend = [this] {
      const QByteArray r = sim.Requests().back();
      if (uint8_t(r[1]) == 3 && r[3] == 6) gAbortRequested = true;
    };
    ReadAgain();
    link.afterSend = nullptr;
    const std::vector<int> regs = ReadRegisters();
    ASSERT_FALSE(regs.empty());
    EXPECT_EQ(regs.back(), 6);
    EXPECT_EQ(std::count(regs.begin(), regs.end(), 6), 1);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.LastMessage().text, "Board configuration ABORTED.");
    EXPECT_TRUE(gCommsManager().IsAnswering(1)) << "a stopped read says nothing of the unit";
    // The silence fault is cleared so it does not outlast the case that set it.
    sim.ClearFaults();
  }
}

// When register 53 is refused, its box stays empty, and the read does not write anything back in
// its place.
TEST_F(BoardConfigurationReadTest, AFailedSecondReferenceTemperatureIsNotWrittenBack) {
  Connect({.unitType = kUnitLegacy});
  sim.SetSupported(1, 53, false);
  Open();
  EXPECT_EQ(Api().txtRefTemp2->text(), "");
  EXPECT_TRUE(WrittenRegisters().empty());
}

// Coverage 0x10 has only the user range bit set. When register 184 is refused, the read writes
// register 29 with that bit cleared (0x10 becomes 0). The user variable then shows "N/A" with code
// 0.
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

// Here the unit answers register 184 with silence instead of a refusal.
TEST_F(BoardConfigurationReadTest, AnUnansweredUserVariableWritesNothing) {
  Connect({.unitType = kUnitLegacy});
  Set(29, 0x10);
  Open();
  // The unit goes silent for the user alarm variable of the coverage step.
  link.afterSend = [this] {
    const QByteArray r = sim.Requests().back();
    // The fault is queued once the coverage request goes out, so the request after it goes
    // unanswered.
    if (uint8_t(r[1]) == 3 && r[3] == 29) sim.QueueFault({InstrumentSim::FaultKind::Silence}, 3);
  };
  ReadAgain();
  link.afterSend = nullptr;
  EXPECT_TRUE(WrittenRegisters().empty());
  // The coverage word stays 0x10 as the unit holds it.
  EXPECT_EQ(gAlarmCoverage, 0x10);
}

// Only exception 02 says the unit has no user alarm variable: a unit that is
// busy or failing, or a reply that answers something else, leaves the
// coverage word as the unit holds it.
TEST_F(BoardConfigurationReadTest, AUserVariableReadThatFailsOtherwiseThanAsMissingWritesNothing) {
  using enum InstrumentSim::FaultKind;
  // The faults are exception codes 4 and 6, a reply with the wrong function, and a short byte
  // count; none of them is exception 02.
  const InstrumentSim::Fault faults[] = {{Exception, 4}, {Exception, 6}, {WrongFunction}, {ShortByteCount}};
  for (const InstrumentSim::Fault& fault : faults) {
    // The fault is traced as kind*100+param.
    SCOPED_TRACE(static_cast<int>(fault.kind) * 100 + fault.param);
    // Each fault gets a fresh connection and a fresh coverage word of 0x10.
    Connect({.unitType = kUnitLegacy});
    Set(29, 0x10);
    sim.SetRegisterFault(184, fault);
    Open();
    // Cleared after the read, so the next case's Connect and read start without it.
    sim.ClearFaults();
    EXPECT_TRUE(WrittenRegisters().empty());
    EXPECT_EQ(sim.Register(1, 29), 0x10);
    EXPECT_EQ(gAlarmCoverage, 0x10);
  }
}

// The coverage word is refused here, so the value held is left from another unit. Even with the
// user variable refused too, nothing is written, because gAlarmCoverageRead is false.
TEST_F(BoardConfigurationReadTest, ACoverageWordNotReadFromThisUnitIsNotWritten) {
  Connect({.unitType = kUnitLegacy});
  gAlarmCoverage = 0x10;  // left from another unit
  gAlarmCoverageRead = false;
  sim.SetSupported(1, 29, false);
  sim.SetSupported(1, 184, false);
  Open();
  EXPECT_TRUE(WrittenRegisters().empty());
}


// The order in which a legacy unit is asked, with its three outputs' units and
// ranges, the user range and the analogue-output tables at the end: the first
// register of each request. A register read alone is asked with a neighbour
// (the next where the unit has it), and the read of that neighbour right
// after takes its value: 204, 141, 143, 145, 29, 7, 176, 178, 180, 183, 1;
// one of a run of three between gaps with the whole run: 48 from 47.
const std::vector<int> kLegacyReadOrder = {203, 10,  4,   140, 140, 11,  5,   142, 142, 12,  3,   144, 144, 13,
                                           28,  184, 6,   8,   175, 177, 179, 184, 185, 185, 182, 0,   2,   53,
                                           146, 26,  9,   47,  6,   1,   10,  140, 11,  142, 12,  144};

// The same register order holds whether the read runs without windows through ReadRecord or with
// windows through Open and ReadAgain. Without windows, the step count equals
// kBoardConfigurationSteps.
TEST_F(BoardConfigurationReadTest, TheUnitIsAskedInOneOrderWithOrWithoutWindows) {
  Connect({.unitType = kUnitLegacy});
  const BoardConfigurationRecord record = ReadRecord();
  EXPECT_TRUE(whole);
  EXPECT_EQ(steps, kBoardConfigurationSteps);
  EXPECT_EQ(ReadRegisters(), kLegacyReadOrder);
  Open();
  ReadAgain();
  EXPECT_EQ(ReadRegisters(), kLegacyReadOrder);
  EXPECT_TRUE(WrittenRegisters().empty());
}

// The read without windows fills only the record. The windows keep their text until each one
// applies the record.
TEST_F(BoardConfigurationReadTest, TheRecordHoldsWhatEachWindowShowsWithoutWindows) {
  using Record = BoardConfigurationRecord;
  Connect({.unitType = kUnitLegacy});
  const QString untouched = Cfg().Txt4Val[0]->text();
  const Record r = ReadRecord();
  EXPECT_EQ(Cfg().Txt4Val[0]->text(), untouched);
  EXPECT_EQ(gAlarmCoverage, 0);  // module state waits for ApplyBoardConfigurationState

  EXPECT_EQ(r.serial, "123456");
  const Record::BoardCfg& cfg = r.boardCfg;
  EXPECT_EQ(cfg.outputs[0].variable, "base density");
  EXPECT_EQ(cfg.outputs[2].variable, "line density");
  ASSERT_TRUE(cfg.outputs[1].units);
  EXPECT_EQ(cfg.outputs[1].units->unitsRegister, 5);
  EXPECT_EQ(cfg.outputs[1].units->low, "10");
  EXPECT_EQ(cfg.outputs[0].low, "600.5");
  EXPECT_EQ(cfg.outputs[2].high, "1100");
  EXPECT_EQ(cfg.pulseOutput, Record::PulseOutput::Alarms);
  EXPECT_EQ(cfg.specialFunctionType, "quadratic equation");
  EXPECT_EQ(cfg.pressure, "1.5");
  EXPECT_EQ(cfg.pressureUnits, "PSI");
  EXPECT_EQ(cfg.averaging, "5 s");
  EXPECT_EQ(cfg.densityReferral, Record::DensityReferral::Api);

  const Record::Alarms& alarms = r.alarms;
  EXPECT_EQ(alarms.pulseAlarms, true);
  EXPECT_EQ(alarms.untriggeredLevel, "low");
  ASSERT_TRUE(alarms.coverage);
  EXPECT_TRUE(alarms.coverage->general);
  EXPECT_EQ(alarms.coverage->outputs, (std::array<bool, 3>{true, true, true}));
  EXPECT_EQ(alarms.coverage->userRange, true);
  EXPECT_EQ(alarms.coverage->userRangeEnabled, true);
  EXPECT_EQ(alarms.userVariable, "temperature");
  EXPECT_EQ(alarms.userLow, "900.5");
  EXPECT_EQ(alarms.userHigh, "1100.25");

  const Record::SpecialFunction& fn = r.specialFunction;
  EXPECT_EQ(fn.inputsFor, 6);
  EXPECT_EQ(fn.parameters[0], "1.5");
  EXPECT_EQ(fn.parameters[3], "4.5");
  EXPECT_EQ(fn.waterDensity, "4.5");
  EXPECT_EQ(fn.densityB, "800");
  ASSERT_TRUE(fn.typeList);
  ASSERT_TRUE(fn.typeList->entry);
  EXPECT_EQ(fn.typeList->items.value(*fn.typeList->entry), "quadratic equation");

  const Record::ApiReferral& api = r.apiReferral;
  EXPECT_TRUE(api.productReached);
  EXPECT_EQ(api.product, kJetFuels);
  ASSERT_TRUE(api.reference);
  EXPECT_EQ(api.reference->standard, Reference::Metric);
  EXPECT_EQ(api.secondReference, "20");
  ASSERT_TRUE(api.conditions);
  EXPECT_EQ(api.conditions->standard, Reference::Metric);

  const Record::State& state = r.state;
  // Codes 1, 2, 0 and 2 come from registers 10, 11, 12 and 184. Units registers 4, 5 and 3 are
  // those asked right after each output's variable in kLegacyReadOrder.
  EXPECT_EQ(state.outputVariableCode, (std::array<std::optional<int16_t>, 4>{1, 2, 0, 2}));
  EXPECT_EQ(state.outputUnitsRegister, (std::array<std::optional<int16_t>, 3>{4, 5, 3}));
  EXPECT_EQ(state.alarmCoverage, 0x1F);
  EXPECT_EQ(state.alarmCoverageRead, true);
  EXPECT_EQ(state.specialFunctionType, 6);
}

// Each case stops after its step. The fields that step fills must be present, and the fields of
// the next step must be empty.
TEST_F(BoardConfigurationReadTest, AStopLeavesTheRecordEmptyFromTheNextStep) {
  using Record = BoardConfigurationRecord;
  Connect({.unitType = kUnitLegacy});
  struct Case {
    int step;
    std::function<bool(const Record&)> reached, next;
  };
  const Case cases[] = {
      {1, [](const Record& r) { return r.serial.has_value(); },
       [](const Record& r) { return r.boardCfg.unitType.has_value(); }},
      {3, [](const Record& r) { return r.boardCfg.outputs[0].variable && r.state.outputVariableCode[0]; },
       [](const Record& r) { return r.boardCfg.outputs[0].units || r.state.outputUnitsRegister[0]; }},
      {15, [](const Record& r) { return r.boardCfg.pulseOutput && r.alarms.pulseAlarms; },
       [](const Record& r) { return r.alarms.untriggeredLevel.has_value(); }},
      {17, [](const Record& r) { return r.alarms.coverage && r.state.alarmCoverage; },
       [](const Record& r) { return r.specialFunction.type || r.state.specialFunctionType; }},
      {28, [](const Record& r) { return r.alarms.userVariable && r.state.outputVariableCode[3]; },
       [](const Record& r) { return r.alarms.userLow.has_value(); }},
      {31, [](const Record& r) { return r.apiReferral.k1.has_value(); },
       [](const Record& r) { return r.apiReferral.productReached; }},
      {33, [](const Record& r) { return r.apiReferral.reference && r.apiReferral.secondReference; },
       [](const Record& r) { return r.boardCfg.pressure.has_value(); }},
      {37, [](const Record& r) { return r.boardCfg.densityReferral && r.specialFunction.typeList; },
       [](const Record& r) { return r.apiReferral.conditions.has_value(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // The read returns after the stop, so `steps` equals the stop step and `whole` is false.
    const Record r = ReadRecord(c.step);
    EXPECT_FALSE(whole);
    EXPECT_EQ(steps, c.step);
    EXPECT_TRUE(c.reached(r));
    EXPECT_FALSE(c.next(r));
  }
  // The last case left the stop flag set, so it is cleared here.
  gAbortRequested = false;
}

TEST_F(BoardConfigurationReadTest, TheRecordOfAUnitThatRefusesItsUserVariable) {
  Connect({.unitType = kUnitLegacy});
  // Coverage 0x18 keeps bit 0x08 when the user bit 0x10 is cleared, so register 29 is written with
  // 0x08.
  Set(29, 0x18);
  sim.SetSupported(1, 184, false);
  const BoardConfigurationRecord r = ReadRecord();
  EXPECT_EQ(WrittenRegisters(), std::vector<int>{29});
  EXPECT_EQ(sim.Register(1, 29), 0x08);
  EXPECT_EQ(r.state.alarmCoverage, 0x08);
  ASSERT_TRUE(r.alarms.coverage);
  EXPECT_TRUE(r.alarms.coverage->general);
  // The box and the row stay as they were: the read decided nothing for them.
  EXPECT_FALSE(r.alarms.coverage->userRange);
  EXPECT_FALSE(r.alarms.coverage->userRangeEnabled);
  EXPECT_EQ(r.alarms.userVariable, "N/A");
  EXPECT_EQ(r.state.outputVariableCode[3], 0);
}

// A record holding only the slave leaves every other control on each window as the earlier read
// showed it. Only the slave label changes, to "7".
TEST_F(BoardConfigurationReadTest, WhatARecordLeavesEmptyStaysOnTheWindows) {
  Connect({.unitType = kUnitLegacy});
  Open();
  const QString before[] = {Cfg().Txt4Val[0]->text(), Cfg().LblOutVar[1]->Caption(), Alarms().LblState->text(),
                            Api().TxtK0->text(), Window<FrmSpecFN>().TxtFNparam[2]->text()};
  const bool special = Alarms().BtnSpecial->isChecked();
  const int product = Api().CmbProduct->ListIndex();
  const int reference = Api().Reference->Selected();
  BoardConfigurationRecord record;
  record.slave = QStringLiteral("7");
  Cfg().ApplyBoardConfiguration(record);
  Alarms().ApplyBoardConfiguration(record);
  Window<FrmSpecFN>().ApplyBoardConfiguration(record);
  Api().ApplyBoardConfiguration(record);
  const QString after[] = {Cfg().Txt4Val[0]->text(), Cfg().LblOutVar[1]->Caption(), Alarms().LblState->text(),
                           Api().TxtK0->text(), Window<FrmSpecFN>().TxtFNparam[2]->text()};
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
  EXPECT_EQ(Alarms().BtnSpecial->isChecked(), special);
  EXPECT_EQ(Api().CmbProduct->ListIndex(), product);
  EXPECT_EQ(Api().Reference->Selected(), reference);
  EXPECT_EQ(Alarms().LblSlave->text(), "7");
  EXPECT_EQ(Cfg().LblSerial->text(), "123456");
  EXPECT_TRUE(WrittenRegisters().empty());
}
