// Every number box of the configuration and referral windows, filled from the
// simulated instrument and used as a user uses it, in both decimal symbols:
// what reaches the wire is what the user typed, once, and nothing else.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "ConfigEditingFixture.h"
#include "app/ToolWindowCommands.h"
#include "windows/Windows.h"
#include "configuration/BoardConfigurationRead.h"
#include "configuration/DynamicBoardCfg.h"
#include "configuration/FrmAPIref.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/FrmMatRef.h"
#include "configuration/FrmSpecFN.h"
#include "configuration/FrmViscRef.h"
#include "configuration/frmDynamicBoardCfg.h"
#include "device/StartupTables.h"
#include "platform/Profile.h"
#include "support/ShippedDatabase.h"

namespace {

// A box and what it stands for.
struct NumberBox {
  QString name;
  QLineEdit* box;
  int reg;
  QString emptyMessage;  // what leaving it empty says; empty: nothing (OK asks)
};

// What the user does with a box.
enum class Use { TabThrough, EnterUntouched, RetypeEnterLeave, EditLeave, OutOfRange, Empty };

class NumberBoxesTest : public ConfigEditingTest {
 protected:
  void SetUp() override {
    ConfigEditingTest::SetUp();
    // The built-in option lists with the shipped database, as at start-up.
    ASSERT_TRUE(StartWithShippedDatabase(ProgramDir()));
    ToolWindowCommands::SetOperations({ReadBoardConfiguration, {}, {}});
  }

  // Values with more digits than the boxes show.
  void SetFloats(std::initializer_list<int> regs, float value) {
    for (int reg : regs) SetFloat(reg, value);
  }

  // A legacy unit with a HART board, its windows fitted to it.
  void ReadLegacyUnit() {
    ConnectUnit({.unitType = kUnitLegacy, .hartBoard = true});
    SetFloats({140, 141, 142, 143, 144, 145, 146, 185, 186, 179, 180, 182, 1, 53}, 1234.56789f);
    SetFloats({175, 176, 177, 178}, 998.2f);
    SetFloat(183, 0.0001234567f);
    sim.SetRegister(1, 0, 1);  // general refined: K0 and K1 typed
    sim.SetRegister(1, 6, 6);  // the quadratic equation
    sim.SetRegister(1, 29, 0x10);
    sim.SetRegister(1, 184, 2);
    Window<FrmBoardCfg>().UpdateState();
  }

  // Uses each box in every way, in both decimal symbols, on the window shown
  // and filled from the unit by `fill`.
  void Check(QWidget& window, QWidget* elsewhere, const std::function<void()>& fill,
             const std::vector<NumberBox>& boxes) {
    ShowActive(window);
    for (const char* symbol : {".", ","}) {
      Profile::WriteWinIni("intl", "sDecimal", symbol);
      fill();
      ShowActive(window);
      const QString point = QString::fromLatin1(symbol);
      const int edit = point == QLatin1String(".") ? 7 : 8;  // not what the unit holds already
      for (const NumberBox& b : boxes) {
        b.box->setEnabled(true);
        const QString shown = b.box->text();
        for (Use use : {Use::TabThrough, Use::EnterUntouched, Use::RetypeEnterLeave, Use::EditLeave,
                        Use::OutOfRange, Use::Empty}) {
          SCOPED_TRACE(b.name.toStdString() + " in " + symbol + ", use " + std::to_string(static_cast<int>(use)));
          if (b.box->text() != shown) b.box->setText(shown);  // as the unit's value was put in
          elsewhere->setFocus(Qt::MouseFocusReason);
          QCoreApplication::processEvents();
          sim.ClearRequests();
          dialogs.messages.clear();
          b.box->setFocus(Qt::TabFocusReason);
          QCoreApplication::processEvents();
          auto selectAll = [&] { QTest::keyClick(b.box, Qt::Key_A, Qt::ControlModifier); };
          std::vector<Write> written;
          QString message;
          QString after = shown;
          switch (use) {
            case Use::TabThrough: break;
            case Use::EnterUntouched: QTest::keyClick(b.box, Qt::Key_Return); break;
            case Use::RetypeEnterLeave:
              selectAll();
              QTest::keyClicks(b.box, QStringLiteral("0") + point + QStringLiteral("95"));
              QTest::keyClick(b.box, Qt::Key_Return);
              written = {Float(b.reg, 0.95f)};
              after = QStringLiteral("0") + point + QStringLiteral("95");
              break;
            case Use::EditLeave:
              selectAll();
              QTest::keyClicks(b.box, QString::number(edit));
              written = {Float(b.reg, static_cast<float>(edit))};
              after = QString::number(edit);
              break;
            case Use::OutOfRange:
              selectAll();
              QTest::keyClicks(b.box, QStringLiteral("1") + QString(40, QLatin1Char('0')));
              QTest::keyClick(b.box, Qt::Key_Return);
              message = QStringLiteral("3") + point + QStringLiteral("4E+38");
              break;
            case Use::Empty:
              selectAll();
              QTest::keyClick(b.box, Qt::Key_Backspace);
              message = b.emptyMessage;
              after = QString();
              break;
          }
          elsewhere->setFocus(Qt::MouseFocusReason);
          QCoreApplication::processEvents();
          // A refused entry takes the focus back; leaving it again says nothing more.
          elsewhere->setFocus(Qt::MouseFocusReason);
          QCoreApplication::processEvents();
          EXPECT_EQ(Writes(), written);
          if (message.isEmpty()) {
            EXPECT_TRUE(dialogs.messages.empty()) << dialogs.LastMessage().text.toStdString();
          } else {
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_TRUE(dialogs.LastMessage().text.contains(message)) << dialogs.LastMessage().text.toStdString();
          }
          EXPECT_EQ(b.box->text(), after);
        }
      }
    }
    gEntryHandled = false;
  }
};

}  // namespace

TEST_F(NumberBoxesTest, BoardConfiguration) {
  ReadLegacyUnit();
  FrmBoardCfg& w = Window<FrmBoardCfg>();
  std::vector<NumberBox> boxes;
  for (int k = 0; k < 3; ++k) {
    boxes.push_back({QStringLiteral("Txt4Val(%1)").arg(k), w.Txt4Val[k], 140 + 2 * k, "You must supply a value."});
    boxes.push_back({QStringLiteral("Txt20Val(%1)").arg(k), w.Txt20Val[k], 141 + 2 * k, "You must supply a value."});
  }
  boxes.push_back({QStringLiteral("TxtPressure"), w.TxtPressure, 146, "You must supply a value."});
  ReadBoardConfiguration();
  EXPECT_EQ(w.Txt4Val[0]->text(), "1234.5679");
  Check(w, w.BtnOK, ReadBoardConfiguration, boxes);
}

TEST_F(NumberBoxesTest, Alarms) {
  ReadLegacyUnit();
  FrmAlarms& w = Window<FrmAlarms>();
  Check(w, w.BtnOK, ReadBoardConfiguration,
        {{QStringLiteral("Low setting"), w.Txt4Val[3], 186, "You must supply a value."},
         {QStringLiteral("High setting"), w.Txt20Val[3], 185, "You must supply a value."}});
}

TEST_F(NumberBoxesTest, SpecialFunction) {
  ReadLegacyUnit();
  FrmSpecFN& w = Window<FrmSpecFN>();
  ReadBoardConfiguration();
  EXPECT_EQ(w.TxtFNparam[3]->text(), "998.2") << "the unit's single-precision value";
  const QString empty = QStringLiteral("You must supply a value.");
  Check(w, w.BtnOK, ReadBoardConfiguration,
        {{QStringLiteral("A"), w.TxtFNparam[0], 175, empty},
         {QStringLiteral("B"), w.TxtFNparam[1], 176, empty},
         {QStringLiteral("C"), w.TxtFNparam[2], 177, empty},
         {QStringLiteral("Density of product A"), w.TxtDensA, 179, empty},
         {QStringLiteral("Density of product B"), w.TxtDensB, 180, empty}});
}

TEST_F(NumberBoxesTest, ApiReferral) {
  ReadLegacyUnit();
  FrmAPIref& w = Window<FrmAPIref>();
  Check(w, w.BtnOK, ReadBoardConfiguration,
        {{QStringLiteral("K0"), w.TxtK0, 182, "You must supply K0."},
         {QStringLiteral("K1"), w.TxtK1, 183, "You must supply K1."},
         {QStringLiteral("User temp"), w.txtUserTemp, 1, "You must supply User temp."},
         {QStringLiteral("2nd ref. temp."), w.txtRefTemp2, 53, ""}});
}

TEST_F(NumberBoxesTest, ReferredDensityMatrix) {
  ConnectUnit({.unitType = kUnitLegacy});
  using namespace DensityMatrix;
  for (int r = 0; r < kRows; ++r) SetFloat(TemperatureRegister(r), 80.126f - 20.0f * r);
  for (int i = 0; i < kDensities; ++i) SetFloat(DensityRegister(i), 0.99823f);
  FrmMatRef& w = Window<FrmMatRef>();
  ShowActive(w);
  Profile::WriteWinIni("intl", "sDecimal", ".");
  w.ReadMaterialReference();
  EXPECT_EQ(w.TxtTemp[0]->text(), "80.13");
  std::vector<NumberBox> boxes;
  for (int r = 0; r < kRows; ++r)
    boxes.push_back({QStringLiteral("TxtTemp(%1)").arg(r), w.TxtTemp[r], TemperatureRegister(r),
                     "You must supply a temperature."});
  for (int i = 0; i < kDensities; ++i)
    boxes.push_back({QStringLiteral("TxtRefEntry(%1)").arg(i), w.TxtRefEntry[i], DensityRegister(i),
                     "You must supply a density."});
  Check(w, w.BtnOK, [&w] { w.ReadMaterialReference(); }, boxes);
}

TEST_F(NumberBoxesTest, ViscosityReferral) {
  using namespace ViscosityReferral;
  ConnectUnit({.unitType = kUnitVS31Quellmont});
  SetFloat(kReferralTemperatureRegister, 40.125f);
  for (int i = 0; i < kPoints; ++i) {
    SetFloat(ViscosityReferral::TemperatureRegister(i), 20.5f + i);
    SetFloat(ViscosityRegister(i), 0.0001234567f);
  }
  FrmViscRef& w = Window<FrmViscRef>();
  // An empty box waits for OK.
  std::vector<NumberBox> boxes{{QStringLiteral("Referral temperature"), w.TxtRefTemp, kReferralTemperatureRegister, ""}};
  for (int i = 0; i < kPoints; ++i) {
    boxes.push_back({QStringLiteral("TxtTemp(%1)").arg(i), w.TxtTemp[i], ViscosityReferral::TemperatureRegister(i), ""});
    boxes.push_back({QStringLiteral("TxtViscPoint(%1)").arg(i), w.TxtViscPoint[i], ViscosityRegister(i), ""});
  }
  Check(w, w.BtnOK, [&w] { w.ReadViscosityReference(); }, boxes);
}

TEST_F(NumberBoxesTest, DynamicViscometer) {
  ConnectUnit({.unitType = kUnitVS31Dynamic, .softwareVersion = QStringLiteral("V1.11"), .secondOutput = true});
  sim.SetRegister(1, 10, 9);
  SetFloats({140, 141, 142, 143}, 1234.56789f);
  picBoardConfiguration_Click();
  frmDynamicBoardCfg& w = Window<frmDynamicBoardCfg>();
  using DynamicCfg::Box;
  const std::pair<QLineEdit*, Box> all[] = {
      {w.txt4mALimit, Box::Limit4mA1},   {w.txt20mALimit, Box::Limit20mA1},    {w.txt4mAAOUT2, Box::Limit4mA2},
      {w.txt20mAAOUT2, Box::Limit20mA2}, {w.txtLineDensity, Box::LineDensity}, {w.txtRefDensity, Box::RefDensity},
      {w.txtRefTemperature, Box::RefTemperature}, {w.txtVFactor[0], Box::VFactor0}, {w.txtVFactor[5], Box::VFactor5}};
  std::vector<NumberBox> boxes;
  for (const auto& [box, which] : all)
    if (box->isVisible()) boxes.push_back({box->objectName(), box, DynamicCfg::RuleOf(which).reg, "You must supply a value."});
  ASSERT_GE(boxes.size(), 6u);
  Check(w, w.btnOK, [&w] { w.LoadCurrentValues(); }, boxes);
}
