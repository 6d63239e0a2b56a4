// The live display window against two simulated instruments on one line.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstring>

#include "live/FrmGraph.h"
#include "live/FrmLiveDisp.h"
#include "live/FrmLiveSetup.h"
#include "live/LivePasses.h"
#include "platform/Twips.h"
#include "platform/forms/FormComboBox.h"
#include "support/MouseEvents.h"
#include "tests/connection/ConnectionFixture.h"

namespace {

class FrmLiveDispTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    // Live slots are reset after the connection set-up, so no choice from an earlier test carries
    // over.
    ResetLiveSlots();
  }
  static FrmLiveDisp& Live() { return Window<FrmLiveDisp>(); }
  template <class W>
  static W* Control(const QString& name) {
    W* w = Live().findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  // Clicks a slot's quantity label and chooses an entry of the list that opens.
  void ChooseQuantity(int slot, const QString& name) {
    // ASSERTs inside this helper return only from the helper, so the calling test goes on after a
    // failure.
    MouseEvents::Click(Control<QLabel>(QStringLiteral("LblQuantity_%1").arg(slot)));
    auto* list = Control<FormComboBox>("CmbQuantity");
    ASSERT_FALSE(list->isHidden());
    const int index = list->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    list->SetListIndex(index);
  }
  void SetFloat(uint8_t address, int reg, float value) {
    int32_t image = 0;
    // The simulator stores 32-bit integers, so the float's bits are copied unchanged into the
    // register image.
    std::memcpy(&image, &value, sizeof image);
    sim.SetRegister(address, reg, image);
  }
};

}  // namespace

TEST_F(FrmLiveDispTest, TwoInstrumentsShowTheirOwnValuesInTheirOwnRows) {
  AddUnit(1, {5, "V1.08", 500001});
  AddUnit(2, {5, "V1.08", 500002});
  SetFloat(1, 257, 812.5f);
  SetFloat(2, 257, 905.25f);
  // Addresses 1 and 2 both answer, which gives two rows to fill.
  Connect("1", "2");
  ASSERT_EQ(Responders(), QStringList({"1", "2"}));

  Live().show();
  EXPECT_EQ(Live().windowTitle(), "Live Display");
  // At first only slot 0 is offered; slot 4, the first slot of the second row, shows blank.
  EXPECT_EQ(Control<QLabel>("LblQuantity_0")->text(), "CLICK HERE");
  EXPECT_EQ(Control<QLabel>("LblQuantity_4")->text(), " ");
  ChooseQuantity(0, "Line density");
  EXPECT_EQ(Control<QLabel>("LblQuantity_0")->text(), "Line density");
  EXPECT_TRUE(Control<QComboBox>("CmbQuantity")->isHidden());

  auto* box = Control<QLineEdit>("TxtSlave_0");
  box->setFocus();
  // The address box swallows the letter, and Return sets the second row's address to 2 and offers
  // that row's first slot.
  QTest::keyClicks(box, "2x");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(box->text(), "2") << "letters are swallowed";
  EXPECT_EQ(Control<QLabel>("LblSlave_1")->text(), "2");
  EXPECT_EQ(Control<QLabel>("LblQuantity_4")->text(), "CLICK HERE");
  ChooseQuantity(5, "Line density");
  // Two chosen quantities give two graphing choices.
  EXPECT_EQ(Control<QComboBox>("CmbGraphing")->count(), 2);

  Control<QPushButton>("BtnStart")->click();
  ASSERT_TRUE(gDataLoggingLiveActive);
  EXPECT_FALSE(Control<QPushButton>("BtnStart")->isEnabled());
  EXPECT_TRUE(Control<QPushButton>("BtnStop")->isEnabled());
  // Start reads the second row's serial number from unit 2.
  EXPECT_EQ(Control<QLabel>("LblSerial_1")->text(), "500002");

  // One pool read and one display pass fill each row from its own unit, and afterwards the device
  // address is back at the first row's unit 1.
  gCommsManager().ReadRegisterPool();
  RunDataLoggingLiveDisplay();
  EXPECT_EQ(Control<QLabel>("LblValue_0")->text(), "812.5");
  EXPECT_EQ(Control<QLabel>("LblValue_5")->text(), "905.25");
  EXPECT_EQ(gCommsManager().GetDeviceSlaveAddress(), 1);

  // OK stops logging, hides the window and releases the pool's hold on register 257.
  Control<QPushButton>("BtnOK")->click();
  EXPECT_FALSE(gDataLoggingLiveActive);
  EXPECT_FALSE(Live().isVisible());
  EXPECT_EQ(gCommsManager().PoolRefCount(257), 0);
}

TEST_F(FrmLiveDispTest, FurtherRowsShowNoSerialNumberOfAUnitTheyNoLongerAddress) {
  AddUnit(1, {5, "V1.08", 500001});
  AddUnit(2, {5, "V1.08", 500002});
  AddUnit(3, {5, "V1.08", 500003});
  Connect("1", "3");
  Live().show();
  ChooseQuantity(0, "Line density");
  auto* box = Control<QLineEdit>("TxtSlave_0");
  // An ASSERT inside this lambda returns only from the lambda.
  const auto startWithRow1At = [&](const char* address) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, address);
    QTest::keyClick(box, Qt::Key_Return);
    // The second row's first slot is chosen only on the first call; later calls keep it.
    if (Control<QLabel>("LblQuantity_4")->text() == "CLICK HERE") ChooseQuantity(4, "Line density");
    Control<QPushButton>("BtnStart")->click();
    ASSERT_TRUE(gDataLoggingLiveActive);
    Control<QPushButton>("BtnStop")->click();
  };
  startWithRow1At("2");
  EXPECT_EQ(Control<QLabel>("LblSerial_1")->text(), "500002");
  box->setFocus();
  box->selectAll();
  // Typing a new address clears the old serial number at once, and Return followed by a new Start
  // reads 500003 from unit 3.
  QTest::keyClicks(box, "3");
  EXPECT_EQ(Control<QLabel>("LblSlave_1")->text(), "3");
  EXPECT_EQ(Control<QLabel>("LblSerial_1")->text(), "") << "not read from 3 yet";
  QTest::keyClick(box, Qt::Key_Return);
  Control<QPushButton>("BtnStart")->click();
  Control<QPushButton>("BtnStop")->click();
  EXPECT_EQ(Control<QLabel>("LblSerial_1")->text(), "500003");

  // A new connection (as after a switch into or out of simulation) opens
  // row 0 alone.
  Control<QPushButton>("BtnOK")->click();
  // The new Connect empties rows 1 and 2 and reads row 0's serial number from unit 1.
  Connect("1", "3");
  EXPECT_EQ(Control<QLabel>("LblSerial_0")->text(), "500001");
  for (const char* label : {"LblSlave_1", "LblSerial_1", "LblSlave_2", "LblSerial_2"})
    EXPECT_EQ(Control<QLabel>(label)->text(), "") << label;
}

TEST_F(FrmLiveDispTest, GraphLimitsAtStartComeFromTheUnitsValue) {
  // Start pools the graphed register before the pool is first read, so the
  // limits must come from the unit itself, not from the pool's 0.
  AddUnit(1, {5, "V1.08", 500001});
  SetFloat(1, 257, 1000.0f);
  Connect("1", "1");
  Live().show();
  ChooseQuantity(0, "Line density");
  ASSERT_EQ(gGraphSlot, 0);
  Control<QPushButton>("BtnStart")->click();
  ASSERT_TRUE(gDataLoggingLiveActive);
  ASSERT_EQ(gCommsManager().PoolRefCount(257), 1);
  FrmGraph& graph = Window<FrmGraph>();
  // 1000 plus and minus the default 5 percent gives 950 and 1050.
  EXPECT_EQ(graph.findChild<QLabel*>("LblLower")->text(), "950");
  EXPECT_EQ(graph.findChild<QLabel*>("LblHigher")->text(), "1050");
  EXPECT_EQ(graph.findChild<QLabel*>("LblTitle")->text(), "Line density");
  Control<QPushButton>("BtnOK")->click();
}

TEST_F(FrmLiveDispTest, SetUpWindowKeepsTheTypedCaseAndTicksLogToFile) {
  FrmLiveSetup& setup = Window<FrmLiveSetup>();
  setup.show();
  QApplication::setActiveWindow(&setup);
  const QString base = QDir(ProgramDir()).filePath("log1");
  setup.TxtFilename->setFocus();
  // The filename box keeps the case as typed; leaving it adds .TXT and ticks Log to file.
  QTest::keyClicks(setup.TxtFilename, base);
  EXPECT_EQ(setup.TxtFilename->text(), base);
  setup.TxtSecs->setFocus();
  EXPECT_EQ(setup.TxtFilename->text(), base + ".TXT");
  EXPECT_TRUE(setup.BtnLogToFile->isChecked());
  // The seconds box drops the letter, leaving 10, and 0 becomes 1 when focus leaves the box.
  QTest::keyClicks(setup.TxtSecs, "a0");
  EXPECT_EQ(setup.TxtSecs->text(), "10");
  setup.TxtSecs->setText("0");
  setup.BtnOK->setFocus();
  EXPECT_EQ(setup.TxtSecs->text(), "1");
  const LiveLogSettings s = setup.Settings();
  EXPECT_TRUE(s.logToFile);
  EXPECT_FALSE(s.notepad);
  EXPECT_EQ(s.secs, "1");
}

TEST_F(FrmLiveDispTest, SetUpNameBoxTakesSelectAllAndPaste) {
  FrmLiveSetup& setup = Window<FrmLiveSetup>();
  setup.TxtFilename->setText(QStringLiteral("old.txt"));
  QGuiApplication::clipboard()->setText(QStringLiteral("/tmp/unit7"));
  // Ctrl+A selects the whole name, Ctrl+V replaces it with the clipboard text, and the typed
  // suffix follows.
  QTest::keyClick(setup.TxtFilename, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(setup.TxtFilename->selectedText(), "old.txt");
  QTest::keyClick(setup.TxtFilename, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClicks(setup.TxtFilename, QStringLiteral(".log"));
  EXPECT_EQ(setup.TxtFilename->text(), "/tmp/unit7.log");
}

TEST_F(FrmLiveDispTest, BrowseCancelKeepsTheName) {
  FrmLiveSetup& setup = Window<FrmLiveSetup>();
  setup.TxtFilename->setText("KEEP");
  // With no file scripted, the dialog counts as cancelled and the name stays; a scripted path
  // replaces it.
  setup.BtnBrowse->click();
  EXPECT_EQ(setup.TxtFilename->text(), "KEEP");
  dialogs.AnswerFile("/tmp/CHOSEN.TXT");
  setup.BtnBrowse->click();
  EXPECT_EQ(setup.TxtFilename->text(), "/tmp/CHOSEN.TXT");
  ASSERT_EQ(dialogs.files.size(), 2);
  EXPECT_EQ(dialogs.files[0].title, "Select filename");
}

TEST_F(FrmLiveDispTest, QuantityListOpensInsideTheWindowOverEverySlot) {
  AddUnit(1, {5, "V1.08", 500001});
  Connect("1", "1");
  Live().show();
  auto* list = Control<FormComboBox>("CmbQuantity");
  // For each of slots 0 to 3, the list opens inside the window, 3 twips above the top of its label
  // and overlapping that label.
  for (int slot = 0; slot < 4; ++slot) {
    auto* label = Control<QLabel>(QStringLiteral("LblQuantity_%1").arg(slot));
    MouseEvents::Click(label);
    ASSERT_FALSE(list->isHidden()) << slot;
    EXPECT_TRUE(Live().rect().contains(list->geometry())) << slot;
    EXPECT_EQ(list->y(), label->y() - Twips::ToPixels(3)) << slot;
    EXPECT_TRUE(list->geometry().intersects(label->geometry())) << slot;
  }
}
