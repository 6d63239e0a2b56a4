/*
 * Exercises the referred density matrix window on a simulated legacy unit whose matrix holds known
 * values. `SetUp` sets temperatures 80 to 0 by row, densities 900 to 919 and referral register 27
 * = 2. `Read` shows the window, clears the request log and runs `ReadMaterialReference`, so only
 * that read's requests are counted. `NotAsked` lists the matrix registers the read skipped. The
 * tests cover how boxes map to registers, read-only filling, how register 27 becomes a list
 * position, a stop during the read, single-box writes, the OK checks on the table and a units
 * change.
 */
#include "configuration/FrmMatRef.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <bit>

#include "configuration/FrmBoardCfg.h"
#include "device/StartupTables.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/HyperlinkLabel.h"
#include "tests/app/GuardFixture.h"
#include "windows/Windows.h"

using namespace DensityMatrix;

namespace {

// Temperatures 80, 60, 40, 20, 0 from the top; densities 900 + box.
class FrmMatRefTest : public GuardTest {
 protected:
  void SetUp() override {
    GuardTest::SetUp();
    // `QFile::copy` refuses to overwrite, so the assertion also fails if a database file is
    // already in the program folder.
    ASSERT_TRUE(QFile::copy(VARNEL_SOURCE_DIR "/data/database.vdb", QDir(ProgramDir()).filePath("database.vdb")));
    InitialiseTables();  // the built-in lists that fill the units list
    ConnectUnit({.unitType = kUnitLegacy});
    SetFloat(4, 0);
    // With register 27 = 2 set below, the referral list should select index 2, since 4 - 2 = 2.
    sim.SetRegister(1, 4, 92);  // kg/m³
    for (int r = 0; r < kRows; ++r) SetFloat(TemperatureRegister(r), 80.0f - 20.0f * r);
    for (int i = 0; i < kDensities; ++i) SetFloat(DensityRegister(i), 900.0f + i);
    sim.SetRegister(1, 27, 2);
  }
  // The float's bits are stored unchanged in the 32-bit register, and `Float` reverses this for
  // read-back checks.
  void SetFloat(int reg, float value) { sim.SetRegister(1, reg, std::bit_cast<int32_t>(value)); }
  float Float(int reg) const { return std::bit_cast<float>(sim.Register(1, reg)); }
  FrmMatRef& Read() {
    FrmMatRef& w = Window<FrmMatRef>();
    w.show();
    w.activateWindow();
    // Processing events lets the show and activation settle before the request log is cleared.
    QCoreApplication::processEvents();
    sim.ClearRequests();
    w.ReadMaterialReference();
    return w;
  }
  // The registers of the matrix that no read asked for: the units (4), the
  // referral temperature (27), the temperatures and the densities (147 to 171).
  std::vector<int> NotAsked() const {
    std::vector<int> regs{4, 27};
    for (int r = 147; r <= 171; ++r) regs.push_back(r);
    // Any register read at least once is dropped, so an empty result means the read asked for
    // every one.
    std::erase_if(regs, [this](int r) { return ReadsOf(r) > 0; });
    return regs;
  }
};

}  // namespace

TEST_F(FrmMatRefTest, BoxesMapToTheirRegisters) {
  // Temperature registers run downwards: row 0 is 151 and row 4 is 147, so row r is 151 - r.
  EXPECT_EQ(TemperatureRegister(0), 151);
  EXPECT_EQ(TemperatureRegister(4), 147);
  const int first[] = {168, 164, 160, 156, 152};
  // Each row's densities are consecutive from `first[r]`. For example, box 6 is row 1, column 2,
  // which is 164 + 2 = 166.
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCurves; ++c) EXPECT_EQ(DensityRegister(r * kCurves + c), first[r] + c) << r << " " << c;
}

TEST_F(FrmMatRefTest, EveryControlIsThereByName) {
  FrmMatRef& w = Window<FrmMatRef>();
  for (const char* name : {"barUnitType", "CmbUnits", "Label7", "Label1", "Label2", "TxtTemp_0", "TxtTemp_4",
                           "TxtRefEntry_0", "TxtRefEntry_19", "Label6", "Label3", "CmbRefTemp", "BtnOK", "Line1",
                           "Line8", "LblSlave", "LblSerial"})
    EXPECT_TRUE(w.findChild<QWidget*>(QLatin1String(name))) << name;
  EXPECT_EQ(w.windowTitle(), "Referred Density Matrix");
  EXPECT_EQ(w.size(), QSize(441, 257));
  EXPECT_EQ(w.CmbUnits->ListCount(), 4);
  EXPECT_EQ(w.CmbUnits->List(1), QString::fromUtf8("kg/m³"));
  // Before any read, the units list has four entries and no selection.
  EXPECT_EQ(w.CmbUnits->ListIndex(), -1);
}

TEST_F(FrmMatRefTest, ReadFillsTheMatrixWithReadsOnly) {
  FrmMatRef& w = Read();
  EXPECT_EQ(NotAsked(), std::vector<int>{});
  EXPECT_TRUE(WrittenRegisters().empty());
  EXPECT_EQ(w.CmbUnits->Text(), QString::fromUtf8("kg/m³"));
  EXPECT_EQ(w.TxtTemp[0]->text(), "80");
  EXPECT_EQ(w.TxtTemp[4]->text(), "0");
  EXPECT_EQ(w.TxtRefEntry[0]->text(), "900");
  EXPECT_EQ(w.TxtRefEntry[19]->text(), "919");
  EXPECT_EQ(w.CmbRefTemp->ListCount(), 5);
  EXPECT_EQ(w.CmbRefTemp->ListIndex(), 2);  // 4 - register 27
  EXPECT_TRUE(w.isEnabled());
  EXPECT_EQ(gSuppressEvents, 0);
  EXPECT_FALSE(gAbortableOperation);
}

TEST_F(FrmMatRefTest, ReferralTemperatureFromRegister27) {
  struct Case {
    const char* what;
    int32_t value;
    bool fails;
    int position;
  };
  // Register 27 counts from the bottom: 4 selects the top entry and 0 the bottom one. Values 5 and
  // -1 are out of range, and like a failed read they leave nothing selected.
  const Case cases[] = {{"top", 4, false, 0}, {"bottom", 0, false, 4}, {"five", 5, false, -1},
                        {"minus one", -1, false, -1}, {"failed read", 2, true, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim.SetRegister(1, 27, c.value);
    sim.SetSupported(1, 27, !c.fails);
    FrmMatRef& w = Read();
    EXPECT_EQ(w.CmbRefTemp->ListIndex(), c.position);
    EXPECT_TRUE(WrittenRegisters().empty());
    // With nothing selected, OK refuses with a message and the window stays open.
    if (c.position < 0) {
      dialogs.messages.clear();
      w.BtnOK->click();
      ASSERT_FALSE(dialogs.messages.isEmpty());
      EXPECT_EQ(dialogs.LastMessage().text, "You must select the reference temperature.");
      EXPECT_TRUE(w.isVisible());
    }
  }
  sim.SetSupported(1, 27, true);
  FrmMatRef& w = Read();
  // Picking index 4 writes 4 - 4 = 0 to register 27 and nothing else.
  w.CmbRefTemp->SetListIndex(4);
  EXPECT_EQ(WrittenRegisters(), std::vector<int>{27});
  EXPECT_EQ(sim.Register(1, 27), 0);
}

TEST_F(FrmMatRefTest, AStopEndsTheReadSilently) {
  FrmMatRef& w = Window<FrmMatRef>();
  w.show();
  int reads = 0;
  // The stop comes while the third temperature is read.
  sim.ClearRequests();
  link.afterSend = [&] {
    // The abort is raised after the fourth request is sent. That value is still shown, and the
    // read stops before the next one.
    if (++reads == 4) gAbortRequested = true;
  };
  w.ReadMaterialReference();
  link.afterSend = nullptr;
  EXPECT_EQ(sim.RequestCount(), 4);
  // The third temperature is filled and the fourth is not. The window is left enabled, no message
  // is shown and the abort flag is left set.
  EXPECT_EQ(w.TxtTemp[2]->text(), "40");
  EXPECT_TRUE(w.TxtTemp[3]->text().isEmpty());
  EXPECT_TRUE(w.TxtRefEntry[0]->text().isEmpty());
  EXPECT_TRUE(w.isEnabled());
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(gAbortRequested);
}

// The read can be stopped, and it gives back the Abort of the board
// configuration view it was opened from, whether that view runs or not.
TEST_F(FrmMatRefTest, TheReadIsAbortableAndLeavesTheCallersAbort) {
  for (const bool viewRunning : {false, true}) {
    SCOPED_TRACE(viewRunning);
    gAbortableOperation = viewRunning;
    bool abortableWhileReading = true;
    // The flag is sampled after every request, so a single request made while not abortable fails
    // the check.
    link.afterSend = [&] { abortableWhileReading = abortableWhileReading && gAbortableOperation; };
    Read();
    link.afterSend = nullptr;
    EXPECT_TRUE(abortableWhileReading);
    // Afterwards the flag is back to what the caller had, whether that was true or false.
    EXPECT_EQ(gAbortableOperation, viewRunning);
  }
}

TEST_F(FrmMatRefTest, ATemperatureIsWrittenAndTheListRebuilt) {
  FrmMatRef& w = Read();
  w.TxtTemp[2]->setFocus();
  w.TxtTemp[2]->clear();
  // The box rejects the letter, so only "25.125" is typed and written.
  QTest::keyClicks(w.TxtTemp[2], "25.125x");  // a letter has no place in a number
  EXPECT_EQ(w.TxtTemp[2]->text(), "25.125");
  QTest::keyClick(w.TxtTemp[2], Qt::Key_Return);
  // Row 2 writes register 151 - 2 = 149. The referral list's entry 2 is rebuilt with the new text
  // and stays selected.
  EXPECT_EQ(WrittenRegisters(), std::vector<int>{149});
  EXPECT_EQ(Float(149), 25.125f);
  EXPECT_EQ(w.CmbRefTemp->List(2), "25.125");
  EXPECT_EQ(w.CmbRefTemp->ListIndex(), 2);
}

TEST_F(FrmMatRefTest, ADensityIsWrittenToItsRegister) {
  FrmMatRef& w = Read();
  w.TxtRefEntry[6]->setFocus();
  w.TxtRefEntry[6]->clear();
  QTest::keyClicks(w.TxtRefEntry[6], "998.5x");
  EXPECT_EQ(w.TxtRefEntry[6]->text(), "998.5");
  QTest::keyClick(w.TxtRefEntry[6], Qt::Key_Return);
  EXPECT_EQ(WrittenRegisters(), std::vector<int>{166});
  EXPECT_EQ(Float(166), 998.5f);
  w.TxtRefEntry[6]->selectAll();
  // An empty density is refused with a message, nothing is written, and the box shows the unit's
  // last value again.
  QTest::keyClick(w.TxtRefEntry[6], Qt::Key_Backspace);
  QTest::keyClick(w.TxtRefEntry[6], Qt::Key_Return);
  EXPECT_EQ(dialogs.LastMessage().text, "You must supply a density.");
  EXPECT_EQ(WrittenRegisters(), std::vector<int>{166});
  EXPECT_EQ(w.TxtRefEntry[6]->text(), "998.5") << "the unit's value again";
}

TEST_F(FrmMatRefTest, OkChecksTheTable) {
  struct Case {
    const char* what;
    std::array<const char*, kRows> temperatures;
    const char* density0;
    const char* message;  // "" closes silently
  };
  // Box 7 holds a density. Every case closes the window, with a warning or without, and OK never
  // writes to the unit.
  const Case cases[] = {
      {"in order", {"80", "60", "40", "20", "0"}, "900", ""},
      {"duplicate", {"80", "60", "60", "20", "0"}, "900", "The matrix will not work with more than one temperature the same."},
      {"upside down", {"0", "20", "40", "60", "80"}, "900",
       "The matrix will not work if the temperatures are not in sequence, lowest at the bottom."},
      {"duplicate before order", {"80", "60", "40", "40", "20"}, "900",
       "The matrix will not work with more than one temperature the same."},
      {"zero density", {"80", "60", "40", "20", "0"}, "0.000", "The matrix will not work if any of the densities are zero."},
  };
  FrmMatRef& w = Read();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    w.show();
    for (int r = 0; r < kRows; ++r) w.TxtTemp[static_cast<size_t>(r)]->setText(QLatin1String(c.temperatures[static_cast<size_t>(r)]));
    w.TxtRefEntry[7]->setText(QLatin1String(c.density0));
    w.BtnOK->click();
    if (*c.message) {
      ASSERT_EQ(dialogs.messages.size(), 1);
      EXPECT_EQ(dialogs.LastMessage().text, c.message);
      EXPECT_EQ(dialogs.LastMessage().title, "WARNING!");
    } else {
      EXPECT_TRUE(dialogs.messages.isEmpty());
    }
    EXPECT_FALSE(w.isVisible());
  }
  EXPECT_TRUE(WrittenRegisters().empty());
}

TEST_F(FrmMatRefTest, OtherUnitsAreWrittenAndEverythingReadAgain) {
  FrmMatRef& w = Read();
  Window<FrmBoardCfg>();
  // Code 1 makes the board window's first output show the units of register 4, so the change must
  // reach that label.
  gOutputVariableCode[0] = 1;  // referred density: units of register 4
  sim.ClearRequests();
  // Index 3 writes 94 to register 4, and the board window's label becomes lb/ft³. The whole matrix
  // is then read again, as `NotAsked` being empty shows.
  w.CmbUnits->SetListIndex(3);
  EXPECT_EQ(WrittenRegisters(), std::vector<int>{4});
  EXPECT_EQ(sim.Register(1, 4), 94);
  EXPECT_EQ(Window<FrmBoardCfg>().LblOutUnits[0]->Caption(), QString::fromUtf8("lb/ft³"));
  EXPECT_EQ(w.CmbUnits->ListIndex(), 3);
  EXPECT_EQ(NotAsked(), std::vector<int>{});
}
