// The alarm settings window against the simulated instrument.
#include "configuration/FrmAlarms.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ConfigEditingFixture.h"
#include "base/ScopeGuards.h"
#include "configuration/AlarmSettings.h"
#include "platform/Profile.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/HyperlinkLabel.h"
#include "platform/forms/Shapes.h"
#include "windows/Windows.h"

namespace {

// Fixture that opens the alarms window on a simulated unit. The unit is connected first, its
// coverage word is taken as read from register 29, and the window is fitted and shown. The request
// log is then cleared, so `Writes()` holds only what the test itself causes.
class FrmAlarmsTest : public ConfigEditingTest {
 protected:
  // A legacy unit whose coverage word was read as `coverage`.
  FrmAlarms& Open(int32_t coverage = kCoverageGeneral, InstrumentSim::Identity identity = {.unitType = kUnitLegacy}) {
    ConnectUnit(identity);
    TakeAlarmCoverage(coverage);
    FrmAlarms& alarms = Window<FrmAlarms>();
    // Fitting runs after the coverage is taken, so the boxes start from that word.
    alarms.UpdateState();
    ShowActive(alarms);
    sim.ClearRequests();
    return alarms;
  }
  // True only when the whole user-defined range row (index 3) is usable: both range boxes, the
  // variable label and the sixth alarm label enabled, and the fourth line visible.
  static bool RowEnabled(const FrmAlarms& w) {
    return w.Txt4Val[3]->isEnabled() && w.Txt20Val[3]->isEnabled() && w.LblOutVar[3]->isEnabled() &&
           w.LblAlarms[5]->isEnabled() && w.LinAlarms[4]->isVisible();
  }
};

}  // namespace

TEST_F(FrmAlarmsTest, EveryControlIsThereByName) {
  FrmAlarms& w = Window<FrmAlarms>();
  for (const char* name : {"barUnitType", "LblSlave", "LblSerial", "LblAlarms_1", "LblAlarms_6", "BtnGeneral",
                           "BtnOutput_2", "BtnSpecial", "LblState", "CmbState", "LinAlarms_4", "LblOutVar_3",
                           "CmbOutVar_3", "LblOutUnits_3", "CmbOutUnits_3", "Txt4Val_3", "Txt20Val_3", "BtnOK"})
    EXPECT_TRUE(w.findChild<QWidget*>(QLatin1String(name))) << name;
  EXPECT_EQ(w.windowTitle(), "Alarms");
  EXPECT_EQ(w.BtnSpecial->text(), "User-defined range");
  EXPECT_TRUE(w.LblAlarms[4]->isHidden());
  // The range boxes start disabled until "User-defined range" is ticked.
  EXPECT_FALSE(w.Txt4Val[3]->isEnabled());
}

TEST_F(FrmAlarmsTest, UserRangeNeedsTheUserAlarmVariable) {
  struct Case {
    const char* unit;
    bool variableReadable;
    int32_t written;
    bool ticked;
    bool rowEnabled;
    const char* message;
  };
  // With register 184 readable, ticking writes the coverage word with the user range bit added.
  // Without it, the write keeps only the general bit, the box unticks itself and an information
  // message explains why.
  const Case cases[] = {
      {"with register 184", true, kCoverageGeneral | kCoverageUserRange, true, true, nullptr},
      {"without register 184", false, kCoverageGeneral, false, false,
       "Special range is not implemented in this (board) software version."},
  };
  FrmAlarms& w = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    // Each pass restarts from the general bit alone with the range controls disabled.
    TakeAlarmCoverage(kCoverageGeneral);
    w.DisableUserAlarmControls(true);
    {
      // The guard keeps the untick from running the click handler, which would otherwise write
      // register 29.
      const SuppressEventsGuard quiet;
      w.BtnSpecial->setChecked(false);
    }
    sim.ClearRequests();
    dialogs.messages.clear();
    sim.SetSupported(1, kUserAlarmVariableRegister, c.variableReadable);
    w.BtnSpecial->click();
    EXPECT_EQ(Writes(), std::vector<Write>{Int(29, c.written)});
    EXPECT_EQ(w.BtnSpecial->isChecked(), c.ticked);
    EXPECT_EQ(RowEnabled(w), c.rowEnabled);
    if (c.message) {
      ASSERT_EQ(dialogs.messages.size(), 1);
      EXPECT_EQ(dialogs.LastMessage().text, c.message);
      EXPECT_EQ(dialogs.LastMessage().title, "Information");
    } else {
      EXPECT_TRUE(dialogs.messages.empty());
    }
    EXPECT_FALSE(gAbortRequested);
  }
}

TEST_F(FrmAlarmsTest, AnOutputBoxRebuildsTheThreeOutputBitsOnly) {
  // Boxes 0 and 2 are ticked silently. Clicking box 1 must rebuild the three output bits as 0x1,
  // 0x2 and 0x4 from the boxes, and keep 0x20 and the general bit as read.
  FrmAlarms& w = Open(0x20 | kCoverageGeneral | kCoverageOutputs[1]);
  {
    const SuppressEventsGuard quiet;  // as the board configuration read ticks them
    w.BtnOutput[0]->setChecked(true);
    w.BtnOutput[2]->setChecked(true);
  }
  w.BtnOutput[1]->click();  // ticked
  EXPECT_EQ(Writes(), std::vector<Write>{Int(29, 0x20 | kCoverageGeneral | 0x1 | 0x2 | 0x4)});
}

TEST_F(FrmAlarmsTest, ACoverageNotReadFromThisUnitIsNeverWritten) {
  FrmAlarms& w = Open();
  // A null value stands for a failed read. Every box then refuses to write, shows a "Data Error"
  // message and stays unticked, giving three messages and no writes.
  TakeAlarmCoverage(QVariant());  // the read of register 29 failed
  w.BtnGeneral->click();
  w.BtnOutput[0]->click();
  w.BtnSpecial->click();
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(dialogs.messages.size(), 3);
  EXPECT_EQ(dialogs.LastMessage().title, "Data Error");
  EXPECT_FALSE(w.BtnGeneral->isChecked());
  EXPECT_FALSE(w.BtnOutput[0]->isChecked());
  EXPECT_FALSE(w.BtnSpecial->isChecked());
}

TEST_F(FrmAlarmsTest, ANewConnectionForgetsTheCoverageRead) {
  Open();
  ASSERT_TRUE(gAlarmCoverageRead);
  // Closing the port and connecting again must clear the flag, so a coverage word read from one
  // unit is never written to another.
  gCommsManager().ClosePort();
  ConnectUnit({.unitType = kUnitLegacy});
  EXPECT_FALSE(gAlarmCoverageRead);
}

TEST_F(FrmAlarmsTest, ANewUserAlarmVariableReReadsTheLowAndHighSettings) {
  FrmAlarms& w = Open(kCoverageGeneral | kCoverageUserRange);
  w.DisableUserAlarmControls(false);
  SetFloat(kUserAlarmLowRegister, 10.5f);
  SetFloat(kUserAlarmHighRegister, 95.25f);
  // "N/A" is not in the variable list, so opening it leaves nothing selected.
  w.LblOutVar[3]->setText(QStringLiteral("N/A"));
  QTest::mouseClick(w.LblOutVar[3], Qt::LeftButton);
  EXPECT_EQ(w.CmbOutVar[3]->ListIndex(), -1);
  w.CmbOutVar[3]->SetListIndex(w.CmbOutVar[3]->findText(QStringLiteral("temperature")));
  // Choosing "temperature" writes code 2 to register 184 and records it for output 3. The low and
  // high values are then read again into the 4 and 20 boxes, the list closes and the label shows
  // the choice.
  EXPECT_EQ(Writes(), std::vector<Write>{Int(184, 2)});
  EXPECT_EQ(gOutputVariableCode[3], 2);
  EXPECT_EQ(w.Txt4Val[3]->text(), "10.5");
  EXPECT_EQ(w.Txt20Val[3]->text(), "95.25");
  EXPECT_FALSE(w.CmbOutVar[3]->isVisible());
  EXPECT_EQ(w.LblOutVar[3]->text(), "temperature");
}

TEST_F(FrmAlarmsTest, AVeltrixUnitHasNoOtherOutputsUntriggeredLevelOrVariables) {
  // On this unit type, only the first output box remains. The untriggered level controls are
  // hidden and the variable list stays empty.
  FrmAlarms& w = Open(kCoverageGeneral, {.unitType = kUnitTR21Standard});
  for (QWidget* c : std::initializer_list<QWidget*>{w.BtnOutput[1], w.BtnOutput[2], w.LblAlarms[2], w.LblState,
                                                    w.CmbState})
    EXPECT_FALSE(c->isVisible()) << c->objectName().toStdString();
  EXPECT_EQ(w.CmbOutVar[3]->count(), 0);
  EXPECT_TRUE(w.BtnOutput[0]->isVisible());
}

// Each edit writes its register with the chosen value, and nothing else.
TEST_F(FrmAlarmsTest, EditsWriteExactlyTheirRegisters) {
  FrmAlarms& w = Open(kCoverageGeneral);
  // A "." decimal separator makes the typed numbers parse as written.
  Profile::WriteWinIni("intl", "sDecimal", ".");
  // Output 1 turns the general-only word into 0x9, so the general bit is 0x8 and output 1 is 0x1.
  // User range then adds 0x10, giving 0x19.
  w.BtnOutput[0]->click();
  w.BtnSpecial->click();
  QTest::mouseClick(w.LblState, Qt::LeftButton);
  // "low" writes 1 to register 28.
  w.CmbState->SetListIndex(w.CmbState->findText(QStringLiteral("low")));
  QTest::mouseClick(w.LblOutVar[3], Qt::LeftButton);
  // "base density" writes 1 to register 184.
  w.CmbOutVar[3]->SetListIndex(w.CmbOutVar[3]->findText(QStringLiteral("base density")));
  w.Txt4Val[3]->setFocus();
  w.Txt4Val[3]->selectAll();
  QTest::keyClicks(w.Txt4Val[3], QStringLiteral("900"));
  // Leaving the 4 mA box writes 900 to register 186 once. Enter in the 20 mA box writes 1100 to
  // register 185.
  w.Txt20Val[3]->setFocus();  // left without Enter: written once
  w.Txt20Val[3]->selectAll();
  QTest::keyClicks(w.Txt20Val[3], QStringLiteral("1100"));
  QTest::keyClick(w.Txt20Val[3], Qt::Key_Return);
  const std::vector<Write> expected = {Int(29, 0x9), Int(29, 0x19), Int(28, 1), Int(184, 1), Float(186, 900),
                                       Float(185, 1100)};
  EXPECT_EQ(Writes(), expected);
  EXPECT_EQ(w.LblState->text(), "low");
}
