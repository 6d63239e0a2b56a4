/*
 * Tests the register editor in two layers: the pure search and movement helpers, checked against
 * tables of cases, and the frmRegRW window, driven by filling its boxes and clicking Read or
 * Write. RegisterEditorSimTest runs against a simulated unit and replaces the editor's notice
 * seam, so a board-reset notice is recorded instead of shown. RegisterEditorOnlineTest connects a
 * simulated instrument through GuardTest. It checks which requests reach the instrument and how
 * queued faults show in the window. Lamp state is read back through Lit, which turns the three LED
 * fills into one short string, so each expectation compares a single text.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <bit>

#include "app/FrmVNLmain.h"
#include "app/HeldInput.h"
#include "configuration/SimulatedUnitFixture.h"
#include "connection/FrmComms.h"
#include "connection/FrmDirect.h"
#include "device/CCommsManager.h"
#include "device/ConnectedUnit.h"
#include "platform/forms/Shapes.h"
#include "registertools/RegisterEditor.h"
#include "registertools/frmRegRW.h"
#include "support/FakeClock.h"
#include "support/WindowSystemInput.h"
#include "tests/app/GuardFixture.h"
#include "windows/Windows.h"

namespace {

using RegisterEditor::MoveHighlight;
using RegisterEditor::Search;
using RegisterEditor::SearchNext;
using RegisterEditor::SearchTyped;

// Which lamps are lit: "R", "Y", "G" in that order.
QString Lit(frmRegRW& w) {
  QString lit;
  // A lamp counts as lit only when its fill is exactly the full colour. Any other fill leaves the
  // letter out, so "RG" means red and green are lit and yellow is not.
  if (w.shpRedLED->FillColor() == QColor(255, 0, 0)) lit += 'R';
  if (w.shpYellowLED->FillColor() == QColor(255, 255, 0)) lit += 'Y';
  if (w.shpGreenLED->FillColor() == QColor(0, 255, 0)) lit += 'G';
  return lit;
}

// ---- The search and key movement ------------------------------------------

TEST(RegisterEditorSearch, PrefixesFromEightDownToOneCaseSensitive) {
  const QStringList entries{"0 - Alpha beta", "1 - Gamma", "2 - Alphabetic order", "3 - gamma ray"};
  // Each case gives the typed text, the row highlighted before the search (-1 for none) and the
  // row the search must return.
  struct Case {
    const char* text;
    int highlighted;
    int found;
  } cases[] = {
      {"Alphabet", -1, 2},    // eight characters found in entry 2 only
      {"AlphabetXY", -1, 2},  // the ninth character on never counts
      {"Gamma ray", 0, 1},    // falls back to "Gamma ra" ... "Gamma"
      {"gamma", 0, 3},        // lower case does not find "Gamma"
      {"zzz", 1, 1},          // found nowhere: the highlight stays
      {"", 2, 2},             // the empty text matches the highlighted entry itself
      {"", -1, 0},            // no highlight: from 511 (empty), then 0
      {"Alpha", 1, 2},        // forward from the highlighted entry
  };
  // The streamed text and start row name a failing case, since two cases share the empty text.
  for (const Case& c : cases)
    EXPECT_EQ(SearchTyped(entries, c.text, c.highlighted), c.found) << c.text << " from " << c.highlighted;
}

TEST(RegisterEditorSearch, PageKeysFindTheNextAndPreviousEntryEndingWithTheHighlighted) {
  const QStringList entries{"0 - Unit", "1 - Other", "2 - Unit", "3 - Other"};
  // Only rows 0 and 2 end with "Unit". Forward and backward from one of them both land on the
  // other, so both directions give the same row here.
  EXPECT_EQ(SearchNext(entries, "Unit", 0, true), 2);
  EXPECT_EQ(SearchNext(entries, "Unit", 2, true), 0);
  EXPECT_EQ(SearchNext(entries, "Unit", 0, false), 2);
  EXPECT_EQ(SearchNext(entries, "Unit", 2, false), 0);
  EXPECT_EQ(SearchNext(entries, "1 - Other", 1, true), 1) << "ends with the highlighted entry itself";
  // Search answers -1 when nothing matches. SearchTyped, by contrast, returns the highlighted row
  // when its text is found nowhere.
  EXPECT_EQ(Search(entries, "xyz", 0), -1);
}

TEST(RegisterEditorSearch, UpAndDownWrapRoundTheList) {
  struct Case {
    // count is the number of entries and step the signed move. result is the new row, or -1 for an
    // empty list.
    int highlighted, count, step, result;
  } cases[] = {
      {99, 100, 1, 0},   // Down on the last entry: the first
      {0, 100, -1, 99},  // Up on the first: the last
      {0, 100, 8, 8},    // Shift+Down
      {3, 100, -8, 95},  // Shift+Up
      {-1, 100, 1, 0},   // no highlight counts as -1
      {1, 5, -8, 3},     // below zero with fewer than eight entries: back from the end
      {0, 0, 1, -1},     // empty list
  };
  // Moves wrap modulo the count. In Shift+Up from 3, 3 - 8 = -5 becomes 95 in a list of 100. In
  // the five-entry case, 1 - 8 = -7 becomes 3, so even a step longer than the list lands on a
  // valid row.
  for (const Case& c : cases)
    EXPECT_EQ(MoveHighlight(c.highlighted, c.count, c.step), c.result) << c.highlighted << " " << c.step;
}

TEST(RegisterEditorSearch, TakingAnEntryGivesItsNumberOrNothing) {
  // Leading spaces are skipped, so the padded entry still gives "22". An empty entry and one
  // starting with a minus sign both give no number.
  EXPECT_EQ(RegisterEditor::RegisterOfEntry("  22 - Fix and request bits"), "22");
  EXPECT_EQ(RegisterEditor::RegisterOfEntry(""), "");
  EXPECT_EQ(RegisterEditor::RegisterOfEntry("-3 - nothing"), "");
}

// ---- Requests in simulation ------------------------------------------------

class RegisterEditorSimTest : public SimulatedUnitTest {
 protected:
  // The base SetUp comes first so the simulated unit exists before the editor updates its state
  // and gets its seam.
  void SetUp() override {
    SimulatedUnitTest::SetUp();
    editor().UpdateState();
    // The seam stands in for the notice box. It records "title: message" and notes whether Read
    // and Write were both disabled while the notice was up. It then presses Return in the value
    // box to try to start another request.
    editor().seams.showNotice = [this](const QString& message, const QString& title) {
      notices << title + ": " + message;
      resettingSeen = !editor().BtnRead->isEnabled() && !editor().BtnWrite->isEnabled();
      QTest::keyClick(editor().CmbValue->lineEdit(), Qt::Key_Return);  // ignored while the board resets
    };
  }
  static frmRegRW& editor() { return Window<frmRegRW>(); }
  // Both helpers act as a user would: fill the boxes, then click. Validation, the request and the
  // lamp changes therefore all run through the button handlers.
  void ReadRegister(const QString& reg) {
    editor().TxtRegister->setText(reg);
    editor().BtnRead->click();
  }
  void WriteRegister(const QString& reg, const QString& value) {
    editor().TxtRegister->setText(reg);
    editor().CmbValue->setEditText(value);
    editor().BtnWrite->click();
  }
  // Collects every entry of the value combo's list; a read of an option register fills that list
  // with its choices.
  QStringList ValueEntries() const {
    QStringList items;
    for (int i = 0; i < editor().CmbValue->count(); ++i) items << editor().CmbValue->itemText(i);
    return items;
  }

  // Read by the board-reset test before and after the write to measure the wait.
  FakeClock clock;
  QStringList notices;
  // Set by the notice seam: true only if both buttons were disabled when the last notice appeared.
  bool resettingSeen = false;
};

TEST_F(RegisterEditorSimTest, RefusedRequestsShowTheirMessageAndLightRed) {
  struct Case {
    const char* reg;
    bool write;
  } cases[] = {{"", false}, {"512", false}, {"x", false}, {"62", false}, {"", true}, {"512", true}, {"62", true}};
  // Messages are cleared per case, so exactly one box is expected for each refused request.
  for (const Case& c : cases) {
    dialogs.messages.clear();
    if (c.write)
      WriteRegister(c.reg, "1");
    else
      ReadRegister(c.reg);
    ASSERT_EQ(dialogs.messages.size(), 1) << c.reg;
    EXPECT_EQ(dialogs.LastMessage().text, c.write ? "You must supply a valid register number to write."
                                                  : "You must supply a valid register number to read.");
    EXPECT_EQ(dialogs.LastMessage().title, "Data Error");
    // A refusal leaves red alone lit.
    EXPECT_EQ(Lit(editor()), "R");
  }
}

TEST_F(RegisterEditorSimTest, ReadOnlyRegisterIsRefusedAndNamedSo) {
  WriteRegister("257", "1.5");
  EXPECT_EQ(dialogs.LastMessage().text, "That register is read-only.");
  EXPECT_EQ(Msg::Icon(dialogs.LastMessage().style), Msg::Information);
  // DataTypeText gives the label for the data-type box. The "[read-only]" suffix marks the
  // register the write was just refused for, and 512 gives no label at all.
  EXPECT_EQ(RegisterEditor::DataTypeText("257"), "Floating-point [read-only]");
  EXPECT_EQ(RegisterEditor::DataTypeText("9"), "Option");
  EXPECT_EQ(RegisterEditor::DataTypeText("22"), "Bit mask (option combo)");
  EXPECT_EQ(RegisterEditor::DataTypeText("512"), std::nullopt);
}

TEST_F(RegisterEditorSimTest, AnOptionReadWritesBackUnchanged) {
  Sim(9, 3);
  ReadRegister("9");
  const QString shown = editor().CmbValue->currentText();
  // An option shows its number followed by a description in brackets, and that same text is one of
  // the list's entries.
  EXPECT_TRUE(shown.startsWith("3 (")) << shown.toStdString();
  EXPECT_TRUE(ValueEntries().contains(shown));
  EXPECT_EQ(Lit(editor()), "G");
  // Writing back the whole shown text, description included, must be accepted as the value 3 with
  // no box and green still lit.
  WriteRegister("9", shown);
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(db().GetValue(9).toInt(), 3);
  EXPECT_EQ(editor().CmbValue->currentText(), shown);
  EXPECT_EQ(Lit(editor()), "G");
}

TEST_F(RegisterEditorSimTest, ABitMaskReadMustBeCutToItsNumberBeforeWriting) {
  Sim(22, 5);
  ReadRegister("22");
  const QString shown = editor().CmbValue->currentText();
  EXPECT_EQ(shown, "&H00000005 (see list)");
  EXPECT_TRUE(ValueEntries().first().startsWith("!      ")) << ValueEntries().join('|').toStdString();
  // Unlike an option, the bit mask's shown text with its "(see list)" note is refused and lights
  // red. Only the bare hex form "&H6" is written, storing 6.
  WriteRegister("22", shown);
  EXPECT_EQ(dialogs.LastMessage().text, "Value is not of a compatible format for this register. Check data type shown.");
  EXPECT_EQ(Lit(editor()), "R");
  dialogs.messages.clear();
  WriteRegister("22", "&H6");
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(db().GetValue(22).toInt(), 6);
}

TEST_F(RegisterEditorSimTest, SoftwareTypeWriteWaitsTenSecondsWithRequestsLocked) {
  const qint64 start = clock.MonotonicMs();
  WriteRegister("49", "1");
  // The clock must advance at least 10000 + 2 * 500 = 11000 ms across the write.
  EXPECT_GE(clock.MonotonicMs() - start, 10000 + 2 * 500);
  EXPECT_EQ(notices, QStringList{"Board Reset: Please wait 10 seconds while the board resets..."});
  // The seam saw both buttons disabled while the notice was up; after the wait both are enabled
  // again and green is lit.
  EXPECT_TRUE(resettingSeen);
  EXPECT_TRUE(editor().BtnRead->isEnabled());
  EXPECT_TRUE(editor().BtnWrite->isEnabled());
  EXPECT_EQ(Lit(editor()), "G");
}

TEST_F(RegisterEditorSimTest, SlaveAddressWriteMovesTheConnectionInSimulation) {
  gConnectedUnit().AddResponder("1");
  gConnectedUnit().AddResponder("4");
  Window<FrmComms>().CmbResponses->setCurrentIndex(0);
  // With responder "1" selected, writing 7 to register 30 drops "1" and selects "7". The list
  // keeps "4" first and a count of two. The editor's slave label and the comms manager's address
  // both follow.
  WriteRegister("30", "7");
  QComboBox* responders = Window<FrmComms>().CmbResponses;
  EXPECT_EQ(responders->count(), 2);
  EXPECT_EQ(responders->itemText(0), "4");
  EXPECT_EQ(responders->currentText(), "7");
  EXPECT_EQ(editor().LblSlave->text(), "7");
  EXPECT_EQ(gCommsManager().GetDeviceSlaveAddress(), 7);
}

TEST_F(RegisterEditorSimTest, ByteOrderWriteInSimulationRunsNoProbe) {
  WriteRegister("47", "-1");  // a probe would now find little-endian
  // The byte order stays 0 because no probe ran after the write.
  EXPECT_EQ(gCommsManager().GetDeviceByteOrder(), 0);
}

TEST_F(RegisterEditorSimTest, WindowWiring) {
  frmRegRW& w = editor();
  EXPECT_EQ(w.windowTitle(), "Register Read/Write");
  EXPECT_EQ(w.LstRegister->item(0)->text(), "0 - " + db().GetRegisterDescription(0));
  // On opening, the first row is highlighted and its whole text fills the search box.
  EXPECT_EQ(w.LstRegister->currentRow(), 0);
  EXPECT_EQ(w.TxtSearchReg->text(), w.LstRegister->item(0)->text());

  // The window is shown so that isVisible can report the drop-down list; a child of a hidden
  // window is never visible.
  w.show();
  w.BtnDrop->click();
  EXPECT_TRUE(w.LstRegister->isVisible());
  // Setting the search text runs the typed search, which highlights register 22's entry.
  w.TxtSearchReg->setText("Fix and");
  EXPECT_TRUE(w.LstRegister->currentItem()->text().startsWith("22 - "));
  // Return takes the highlighted entry's number into the register box, hides the list and updates
  // the data-type label.
  QTest::keyClick(w.TxtSearchReg, Qt::Key_Return);
  EXPECT_EQ(w.TxtRegister->text(), "22");
  EXPECT_EQ(w.TxtSearchReg->text(), "Fix and") << "the typed text is kept";
  EXPECT_FALSE(w.LstRegister->isVisible());
  EXPECT_EQ(w.LblDataType->text(), "Bit mask (option combo)");

  const int taken = w.LstRegister->currentRow();
  EXPECT_TRUE(w.LstRegister->currentItem()->text().startsWith("22 - "));
  // Down moves only the highlight; the register box changes only when an entry is taken with
  // Return.
  QTest::keyClick(w.TxtSearchReg, Qt::Key_Down);
  EXPECT_EQ(w.LstRegister->currentRow(), taken + 1);
  EXPECT_EQ(w.TxtRegister->text(), "22") << "moving the highlight takes nothing";

  w.LstRegister->setCurrentRow(-1);
  QTest::keyClick(w.TxtSearchReg, Qt::Key_Return);
  EXPECT_EQ(w.TxtRegister->text(), "") << "no entry highlighted empties the register box";

  // Ctrl+D in the search box opens the direct window; Escape in the register box then hides the
  // editor.
  QTest::keyClick(w.TxtSearchReg, Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(WindowVisible<FrmDirect>());
  QTest::keyClick(w.TxtRegister, Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
}

// Select-all works in every box; the register box still takes digits only.
TEST_F(RegisterEditorSimTest, SelectAllWorksInEveryBox) {
  frmRegRW& w = editor();
  w.show();
  w.TxtRegister->setText(QStringLiteral("140"));
  w.TxtSearchReg->setText(QStringLiteral("range"));
  w.CmbValue->setEditText(QStringLiteral("600"));
  // Each box, the value combo's line edit included, must select its whole text on Ctrl+A.
  for (QLineEdit* box : {w.TxtRegister, w.TxtSearchReg, w.CmbValue->lineEdit()}) {
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->selectedText(), box->text()) << box->objectName().toStdString();
  }
  // The result "9" shows that the selected "140" was replaced and the letter refused.
  QTest::keyClicks(w.TxtRegister, QStringLiteral("x9"));
  EXPECT_EQ(w.TxtRegister->text(), "9");
}

// ---- Requests on the simulated instrument ---------------------------------

class RegisterEditorOnlineTest : public GuardTest {
 protected:
  static frmRegRW& editor() { return Window<frmRegRW>(); }
};

TEST_F(RegisterEditorOnlineTest, RefusedRequestsSendNothing) {
  ConnectUnit({.unitType = kUnitLegacy});
  for (const char* reg : {"", "512", "62"}) {
    editor().TxtRegister->setText(reg);
    editor().BtnRead->click();
    editor().BtnWrite->click();
  }
  // A write of 1 to 256 is refused on this unit type as well. Across every refusal in this test,
  // the instrument receives no request at all.
  editor().TxtRegister->setText("256");
  editor().CmbValue->setEditText("1");
  editor().BtnWrite->click();
  EXPECT_EQ(sim.RequestCount(), 0);
}

TEST_F(RegisterEditorOnlineTest, AFailedReadBackLightsRedAndGreen) {
  ConnectUnit({.unitType = kUnitLegacy});
  editor().TxtRegister->setText("9");
  editor().CmbValue->setEditText("2");
  // The first request, the write, goes through untouched, so the simulated register 9 ends up
  // holding 2.
  sim.QueueFault({InstrumentSim::FaultKind::None});
  // The read-back's attempts, the single one of the registers beside it read
  // without it, and those of its read asked again alone.
  sim.QueueFault({InstrumentSim::FaultKind::Silence}, 2 * CCommsManager::kAttempts + 1);
  editor().BtnWrite->click();
  EXPECT_EQ(sim.Register(1, 9), 2);
  EXPECT_EQ(dialogs.LastMessage().text, "Unable to read register.");
  // Red for the failed read-back and green for the write that reached the unit, so both lamps are
  // lit.
  EXPECT_EQ(Lit(editor()), "RG");
  EXPECT_EQ(editor().CmbValue->currentText(), "2") << "a failed read leaves the box";
}

TEST_F(RegisterEditorOnlineTest, ReadAndWriteReachTheUnit) {
  ConnectUnit({.unitType = kUnitLegacy});
  // The simulated unit starts with register 295 at 0 and register 5 at 33.
  sim.SetRegister(1, 295, 0);
  sim.SetRegister(1, 5, 33);
  editor().TxtRegister->setText("5");
  editor().BtnRead->click();
  EXPECT_TRUE(editor().CmbValue->currentText().startsWith("33 (")) << editor().CmbValue->currentText().toStdString();
  editor().CmbValue->setEditText("32");
  editor().BtnWrite->click();
  EXPECT_EQ(sim.Register(1, 5), 32);
  EXPECT_EQ(WritesOf(5), 1);
  // Register 5 is read twice: once by the user's Read and once by the read-back that follows the
  // write.
  EXPECT_EQ(ReadsOf(5), 2);
}

// The list shows the register typed in the register box; once another unit
// is connected, nothing of the previous unit's register and value stays.
TEST_F(RegisterEditorOnlineTest, AChangeOfUnitLeavesNothingOfThePreviousUnitsRegister) {
  ConnectUnit({.unitType = kUnitLegacy});
  frmRegRW& w = editor();
  w.show();
  // The register holds the float's bit pattern, which the read shows as 777.5.
  sim.SetRegister(1, 140, std::bit_cast<int32_t>(777.5f));
  w.TxtRegister->setFocus();
  w.TxtRegister->selectAll();
  // The number is typed over the selection as a user would. The list highlights register 140's
  // entry and the search box copies its text.
  QTest::keyClicks(w.TxtRegister, QStringLiteral("140"));
  ASSERT_TRUE(w.LstRegister->currentItem());
  EXPECT_TRUE(w.LstRegister->currentItem()->text().startsWith("140 - "));
  EXPECT_EQ(w.TxtSearchReg->text(), w.LstRegister->currentItem()->text());
  w.BtnRead->click();
  EXPECT_TRUE(w.CmbValue->currentText().startsWith("777.5")) << w.CmbValue->currentText().toStdString();

  // Connecting unit 2, of another type, must return the list to its first row and set the register
  // box to that row's number. It must also empty the value box and its list.
  AddUnit(2, {.unitType = kUnitVS31Quellmont});
  Connect(QStringLiteral("2"), QStringLiteral("2"));
  ASSERT_EQ(Comms().CmbResponses->currentText(), "2");
  ASSERT_GT(w.LstRegister->count(), 0);
  EXPECT_EQ(w.LstRegister->currentRow(), 0);
  EXPECT_EQ(w.TxtSearchReg->text(), w.LstRegister->item(0)->text());
  EXPECT_EQ(w.TxtRegister->text(), RegisterEditor::RegisterOfEntry(w.LstRegister->item(0)->text()));
  EXPECT_EQ(w.CmbValue->currentText(), "");
  EXPECT_EQ(w.CmbValue->count(), 0);
}

TEST_F(RegisterEditorOnlineTest, ReadBackOfAPooledRegisterIsTheUnitsValue) {
  ConnectUnit({.unitType = kUnitLegacy});
  sim.SetRegister(1, 9, 1);
  gCommsManager().AddRegisterToPool(9);  // a live window watches it
  // The pool read stores 1 for register 9. The read-back after the write and the later Read must
  // show the unit's values, 2 and then 3, not that pooled 1.
  ASSERT_TRUE(gCommsManager().ReadRegisterPool());
  editor().TxtRegister->setText("9");
  editor().CmbValue->setEditText("2");
  editor().BtnWrite->click();
  EXPECT_TRUE(editor().CmbValue->currentText().startsWith("2")) << editor().CmbValue->currentText().toStdString();
  sim.SetRegister(1, 9, 3);
  editor().BtnRead->click();
  EXPECT_TRUE(editor().CmbValue->currentText().startsWith("3")) << editor().CmbValue->currentText().toStdString();
}

// A register alone between gaps whose only length a silent read of another
// one left owed: the user's read waits for it to be free while the unit
// answers, and is asked, rather than fail unasked.
TEST_F(RegisterEditorOnlineTest, ARegisterReadWaitsForItsOnlyLengthToBeFree) {
  ConnectUnit({.unitType = kUnitTR21Standard});
  sim.SetRegister(1, 53, std::bit_cast<int32_t>(8.5f));
  editor().TxtRegister->setText("140");
  editor().BtnRead->click();
  // Register 30 is made silent, so its read fails with the usual box before the read of 53 is
  // tried.
  sim.SetRegisterFault(30, {InstrumentSim::FaultKind::Silence});
  editor().TxtRegister->setText("30");
  editor().BtnRead->click();
  ASSERT_EQ(dialogs.LastMessage().text, "Unable to read register.");
  sim.SetRegisterFault(30, {InstrumentSim::FaultKind::None});
  dialogs.messages.clear();
  editor().TxtRegister->setText("53");
  editor().BtnRead->click();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  // No box and exactly one read of 53 reaching the unit show that the read was asked rather than
  // refused.
  EXPECT_EQ(ReadsOf(53), 1);
  EXPECT_TRUE(editor().CmbValue->currentText().startsWith("8.5")) << editor().CmbValue->currentText().toStdString();
}

// A register typed and Read clicked while a read awaits its reply are held,
// and acted on when that read ends, whether it answered or failed: after its
// failure box has closed (the box is modal, and would swallow them).
TEST_F(RegisterEditorOnlineTest, InputGivenDuringAReadIsActedOnWhenTheReadEnds) {
  ConnectUnit({.unitType = kUnitLegacy});
  InstallHeldInput(gCommsManager());
  frmRegRW& w = editor();
  w.show();
  QApplication::setActiveWindow(&w);
  sim.SetRegister(1, 140, std::bit_cast<int32_t>(40.5f));
  sim.SetRegister(1, 141, std::bit_cast<int32_t>(41.5f));
  // While a failure box is open, an application-modal box is also opened and events are processed.
  // Held input acted on at that moment would go to that box instead of the editor.
  dialogs.whileMessageOpen = [] {
    QMessageBox box;
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QCoreApplication::processEvents();
  };
  enum class Reply { AtOnce, Late, None };
  for (const Reply reply : {Reply::AtOnce, Reply::Late, Reply::None}) {
    const bool fails = reply == Reply::None;
    SCOPED_TRACE(fails ? "the read failed" : reply == Reply::Late ? "the read answered late" : "the read answered");
    w.TxtRegister->setText(QStringLiteral("140"));
    w.TxtRegister->setFocus();
    // The cursor is placed at the end, so the three posted backspaces erase "140" before "141" is
    // typed.
    w.TxtRegister->end(false);
    // Silence on every attempt of the reads this write-free Read can make makes it fail with
    // "Unable to read register."
    if (fails) sim.QueueFault({InstrumentSim::FaultKind::Silence}, 4 * CCommsManager::kAttempts);
    // Its first reply after the reply wait: taken during a later attempt.
    if (reply == Reply::Late) sim.QueueFault({InstrumentSim::FaultKind::LateReply, 1500});
    bool given = false;
    link.afterSend = [&] {
      // std::exchange lets the posting run once, after the first send; later attempts and the held
      // read's own sends post nothing.
      if (std::exchange(given, true)) return;
      for (int k = 0; k < 3; ++k) WindowSystemInput::PostKey(&w, Qt::Key_Backspace);
      for (const char* digit : {"1", "4", "1"})
        WindowSystemInput::PostKey(&w, static_cast<Qt::Key>(Qt::Key_0 + digit[0] - '0'), QString::fromLatin1(digit));
      WindowSystemInput::PostClick(w.BtnRead);
    };
    w.BtnRead->click();
    // The hook and faults are cleared before the held read runs, so that read is answered
    // normally.
    link.afterSend = nullptr;
    sim.ClearFaults();
    // Nothing held acted inside the read: its value is shown for its own register.
    if (!fails) {
      EXPECT_EQ(w.TxtRegister->text(), "140");
      EXPECT_TRUE(w.CmbValue->currentText().startsWith("40.5")) << w.CmbValue->currentText().toStdString();
    }
    EXPECT_EQ(dialogs.messages.isEmpty() ? QString() : dialogs.LastMessage().text,
              fails ? QStringLiteral("Unable to read register.") : QString());
    dialogs.messages.clear();
    // The held keys and click are delivered only after the read and any box have ended. A few
    // event-loop passes let them type "141" and read it.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(w.TxtRegister->text(), "141");
    EXPECT_TRUE(w.CmbValue->currentText().startsWith("41.5")) << "the held click read the register typed, "
                                                              << w.CmbValue->currentText().toStdString();
  }
  dialogs.whileMessageOpen = nullptr;
}

}  // namespace
