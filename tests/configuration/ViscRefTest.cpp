// The viscosity referral editor on the simulated instrument.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstring>

#include "configuration/FloatEntry.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/FrmViscRef.h"
#include "device/StartupTables.h"
#include "platform/Profile.h"
#include "platform/forms/FormComboBox.h"
#include "tests/app/EachUnitFixture.h"
#include "windows/Windows.h"
#include "support/ShippedDatabase.h"

namespace {

using namespace ViscosityReferral;

// Registers carry a float as its raw 32-bit image. memcpy copies the IEEE single-precision bits
// into an int32_t without breaking the aliasing rules.
int32_t FloatBits(float f) {
  int32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

class ViscRefTest : public EachUnitTest {
 protected:
  // The built-in lists must be loaded before any window is built, because the source list is
  // filled from them.
  void SetUp() override {
    EachUnitTest::SetUp();
    // The built-in option lists with the shipped database, as at start-up.
    ASSERT_TRUE(StartWithShippedDatabase(ProgramDir()));
  }
  // Seeds a VS31 Quellmont unit with source 289, a referral temperature of 40.5 and, for each i
  // below kPoints, the temperature 20+i and the viscosity 0.25*(i+1). For example, point 3 reads
  // 23 and viscosity point 1 reads 0.5. Clearing the request log last means each test counts only
  // its own reads and writes.
  FrmViscRef& Opened() {
    ConnectUnit({.unitType = kUnitVS31Quellmont});
    sim.SetRegister(1, kSourceRegister, 289);
    sim.SetRegister(1, kReferralTemperatureRegister, FloatBits(40.5F));
    for (int i = 0; i < kPoints; ++i) {
      sim.SetRegister(1, ViscosityReferral::TemperatureRegister(i), FloatBits(20.0F + static_cast<float>(i)));
      sim.SetRegister(1, ViscosityRegister(i), FloatBits(0.25F * static_cast<float>(i + 1)));
    }
    FrmViscRef& w = Window<FrmViscRef>();
    w.show();
    w.ReadViscosityReference();
    sim.ClearRequests();
    return w;
  }
};

// The item data are the source values written to the unit, 0, 289 and 290, in list order.
TEST_F(ViscRefTest, SourceListIsTheBuiltInList) {
  FrmViscRef& w = Window<FrmViscRef>();
  ASSERT_EQ(w.CmbSource->count(), 3);
  EXPECT_EQ(w.CmbSource->itemText(2), "line kin visc (ASTM D341)");
  EXPECT_EQ(w.CmbSource->itemData(0).toInt(), 0);
  EXPECT_EQ(w.CmbSource->itemData(1).toInt(), 289);
  EXPECT_EQ(w.CmbSource->itemData(2).toInt(), 290);
  EXPECT_EQ(w.windowTitle(), "Referred Viscosity Curves");
}

TEST_F(ViscRefTest, ReadShowsEveryRegister) {
  FrmViscRef& w = Opened();
  EXPECT_TRUE(w.isEnabled());
  // The seeded source 289 is matched through the item data and lands on index 1.
  EXPECT_EQ(w.CmbSource->currentIndex(), 1);
  EXPECT_EQ(w.TxtRefTemp->text(), "40.5");
  EXPECT_EQ(w.TxtTemp[3]->text(), "23");
  EXPECT_EQ(w.TxtViscPoint[1]->text(), "0.5");
  EXPECT_EQ(w.LblSlave->text(), "1");
  EXPECT_EQ(w.LblSerial->text(), "123456");
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Choosing index 2 writes 290 exactly once and then rereads every register from the source up to
// the last viscosity point. This is why the hand-typed "changed" gives way to the unit's 20.
TEST_F(ViscRefTest, ChoosingASourceWritesItAndRereadsTheWindow) {
  FrmViscRef& w = Opened();
  w.TxtTemp[0]->setText("changed");
  ASSERT_TRUE(w.CmbSource->SetListIndex(2));
  EXPECT_EQ(sim.Register(1, kSourceRegister), 290);
  EXPECT_EQ(WritesOf(kSourceRegister), 1);
  for (int reg = kSourceRegister; reg <= ViscosityRegister(kPoints - 1); ++reg)
    EXPECT_GE(ReadsOf(reg), 1) << reg;
  EXPECT_EQ(w.TxtTemp[0]->text(), "20");
  EXPECT_EQ(w.CmbSource->currentIndex(), 2);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A source of 77 matches no item data, so the selection stays where it was and nothing is written
// back to correct it.
TEST_F(ViscRefTest, UnknownSourceKeepsTheSelection) {
  FrmViscRef& w = Opened();
  sim.SetRegister(1, kSourceRegister, 77);
  w.ReadViscosityReference();
  EXPECT_EQ(w.CmbSource->currentIndex(), 1);
  EXPECT_EQ(WritesOf(kSourceRegister), 0);
}

// With the port closed the read clears the boxes but keeps the source selection, and it sends no
// request and raises no message.
TEST_F(ViscRefTest, NoSlaveLeavesTheBoxesEmptyWithoutAMessage) {
  FrmViscRef& w = Opened();
  gCommsManager().ClosePort();
  w.ReadViscosityReference();
  EXPECT_EQ(w.TxtRefTemp->text(), "");
  EXPECT_EQ(w.TxtViscPoint[7]->text(), "");
  EXPECT_EQ(w.CmbSource->currentIndex(), 1);
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_FALSE(gAbortRequested);
  EXPECT_EQ(sim.RequestCount(), 0);
}

// retype replaces the whole text and then presses Return. Letters are refused with an exclamation
// message and no write, while 31.5 is stored as its float bits.
TEST_F(ViscRefTest, LettersGiveTheFloatMessageAndWriteNothing) {
  FrmViscRef& w = Opened();
  auto retype = [&](const QString& text) {
    w.TxtTemp[2]->setFocus();
    w.TxtTemp[2]->selectAll();
    QTest::keyClicks(w.TxtTemp[2], text);
    QTest::keyClick(w.TxtTemp[2], Qt::Key_Return);
  };
  retype(QStringLiteral("abc"));
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "Value must be a valid float.");
  EXPECT_EQ(dialogs.LastMessage().style, Msg::Exclamation);
  EXPECT_EQ(WritesOf(ViscosityReferral::TemperatureRegister(2)), 0);
  retype(QStringLiteral("31.5"));
  EXPECT_EQ(sim.Register(1, ViscosityReferral::TemperatureRegister(2)), FloatBits(31.5F));
}

// With a comma symbol the unit's 40.5 is shown as "40,5" and passes the entry check. Return and a
// focus loss on a box left as it was read write nothing back.
TEST_F(ViscRefTest, UntouchedBoxPassesItsOwnCheckWithACommaSymbol) {
  ASSERT_TRUE(Profile::WriteWinIni("intl", "sDecimal", ","));
  FrmViscRef& w = Opened();
  EXPECT_EQ(w.TxtRefTemp->text(), "40,5");
  EXPECT_EQ(CheckEntryText(w.TxtRefTemp->text()), EntryCheck::Accepted);
  w.TxtRefTemp->setFocus();
  QTest::keyClick(w.TxtRefTemp, Qt::Key_Return);
  w.BtnOK->setFocus();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(WritesOf(kReferralTemperatureRegister), 0) << "a box as the unit filled it is not written back";
}

// Moving focus away from the emptied box and back twice raises no message and writes nothing. The
// empty box is reported only when OK is clicked, and the window stays open.
TEST_F(ViscRefTest, AnEmptyBoxWaitsForOk) {
  FrmViscRef& w = Opened();
  w.show();
  QApplication::setActiveWindow(&w);
  w.TxtRefTemp->setFocus();
  w.TxtRefTemp->selectAll();
  QTest::keyClick(w.TxtRefTemp, Qt::Key_Backspace);
  for (QLineEdit* elsewhere : {w.TxtTemp[0], w.TxtViscPoint[1]}) {
    elsewhere->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    w.TxtRefTemp->setFocus(Qt::MouseFocusReason);
  }
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(WritesOf(kReferralTemperatureRegister), 0);
  w.BtnOK->click();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "You must enter a referral temperature.");
  EXPECT_TRUE(w.isVisible());
}

// OK checks the temperature points first, then the viscosity points, then the referral
// temperature. Each click reports the first empty box, which the loop then fills by its object
// name. The fourth click closes the window after exactly three messages.
TEST_F(ViscRefTest, OkReportsTheFirstEmptyBoxInOrder) {
  FrmViscRef& w = Opened();
  w.TxtTemp[3]->clear();
  w.TxtViscPoint[0]->clear();
  w.TxtRefTemp->clear();
  const QStringList expected = {"You must enter a temperature point.", "You must enter a viscosity point.",
                                "You must enter a referral temperature."};
  for (const QString& message : expected) {
    w.BtnOK->click();
    EXPECT_EQ(dialogs.LastMessage().text, message);
    EXPECT_TRUE(w.isVisible());
    w.findChild<QLineEdit*>(message.contains("temperature point") ? "TxtTemp_3"
                            : message.contains("viscosity")      ? "TxtViscPoint_0"
                                                                 : "TxtRefTemp")
        ->setText("1");
  }
  w.BtnOK->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(dialogs.messages.size(), 3);
}

// The boolean parameter is passed to ConnectAs, and the name generator labels true as Simulated
// and false as Instrument.
class ViscRefOpens : public ViscRefTest, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(OnTheReachingUnit, ViscRefOpens, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Simulated" : "Instrument"); });

// The menu path must open the window already filled and selected, with no message and no error-log
// line, on either connection.
TEST_P(ViscRefOpens, FromTheMenuQuietly) {
  ConnectAs(kUnitVS31Quellmont, GetParam());
  MnuRefViscosity_Click();
  QCoreApplication::processEvents();  // the board configuration's button press is queued
  ASSERT_TRUE(WindowVisible<FrmViscRef>());
  FrmViscRef& w = Window<FrmViscRef>();
  EXPECT_TRUE(w.isEnabled());
  EXPECT_FALSE(w.TxtRefTemp->text().isEmpty());
  EXPECT_NE(w.CmbSource->currentIndex(), -1);
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(ErrorLogLines(), QStringList());
}

}  // namespace
