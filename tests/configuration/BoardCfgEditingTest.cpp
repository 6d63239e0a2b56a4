// In-place option editing and the range and pressure entries of the board
// configuration window, against the simulated instrument.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ConfigEditingFixture.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/OptionEditing.h"
#include "configuration/OutputUnits.h"
#include "platform/Profile.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/HyperlinkLabel.h"
#include "windows/Windows.h"

namespace {

class BoardCfgEditingTest : public ConfigEditingTest {
 protected:
  // A legacy unit with a HART board: three outputs, line density on each.
  FrmBoardCfg& Open(InstrumentSim::Identity identity = {.unitType = kUnitLegacy, .hartBoard = true}) {
    ConnectUnit(identity);
    sim.SetRegister(1, 3, 92);  // kg/m³
    sim.SetRegister(1, 9, 3);   // 5 s
    sim.SetRegister(1, 26, 7);  // bar
    sim.SetRegister(1, 5, 32);  // °C
    FrmBoardCfg& cfg = Window<FrmBoardCfg>();
    ShowActive(cfg);
    sim.ClearRequests();
    return cfg;
  }
  static int Find(const FormComboBox* combo, const QString& text) { return combo->findText(text); }
};

}  // namespace

TEST_F(BoardCfgEditingTest, OpeningSelectsTheCaptionsEntryAndWritesNothing) {
  FrmBoardCfg& cfg = Open();
  cfg.LblAvg->SetCaption(cfg.CmbAvg->List(2));
  QTest::mouseClick(cfg.LblAvg, Qt::LeftButton);
  EXPECT_TRUE(cfg.CmbAvg->isVisible());
  EXPECT_FALSE(cfg.LblAvg->isVisible());
  EXPECT_EQ(cfg.CmbAvg->ListIndex(), 2);
  EXPECT_TRUE(cfg.CmbAvg->view()->isVisible()) << "the list opens with the click";
  EXPECT_TRUE(Writes().empty());
}

TEST_F(BoardCfgEditingTest, EscLeavesTheCaptionOfAnUnmatchedLabel) {
  FrmBoardCfg& cfg = Open();
  cfg.LblAvg->SetCaption(QStringLiteral("???"));
  QTest::mouseClick(cfg.LblAvg, Qt::LeftButton);
  EXPECT_EQ(cfg.CmbAvg->ListIndex(), -1);
  QTest::keyClick(cfg.CmbAvg, Qt::Key_Escape);
  EXPECT_TRUE(cfg.BtnOK->hasFocus());
  EXPECT_FALSE(cfg.CmbAvg->isVisible());
  EXPECT_TRUE(cfg.LblAvg->isVisible());
  EXPECT_EQ(cfg.LblAvg->Caption(), "???");
  EXPECT_TRUE(Writes().empty());
}

TEST_F(BoardCfgEditingTest, AChoiceWritesTheOptionValueAndThePressureFollowsItsUnits) {
  FrmBoardCfg& cfg = Open();
  SetFloat(146, 2.5f);  // the line pressure as the device reports it in the new units
  cfg.LblPressUnits->SetCaption(QStringLiteral("bar"));
  cfg.TxtPressure->setText(QStringLiteral("1.013"));
  QTest::mouseClick(cfg.LblPressUnits, Qt::LeftButton);
  cfg.CmbPressUnits->SetListIndex(Find(cfg.CmbPressUnits, QStringLiteral("kPa")));  // position 4, value 12
  EXPECT_EQ(Writes(), std::vector<Write>{Int(26, 12)});
  EXPECT_EQ(cfg.TxtPressure->text(), "2.5");
  EXPECT_EQ(cfg.LblPressUnits->Caption(), "kPa");
  EXPECT_FALSE(cfg.CmbPressUnits->isVisible());
  EXPECT_FALSE(gBusy);
}

TEST_F(BoardCfgEditingTest, AnOutputsVariableIsLookedUpAmongRegister10sOptions) {
  FrmBoardCfg& cfg = Open();
  gDatabase().AddOption(10, 21, QStringLiteral("mass flow"), 0xFF);
  gDatabase().AddOption(11, 22, QStringLiteral("volume flow"), 0xFF);
  cfg.CmbOutVar[1]->AddItem(QStringLiteral("mass flow"));
  cfg.CmbOutVar[1]->AddItem(QStringLiteral("volume flow"));

  QTest::mouseClick(cfg.LblOutVar[1], Qt::LeftButton);
  cfg.CmbOutVar[1]->SetListIndex(Find(cfg.CmbOutVar[1], QStringLiteral("volume flow")));
  EXPECT_TRUE(Writes().empty());

  QTest::mouseClick(cfg.LblOutVar[1], Qt::LeftButton);
  cfg.CmbOutVar[1]->SetListIndex(Find(cfg.CmbOutVar[1], QStringLiteral("mass flow")));
  EXPECT_EQ(Writes(), std::vector<Write>{Int(11, 21)});
  EXPECT_EQ(gOutputVariableCode[1], 21);
  EXPECT_EQ(cfg.LblOutVar[1]->Caption(), "mass flow");
  EXPECT_EQ(cfg.LblOutUnits[1]->Caption(), "(none)");
}

TEST_F(BoardCfgEditingTest, TheFixedCStUnitsWriteNothing) {
  FrmBoardCfg& cfg = Open({.unitType = kUnitVS31Quellmont});
  gOutputVariableCode[0] = 10;  // line kinematic viscosity
  RefreshOutputUnits(0);
  ASSERT_EQ(gOutputUnitsRegister[0], kKinematicViscosityUnits);
  sim.ClearRequests();
  QTest::mouseClick(cfg.LblOutUnits[0], Qt::LeftButton);
  EXPECT_EQ(cfg.CmbOutUnits[0]->ListIndex(), 0);
  cfg.CmbOutUnits[0]->SetListIndex(0);
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(cfg.LblOutUnits[0]->Caption(), "cSt");
  EXPECT_FALSE(cfg.CmbOutUnits[0]->isVisible());
}

TEST(ChosenOptionTest, TheEntryOfARegisterWithoutOptionsStandsForNone) {
  // "???" is what the combo of a register without applicable options offers.
  EXPECT_FALSE(ChosenOptionValue(146, QStringLiteral("???")).has_value());
}

TEST_F(BoardCfgEditingTest, RangeEntriesOverBothDecimalSymbols) {
  struct Case {
    const char* symbol;
    const char* typed;  // after the box is emptied; nullptr: the user does not touch the box
    bool enter;
    bool leave;  // the user clicks another control afterwards
    const char* shown;
    std::vector<float> written;
    const char* message;
  };
  const Case cases[] = {
      {".", "12,5", true, false, "12,5", {}, "Value must be a valid float."},
      {".", "12.5", true, false, "12.5", {12.5f}, nullptr},
      {",", "12,5", true, false, "12,5", {12.5f}, nullptr},
      {",", "12.5", true, false, "12.5", {}, "Value must be a valid float."},
      {".", "1e3", false, false, "1E3", {}, nullptr},
      {".", "0.123456", true, false, "0.1235", {0.123456f}, nullptr},  // written as typed, shown as read
      {".", "a 1x", false, false, "1", {}, nullptr},
      {".", "", true, true, "3", {}, "You must supply a value."},  // refused, the unit's value shows again
      {".", "12.5", true, true, "12.5", {12.5f}, nullptr},
      {".", "12.5", false, true, "12.5", {12.5f}, nullptr},
      {".", nullptr, false, true, "3", {}, nullptr},
  };
  FrmBoardCfg& cfg = Open();
  QLineEdit* box = cfg.Txt4Val[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + " " + (c.typed ? c.typed : "(untouched)") + (c.enter ? " Enter" : "") +
                 (c.leave ? " click" : ""));
    Profile::WriteWinIni("intl", "sDecimal", c.symbol);
    box->setText(QStringLiteral("3"));  // filled by code
    box->setFocus();
    QCoreApplication::processEvents();
    sim.ClearRequests();
    dialogs.messages.clear();
    gEntryHandled = false;
    if (c.typed) {
      box->selectAll();
      QTest::keyClick(box, Qt::Key_Backspace);
      QTest::keyClicks(box, QString::fromLatin1(c.typed));
    }
    if (c.enter) QTest::keyClick(box, Qt::Key_Return);
    if (c.leave) cfg.Txt20Val[0]->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(box->text(), QString::fromLatin1(c.shown));
    std::vector<Write> expected;
    for (float v : c.written) expected.push_back(Float(140, v));
    EXPECT_EQ(Writes(), expected);
    if (c.message) {
      ASSERT_EQ(dialogs.messages.size(), 1);
      EXPECT_EQ(dialogs.LastMessage().text, QString::fromLatin1(c.message));
    } else {
      EXPECT_TRUE(dialogs.messages.empty());
    }
    if (c.leave) {
      EXPECT_FALSE(gEntryHandled);
    }
    if (!c.written.empty()) {
      EXPECT_EQ(gOut4mAValue[3][0], c.written.back());
    }
  }
}

// A refused text stays while the user may mend it; once the focus leaves the
// box, the box shows the unit's value again, whatever the refusal was.
TEST_F(BoardCfgEditingTest, ARefusedEntryShowsTheUnitsValueOnceTheBoxIsLeft) {
  FrmBoardCfg& cfg = Open();
  Profile::WriteWinIni("intl", "sDecimal", ",");
  const struct {
    QLineEdit* box;
    const char* typed;
  } cases[] = {{cfg.Txt4Val[0], "2.5"}, {cfg.TxtPressure, "1.0132"}, {cfg.Txt4Val[0], "1E99"}, {cfg.Txt20Val[1], ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    c.box->setText(QStringLiteral("150"));  // filled by code from the unit
    c.box->setFocus();
    QCoreApplication::processEvents();
    sim.ClearRequests();
    dialogs.messages.clear();
    c.box->selectAll();
    QTest::keyClick(c.box, Qt::Key_Backspace);
    QTest::keyClicks(c.box, QString::fromLatin1(c.typed));
    QTest::keyClick(c.box, Qt::Key_Return);
    QCoreApplication::processEvents();  // the message was answered
    EXPECT_EQ(dialogs.messages.size(), 1);
    cfg.BtnOK->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(c.box->text(), "150");
    EXPECT_EQ(dialogs.messages.size(), 1) << "leaving says nothing more";
    EXPECT_TRUE(Writes().empty());
    EXPECT_FALSE(gEntryHandled);
  }
}

TEST_F(BoardCfgEditingTest, TabbingThroughTheWindowWritesNothing) {
  FrmBoardCfg& cfg = Open();
  for (QLineEdit* box : {cfg.Txt4Val[0], cfg.Txt20Val[0], cfg.Txt4Val[1], cfg.TxtPressure}) box->setText(QString());
  for (QWidget* w : std::initializer_list<QWidget*>{cfg.Txt4Val[0], cfg.Txt20Val[0], cfg.Txt4Val[1],
                                                    cfg.Txt20Val[1], cfg.TxtPressure, cfg.BtnOK}) {
    w->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(Writes().empty());
  EXPECT_TRUE(dialogs.messages.empty());
}

// Each edit writes its register with the chosen value, and nothing else.
TEST_F(BoardCfgEditingTest, EditsWriteExactlyTheirRegisters) {
  FrmBoardCfg& cfg = Open();
  Profile::WriteWinIni("intl", "sDecimal", ".");
  auto choose = [](HyperlinkLabel* label, FormComboBox* combo, const QString& text) {
    QTest::mouseClick(label, Qt::LeftButton);
    combo->SetListIndex(combo->findText(text));
  };
  auto type = [](QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
  };
  choose(cfg.LblOutVar[2], cfg.CmbOutVar[2], QStringLiteral("temperature"));
  choose(cfg.LblOutUnits[2], cfg.CmbOutUnits[2], cfg.CmbOutUnits[2]->List(1));
  type(cfg.Txt4Val[2], QStringLiteral("-20"));
  type(cfg.Txt20Val[2], QStringLiteral("120.5"));
  type(cfg.TxtPressure, QStringLiteral("2"));
  choose(cfg.LblAvg, cfg.CmbAvg, QStringLiteral("10 s"));
  // An entry accepted with Enter is not written again when the box is left.
  const std::vector<Write> expected = {Int(12, 2),         Int(5, 33),   Float(144, -20), Float(145, 120.5f),
                                       Float(146, 2),      Int(9, 4)};
  EXPECT_EQ(Writes(), expected);
  EXPECT_EQ(cfg.LblOutUnits[2]->Caption(), cfg.CmbOutUnits[2]->List(1));
}

// On a paced line: the line pressure written with its first echo held 4 s
// (the retry answered), then 2 s later a new line pressure whose first
// request is lost while the held echo comes. The held echo may be the
// first write's, so the unit is asked what it holds; the write's next
// attempt sends the write itself, and the unit holds what the box shows,
// with nothing to say.
TEST_F(BoardCfgEditingTest, ALinePressureWrittenWhileAnEarlierEchoIsHeldReachesTheUnit) {
  FrmBoardCfg& cfg = Open({.unitType = kUnitTR21Standard});
  clock.SetStep(0);
  link.SetPacing(9600);
  link.lateRepliesAside = true;
  Profile::WriteWinIni("intl", "sDecimal", ".");
  const auto type = [&cfg](const char* text) {
    cfg.TxtPressure->setFocus();
    cfg.TxtPressure->selectAll();
    QTest::keyClick(cfg.TxtPressure, Qt::Key_Backspace);
    QTest::keyClicks(cfg.TxtPressure, QString::fromLatin1(text));
    QTest::keyClick(cfg.TxtPressure, Qt::Key_Return);
    QCoreApplication::processEvents();
  };
  sim.QueueFault({InstrumentSim::FaultKind::LateReply, 4000});
  type("2.5");
  EXPECT_EQ(sim.Register(1, 146), std::bit_cast<int32_t>(2.5f));
  clock.Advance(2000);
  sim.QueueFault({InstrumentSim::FaultKind::LostRequest});
  type("3.5");
  EXPECT_EQ(cfg.TxtPressure->text(), "3.5");
  EXPECT_EQ(sim.Register(1, 146), std::bit_cast<int32_t>(3.5f));
  EXPECT_TRUE(dialogs.messages.empty());
  // Every attempt sent its own write; the unit was read between them.
  const std::vector<Write> expected = {Float(146, 2.5f), Float(146, 2.5f), Float(146, 3.5f), Float(146, 3.5f)};
  EXPECT_EQ(Writes(), expected);
  EXPECT_GE(ReadsOf(146), 1);
}
