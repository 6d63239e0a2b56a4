// The dynamic viscometer's configuration window against the simulated
// instrument: its load, its edits and the rule that only what the user typed
// is written on a focus loss.
#include "configuration/frmDynamicBoardCfg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstring>

#include "device/StartupTables.h"
#include "platform/Profile.h"
#include "platform/Twips.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/Gauge.h"
#include "platform/forms/OptionGroup.h"
#include "platform/forms/Shapes.h"
#include "tests/app/GuardFixture.h"
#include "windows/FrmError.h"
#include "windows/Windows.h"
#include "support/ShippedDatabase.h"

namespace {

using Identity = InstrumentSim::Identity;

class DynamicBoardCfgTest : public GuardTest {
 protected:
  // Defaults to V1.11 with a second analogue output, which is the full layout.
  static Identity Dynamic(const char* version = "V1.11", bool secondOutput = true) {
    return {.unitType = kUnitVS31Dynamic, .softwareVersion = QLatin1String(version), .secondOutput = secondOutput};
  }
  void SetUp() override {
    GuardTest::SetUp();
    // The built-in option lists with the shipped database, as at start-up.
    ASSERT_TRUE(StartWithShippedDatabase(ProgramDir()));
  }
  // Seeds the range as 0 to 100 and registers 10=9, 137=2, 3=92, 5=32 and 9=3. The load test turns
  // these into dynamic viscosity, the medium bubble filter, the density list's index 1, °C and
  // averaging index 3. The request log is cleared before opening so that only the load's own
  // traffic is counted.
  void Open(const Identity& identity = Dynamic()) {
    ConnectUnit(identity);
    SetSimFloat(140, 0);
    SetSimFloat(141, 100);
    sim.SetRegister(1, 10, 9);
    sim.SetRegister(1, 137, 2);
    sim.SetRegister(1, 3, 92);
    sim.SetRegister(1, 5, 32);
    sim.SetRegister(1, 421, 0);
    sim.SetRegister(1, 9, 3);
    sim.ClearRequests();
    Reopen();
  }
  // The ASSERT inside this void helper ends only the helper, not the calling test.
  void Reopen() {
    picBoardConfiguration_Click();
    ASSERT_TRUE(Cfg().isVisible());
  }
  static frmDynamicBoardCfg& Cfg() { return Window<frmDynamicBoardCfg>(); }
  void SetSimFloat(int reg, float value) {
    int32_t image;
    std::memcpy(&image, &value, 4);
    sim.SetRegister(1, reg, image);
  }
  // Reverses SetSimFloat, reading the register's 32-bit image back as a float.
  float SimFloat(int reg) const {
    const int32_t image = sim.Register(1, reg);
    float value;
    std::memcpy(&value, &image, 4);
    return value;
  }
  // The start registers of the requests of a function, in order.
  // Every register a read asked for, in order (a register read alone is
  // asked with the next, whose read then takes its value); a write's first.
  std::vector<int> Registers(int function) const {
    std::vector<int> regs;
    for (const QByteArray& r : sim.Requests()) {
      // Frames shorter than six bytes, or whose byte 1 is another function code, are skipped. The
      // start register is big-endian in bytes 2 and 3. For function 3, bytes 4 and 5 give the
      // count and every register in the run is listed, so a read at 9 with count 3 yields 9, 10
      // and 11.
      if (r.size() < 6 || uint8_t(r[1]) != function) continue;
      const int first = (uint8_t(r[2]) << 8) | uint8_t(r[3]);
      const int count = function == 3 ? (uint8_t(r[4]) << 8) | uint8_t(r[5]) : 1;
      for (int k = 0; k < count; ++k) regs.push_back(first + k);
    }
    return regs;
  }
  // Each write as register and the 32-bit value sent.
  std::vector<std::pair<int, int32_t>> Writes() const {
    std::vector<std::pair<int, int32_t>> writes;
    // Only function 16 frames of at least 11 bytes are counted. The value is assembled big-endian
    // from bytes 7 to 10, so each write records only its first 32 bits.
    for (const QByteArray& r : sim.Requests())
      if (r.size() >= 11 && uint8_t(r[1]) == 16)
        writes.emplace_back((uint8_t(r[2]) << 8) | uint8_t(r[3]),
                            int32_t((uint8_t(r[7]) << 24) | (uint8_t(r[8]) << 16) | (uint8_t(r[9]) << 8) | uint8_t(r[10])));
    return writes;
  }
  // The FocusOut event is sent straight to the box, so its handler runs without focus really
  // moving. This lets a test trigger the focus-loss write on its own.
  static void LoseFocus(QLineEdit* box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
  }
  static void Type(QLineEdit* box, const QString& keys) { QTest::keyClicks(box, keys); }
  static void Enter(QLineEdit* box) { QTest::keyClick(box, Qt::Key_Return); }
};

}  // namespace

// Indexed controls are found by the name with its index suffix, such as "txtVFactor_5". Sizes and
// positions are compared after conversion from twips.
TEST_F(DynamicBoardCfgTest, EveryControlIsThereByNameWithItsCaption) {
  frmDynamicBoardCfg& cfg = Cfg();
  const char* names[] = {"barUnitType", "Label15", "lblSlave", "Label17", "lblSerial", "Label1", "Frame5",
                         "lblRefDensity", "txtRefDensity", "lblDensityUnits2", "lblRefTemperature",
                         "txtRefTemperature", "lblTemperatureUnits", "Frame3", "btnBubbleFilterOff",
                         "btnBubbleFilterMedium", "btnBubbleFilterHigh", "Frame6", "Label3", "cmbTemperatureUnits",
                         "Label10", "cmbDensityUnits", "Label11", "cmbDynViscosityUnits", "Label13",
                         "cmbKinViscosityUnits", "fraVFactors", "lblRange1Heading", "lblRange2Heading",
                         "lblVFactor_5", "txtVFactor_5", "lblHiddenVFactor", "txtHiddenVFactor",
                         "btnRestoreVFactors", "Label4", "Frame4", "cmbAveraging", "Label12", "Label2",
                         "btnEnteredValue", "btnFromBaseDensity", "btnFromRefDensity", "lblLineDensity",
                         "txtLineDensity", "lblDensityUnits", "lblOutputsHeading", "ShpBackPanel", "ggeAnalogue_1",
                         "lblValue_1", "ShpAlarm_1", "fraAOUT1", "btnDynamic", "btnKinematic", "btnDensity",
                         "btnTemperature", "Label8", "txt4mALimit", "Label9", "txt20mALimit", "lblAOUTUnits",
                         "shpBackPanelAOUT2", "fraAOUT2", "lbl4mAAOUT2Legend", "txt4mAAOUT2", "lbl20mAAOUT2Legend",
                         "txt20mAAOUT2", "lblUnitsAOUT2", "btnOK"};
  for (const char* name : names) EXPECT_TRUE(cfg.findChild<QWidget*>(QLatin1String(name))) << name;
  EXPECT_EQ(cfg.windowTitle(), "VS31 Dynamic Viscometer");
  EXPECT_EQ(cfg.size(), Twips::Size(9375, 7335));
  EXPECT_EQ(cfg.fraAOUT2->geometry(), Twips::Rect(7920, 4680, 1335, 2040));
  EXPECT_EQ(cfg.lblOutputsHeading->width(), Twips::ToPixels(8655));
  EXPECT_EQ(cfg.ggeAnalogue[0]->size(), Twips::Size(990, 510));
  EXPECT_TRUE(cfg.btnBubbleFilterMedium->isChecked());
  EXPECT_TRUE(cfg.ShpAlarm[0]->isHidden());
  EXPECT_TRUE(cfg.txtRefDensity->isHidden());
  EXPECT_TRUE(cfg.btnFromRefDensity->isHidden());
  EXPECT_TRUE(cfg.cmbKinViscosityUnits->isHidden());
  EXPECT_EQ(cfg.btnFromBaseDensity->text(), "From base density  @ 15°C / 60°F");
  EXPECT_EQ(cfg.lblAOUTUnits->text(), "(Units: \?\?\?)");
}

TEST_F(DynamicBoardCfgTest, SystemUnitsCaptionsEndBeforeTheirLists) {
  frmDynamicBoardCfg& cfg = Cfg();
  const std::pair<QLabel*, QWidget*> rows[] = {{cfg.Label3, cfg.cmbTemperatureUnits},
                                               {cfg.Label10, cfg.cmbDensityUnits},
                                               {cfg.Label11, cfg.cmbDynViscosityUnits},
                                               {cfg.Label13, cfg.cmbKinViscosityUnits}};
  // The end of each caption is its x plus the advance of its trimmed text. That point must lie
  // left of its list, and the list must sit wholly inside Frame6.
  for (const auto& [caption, list] : rows) {
    const int end = caption->x() + caption->fontMetrics().horizontalAdvance(caption->text().trimmed());
    EXPECT_LT(end, list->x()) << caption->text().toStdString();
    EXPECT_TRUE(cfg.Frame6->rect().contains(list->geometry())) << caption->text().toStdString();
  }
}

// The direct reads only have to appear in this order within the full read sequence. Reads made by
// the selection handlers may fall between them, and at counts how many were matched in order.
TEST_F(DynamicBoardCfgTest, LoadReadsInOrderAndFillsTheWindow) {
  Open();
  // The direct reads, with the reads of the handlers the selections raise.
  const std::vector<int> reads = Registers(3);
  const std::vector<int> direct = {10, 140, 141, 9, 137, 426, 427, 428, 422, 423, 424, 55, 1, 3, 5, 421};
  size_t at = 0;
  for (int reg : reads)
    if (at < direct.size() && reg == direct[at]) ++at;
  EXPECT_EQ(at, direct.size());
  frmDynamicBoardCfg& cfg = Cfg();
  EXPECT_TRUE(cfg.btnDynamic->isChecked());
  EXPECT_TRUE(cfg.btnBubbleFilterMedium->isChecked());
  EXPECT_EQ(cfg.cmbAveraging->ListIndex(), 3);
  EXPECT_EQ(cfg.cmbDensityUnits->ListIndex(), 1);
  EXPECT_EQ(cfg.cmbKinViscosityUnits->Text(), "cSt");
  EXPECT_EQ(cfg.txt20mALimit->text(), "100");
  EXPECT_EQ(cfg.lblAOUTUnits->text(), "(Units: cP)");
  EXPECT_EQ(cfg.lblUnitsAOUT2->text(), "(Units: °C)");
  EXPECT_EQ(gOutVariableRegister[3][0], 289);
  EXPECT_EQ(gOut20mAValue[3][0], 100.0f);
  // Every opening sets the line density source to the referred density.
  EXPECT_EQ(Writes(), (std::vector<std::pair<int, int32_t>>{{54, 2}}));
  EXPECT_TRUE(cfg.txtRefDensity->isVisible());
  EXPECT_TRUE(cfg.txtRefTemperature->isVisible());
  EXPECT_FALSE(cfg.txtLineDensity->isVisible());
  EXPECT_EQ(cfg.lblOutputsHeading->text(), "Outputs");
  EXPECT_TRUE(cfg.ggeAnalogue[1]->isVisible());
  EXPECT_GE(ReadsOf(142), 1);
}

// Register 10 at 5 has no button. The load writes 9 once and checks Dynamic, and a second opening
// then finds 9 and writes nothing more to 10.
TEST_F(DynamicBoardCfgTest, AVariableWithoutAButtonBecomesDynamicViscosityOnce) {
  ConnectUnit(Dynamic());
  sim.SetRegister(1, 10, 5);
  picBoardConfiguration_Click();
  EXPECT_TRUE(Cfg().btnDynamic->isChecked());
  EXPECT_EQ(sim.Register(1, 10), 9);
  EXPECT_EQ(WritesOf(10), 1);
  sim.ClearRequests();
  Reopen();
  EXPECT_TRUE(Cfg().btnDynamic->isChecked());
  EXPECT_EQ(WritesOf(10), 0);
  EXPECT_EQ(WritesOf(54), 1) << "54 is written on every opening";
}

// The refused read of register 10 ends the load. None of the later registers is read and nothing
// is written, the error window shows its message, and the kinematic list, cleared beforehand,
// still shows cSt.
TEST_F(DynamicBoardCfgTest, AFailedReadEndsTheLoadWithTheMessage) {
  ConnectUnit(Dynamic());
  sim.SetRegister(1, 3, 92);
  Cfg().cmbKinViscosityUnits->Clear();
  sim.SetSupported(1, 10, false);
  clock.SetStep(1000);  // the error window's 10 s pass at once
  sim.ClearRequests();
  picBoardConfiguration_Click();
  for (int reg : {137, 426, 55, 1, 3, 5, 421}) EXPECT_EQ(ReadsOf(reg), 0) << reg;
  EXPECT_EQ(ReadsOf(9, 10), 0) << "9 is asked only in the refused read of its run, 9 to 11";
  EXPECT_TRUE(Writes().empty());
  FrmError& error = Window<FrmError>();
  EXPECT_EQ(error.windowTitle(), "Communications Error");
  EXPECT_EQ(error.LblError->text(), "Unable to read one or more parts of the configuration.");
  EXPECT_EQ(Cfg().cmbKinViscosityUnits->Text(), "cSt");
  EXPECT_GE(ReadsOf(140), 1) << "the live tables are still rebuilt";
}

// A count of 0 selects Off, 1 to 3 select Medium, 4 and above select High, and -1 falls back to
// Medium. Showing the selection never writes 137.
TEST_F(DynamicBoardCfgTest, TrapCountSelectsTheBubbleFilter) {
  ConnectUnit(Dynamic());
  const struct {
    int32_t count;
    QRadioButton* frmDynamicBoardCfg::*button;
  } cases[] = {{0, &frmDynamicBoardCfg::btnBubbleFilterOff},    {1, &frmDynamicBoardCfg::btnBubbleFilterMedium},
               {3, &frmDynamicBoardCfg::btnBubbleFilterMedium}, {4, &frmDynamicBoardCfg::btnBubbleFilterHigh},
               {5, &frmDynamicBoardCfg::btnBubbleFilterHigh},   {-1, &frmDynamicBoardCfg::btnBubbleFilterMedium}};
  for (const auto& c : cases) {
    sim.SetRegister(1, 137, c.count);
    sim.ClearRequests();
    picBoardConfiguration_Click();
    EXPECT_TRUE((Cfg().*c.button)->isChecked()) << c.count;
    EXPECT_EQ(WritesOf(137), 0) << c.count;
  }
}

// Only V1.10 reads 422 to 424 and shows the first-range column. Below V1.10, the factor boxes are
// moved into the columns of the hidden and fifth factors.
TEST_F(DynamicBoardCfgTest, SoftwareVersionDecidesTheVFactorColumns) {
  for (const char* version : {"V1.09", "V1.10"}) {
    SCOPED_TRACE(version);
    const bool twoRanges = QLatin1String(version) == QLatin1String("V1.10");
    Open(Dynamic(version));
    frmDynamicBoardCfg& cfg = Cfg();
    for (int reg : {422, 423, 424}) EXPECT_EQ(ReadsOf(reg) > 0, twoRanges) << reg;
    // Before V1.10, 426 to 428 are a run of three between gaps: read whole for 426, and again for 428.
    EXPECT_EQ(ReadsOf(426), twoRanges ? 1 : 2);
    EXPECT_EQ(cfg.lblRange1Heading->isVisible(), twoRanges);
    EXPECT_EQ(cfg.txtVFactor[3]->isVisible(), twoRanges);
    EXPECT_EQ(cfg.txtVFactor[0]->x(), twoRanges ? cfg.txtHiddenVFactor->x() : cfg.txtVFactor[3]->x());
    EXPECT_EQ(cfg.lblVFactor[2]->x(), twoRanges ? cfg.lblHiddenVFactor->x() : cfg.lblVFactor[5]->x());
    // The window and the port are closed so that the next version's Open connects afresh.
    cfg.btnOK->click();
    gCommsManager().ClosePort();
  }
}

// Without a second output the heading loses its plural and ends at the right edge of fraAOUT1. The
// second output's widgets are hidden, and neither its range (142 and 143) nor register 11 is read.
TEST_F(DynamicBoardCfgTest, WithoutASecondOutputOneGaugeAndNoReadOfItsRange) {
  Open(Dynamic("V1.11", false));
  frmDynamicBoardCfg& cfg = Cfg();
  EXPECT_EQ(cfg.lblOutputsHeading->text(), "Output");
  EXPECT_EQ(cfg.lblOutputsHeading->width(), cfg.fraAOUT1->x() + cfg.fraAOUT1->width() - cfg.lblOutputsHeading->x());
  for (QWidget* w : std::initializer_list<QWidget*>{cfg.fraAOUT2, cfg.ggeAnalogue[1], cfg.lblValue[1],
                                                    cfg.shpBackPanelAOUT2})
    EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
  EXPECT_TRUE(cfg.ggeAnalogue[0]->isVisible());
  EXPECT_EQ(ReadsOf(142) + ReadsOf(143), 0);
  EXPECT_EQ(ReadsOf(11), 0);
}

// A units value of 95 matches no list entry, so nothing is selected, and neither density register
// is written to force a match.
TEST_F(DynamicBoardCfgTest, AUnitsValueOutsideTheListLeavesNoSelection) {
  ConnectUnit(Dynamic());
  sim.SetRegister(1, 3, 95);
  picBoardConfiguration_Click();
  EXPECT_EQ(Cfg().cmbDensityUnits->ListIndex(), -1);
  EXPECT_EQ(WritesOf(3) + WritesOf(4), 0);
}

// The click writes only 10=10. The output register becomes 290 and the caption cSt, and 140 is
// read three times.
TEST_F(DynamicBoardCfgTest, KinematicWritesTheVariableAndRebuildsTheLiveTables) {
  Open();
  ASSERT_TRUE(gBoardCfgLiveActive);
  sim.ClearRequests();
  Cfg().btnKinematic->click();
  EXPECT_EQ(Writes(), (std::vector<std::pair<int, int32_t>>{{10, 10}}));
  EXPECT_EQ(ReadsOf(140), 3) << "units caption, after the write, live tables";
  EXPECT_EQ(gOutVariableRegister[3][0], 290);
  EXPECT_EQ(Cfg().lblAOUTUnits->text(), "(Units: cSt)");
}

// Each choice writes 137 and then 138: Off gives 0 and 500, High gives 4 and 1, and Medium gives 2
// and 5. Choosing the filter already set writes nothing.
TEST_F(DynamicBoardCfgTest, BubbleFilterWritesItsPairInOrder) {
  Open();
  sim.ClearRequests();
  Cfg().btnBubbleFilterOff->click();
  Cfg().btnBubbleFilterHigh->click();
  Cfg().btnBubbleFilterMedium->click();
  Cfg().btnBubbleFilterMedium->click();  // no change, nothing written
  EXPECT_EQ(Writes(),
            (std::vector<std::pair<int, int32_t>>{{137, 0}, {138, 500}, {137, 4}, {138, 1}, {137, 2}, {138, 5}}));
}

// The density choice at index 0 writes 91 to both registers 3 and 4, then rereads 55 once, and the
// reference caption becomes g/cc.
TEST_F(DynamicBoardCfgTest, DensityUnitsGoToBothDensityRegisters) {
  Open();
  sim.ClearRequests();
  Cfg().cmbDensityUnits->setCurrentIndex(0);
  emit Cfg().cmbDensityUnits->activated(0);
  EXPECT_EQ(Writes(), (std::vector<std::pair<int, int32_t>>{{3, 91}, {4, 91}}));
  EXPECT_EQ(ReadsOf(55), 1);
  EXPECT_EQ(Cfg().lblDensityUnits2->text(), "g/cc");
}

// Temperature index 1 writes 33 to register 5 and averaging index 5 writes 5 to register 9. The
// second output's caption follows the change to °F.
TEST_F(DynamicBoardCfgTest, OtherListsWriteTheirRegisters) {
  Open();
  sim.ClearRequests();
  Cfg().cmbTemperatureUnits->setCurrentIndex(1);
  emit Cfg().cmbTemperatureUnits->activated(1);
  Cfg().cmbAveraging->setCurrentIndex(5);
  emit Cfg().cmbAveraging->activated(5);
  EXPECT_EQ(Writes(), (std::vector<std::pair<int, int32_t>>{{5, 33}, {9, 5}}));
  EXPECT_EQ(Cfg().lblUnitsAOUT2->text(), "(Units: °F)");
}

TEST_F(DynamicBoardCfgTest, NumberBoxKeysFollowTheDataTypeAndTheLocale) {
  Open();
  Profile::WriteWinIni("intl", "sDecimal", ",");
  frmDynamicBoardCfg& cfg = Cfg();
  const struct {
    QLineEdit* box;
    const char* typed;
    const char* shown;
  } cases[] = {
      // A key whose loss would change the number (the other decimal symbol,
      // an exponent where the box takes none) goes in, and Enter refuses the
      // entry; a letter is dropped.
      {cfg.txtRefDensity, "1.,5", "1.,5"},  {cfg.txtVFactor[0], "1,5E3x", "1,5E3"},
      {cfg.txtVFactor[4], "2e-7", "2e-7"},  {cfg.txt4mALimit, "1,5E3", "1,5E3"},
      {cfg.txtRefTemperature, "-2a", "-2"}, {cfg.txt20mAAOUT2, "--1", "--1"},
  };
  for (const auto& c : cases) {
    c.box->clear();
    Type(c.box, QLatin1String(c.typed));
    EXPECT_EQ(c.box->text(), QString::fromUtf8(c.shown)) << c.typed;
  }
  sim.ClearRequests();
  for (QLineEdit* refused : {cfg.txtRefDensity, cfg.txt4mALimit}) {
    dialogs.messages.clear();
    Enter(refused);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.LastMessage().text, "Value must be a valid number.");
    // gEntryHandled is cleared before the next box, so each refused Enter starts from the same
    // state.
    gEntryHandled = false;
  }
  EXPECT_TRUE(WrittenRegisters().empty());
  cfg.txtRefDensity->clear();
  Type(cfg.txtRefDensity, QStringLiteral("1,5"));
  // With the comma symbol in force, "1,5" is accepted and register 55 receives 1.5.
  Enter(cfg.txtRefDensity);
  EXPECT_FLOAT_EQ(SimFloat(55), 1.5f);
  // "--1" passes the key filter but is refused on Enter with a Format Error, and 143 is not
  // written.
  Enter(cfg.txt20mAAOUT2);
  EXPECT_EQ(dialogs.LastMessage().title, "Format Error");
  EXPECT_EQ(dialogs.LastMessage().text, "Value must be a valid number.");
  EXPECT_EQ(WritesOf(143), 0);
}

// Enter writes 141 once with 250, and the focus loss that follows writes nothing more. The live 20
// mA value takes the new number.
TEST_F(DynamicBoardCfgTest, EnterThenTabWritesOnce) {
  Open();
  sim.ClearRequests();
  QLineEdit* box = Cfg().txt20mALimit;
  box->clear();
  Type(box, "250");
  Enter(box);
  LoseFocus(box);
  EXPECT_EQ(WritesOf(141), 1);
  EXPECT_FLOAT_EQ(SimFloat(141), 250.0f);
  EXPECT_EQ(gOut20mAValue[3][0], 250.0f);
}

// A focus loss on the box as it was loaded writes nothing. Once the user has emptied it, a focus
// loss gives "You must supply a value." and still writes nothing. After "5" is typed, the focus
// loss writes 140 once.
TEST_F(DynamicBoardCfgTest, OnlyAnEditedBoxIsWrittenOnAFocusLoss) {
  Open();
  sim.ClearRequests();
  frmDynamicBoardCfg& cfg = Cfg();
  LoseFocus(cfg.txt4mALimit);  // as the load filled it
  EXPECT_EQ(WritesOf(140), 0);
  QTest::keyClick(cfg.txt4mALimit, Qt::Key_End);
  QTest::keyClick(cfg.txt4mALimit, Qt::Key_Backspace);
  LoseFocus(cfg.txt4mALimit);  // emptied by the user
  EXPECT_EQ(dialogs.LastMessage().title, "General Error");
  EXPECT_EQ(dialogs.LastMessage().text, "You must supply a value.");
  EXPECT_EQ(WritesOf(140), 0);
  Type(cfg.txt4mALimit, "5");
  LoseFocus(cfg.txt4mALimit);
  EXPECT_EQ(WritesOf(140), 1);
}

// The live value follows the text as it stood before each key: after "12" it is 1, from the "1".
// After "x" in the second output's box, which held no earlier number, it stays 0.
TEST_F(DynamicBoardCfgTest, TypingMovesTheLiveRangeWithTheTextBeforeTheKey) {
  Open();
  QLineEdit* box = Cfg().txt4mALimit;
  box->clear();
  Type(box, "12");
  EXPECT_EQ(gOut4mAValue[3][0], 1.0f);
  Type(Cfg().txt4mAAOUT2, "x");
  EXPECT_EQ(gOut4mAValue[3][1], 0.0f);
}

// Both OK and close() stop the live view. Once the deferred deletes have run, the closed window no
// longer exists.
TEST_F(DynamicBoardCfgTest, OkAndTheTitleBarCloseBothStopTheLiveView) {
  Open();
  ASSERT_TRUE(gBoardCfgLiveActive);
  Cfg().btnOK->click();
  EXPECT_FALSE(gBoardCfgLiveActive);
  EXPECT_FALSE(Cfg().isVisible());
  Reopen();
  ASSERT_TRUE(gBoardCfgLiveActive);
  Cfg().close();
  EXPECT_FALSE(gBoardCfgLiveActive);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ExistingWindow<frmDynamicBoardCfg>(), nullptr);
}
