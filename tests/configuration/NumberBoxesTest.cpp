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
#include "base/Conversions.h"
#include "configuration/BoardConfigurationRead.h"
#include "configuration/DynamicBoardCfg.h"
#include "configuration/FloatEntryBox.h"
#include "configuration/FrmAPIref.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/FrmMatRef.h"
#include "configuration/FrmSpecFN.h"
#include "configuration/FrmViscRef.h"
#include "configuration/frmDynamicBoardCfg.h"
#include "device/StartupTables.h"
#include "platform/forms/OptionGroup.h"
#include "platform/Profile.h"
#include "support/ShippedDatabase.h"
#include "windows/Windows.h"

namespace {

// A box and what it stands for.
struct NumberBox {
  QString name;
  QLineEdit* box;
  int reg;
  QString emptyMessage;  // what leaving it empty says; empty: nothing (OK asks)
};

// What the user does with a box.
enum class Use { TabThrough, EnterUntouched, RetypeEnterLeave, RetypeShown, EditLeave, OutOfRange, OtherSymbol, Empty };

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
    SetFloats({140, 141, 142, 143, 144, 145, 146, 186, 179, 180, 182, 1, 53}, 1234.56789f);
    SetFloats({175, 176, 177, 178}, 998.2f);
    // More digits than their boxes show.
    SetFloats({183, 185}, 0.0001234567f);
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
        // The unit's value the box stands for, and the unit's own value before any write.
        const EntryFilter* filter = EntryFilterOf(b.box);
        ASSERT_NE(filter, nullptr);
        const std::optional<double> shownValue = filter->ShownValue();
        EXPECT_TRUE(shownValue.has_value()) << b.name.toStdString() << ": filled without the unit's value";
        const float unitAtFill = std::bit_cast<float>(sim.Register(1, b.reg));
        for (Use use : {Use::TabThrough, Use::EnterUntouched, Use::RetypeShown, Use::RetypeEnterLeave, Use::EditLeave,
                        Use::OutOfRange, Use::OtherSymbol, Use::Empty}) {
          SCOPED_TRACE(b.name.toStdString() + " in " + symbol + ", use " + std::to_string(static_cast<int>(use)));
          if (b.box->text() != shown) ShowNumber(b.box, {shown, shownValue});  // as the unit's value was put in
          elsewhere->setFocus(Qt::MouseFocusReason);
          QCoreApplication::processEvents();
          sim.ClearRequests();
          dialogs.messages.clear();
          // Tabbed into, a box selects its text; clicked into, it does not,
          // so only a working Ctrl+A selects it for retyping.
          if (use == Use::TabThrough || use == Use::EnterUntouched)
            b.box->setFocus(Qt::TabFocusReason);
          else
            QTest::mouseClick(b.box, Qt::LeftButton, {}, QPoint(b.box->width() / 2, b.box->height() / 2));
          QCoreApplication::processEvents();
          auto selectAll = [&] { QTest::keyClick(b.box, Qt::Key_A, Qt::ControlModifier); };
          const QString other = point == QLatin1String(".") ? QStringLiteral(",") : QStringLiteral(".");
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
            case Use::RetypeShown: {
              // The text shown typed again: written when the unit holds more digits than it shows.
              selectAll();
              QTest::keyClicks(b.box, shown);
              QTest::keyClick(b.box, Qt::Key_Return);
              const auto typed = static_cast<float>(LocalNumberValue(shown).value_or(0));
              if (typed != unitAtFill) written = {Float(b.reg, typed)};
              break;
            }
            case Use::OtherSymbol:
              // The other decimal symbol is never dropped: "2,5" is refused, not written as 25.
              selectAll();
              QTest::keyClicks(b.box, QStringLiteral("2") + other + QStringLiteral("5"));
              QTest::keyClick(b.box, Qt::Key_Return);
              message = QStringLiteral("must be a valid");
              break;  // once the box is left, it shows the unit's value again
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
              // Refused, the box shows the unit's value again; one that waits for OK stays empty.
              if (message.isEmpty()) after = QString();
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

// OK with "User temp." read from the unit writes nothing: not the unit's
// value cut to the six decimals the box shows, and not its pressure. The
// shown text typed again is an entry of its own and is written, once.
TEST_F(NumberBoxesTest, ApiReferralOkWritesOnlyWhatTheUserChanged) {
  ReadLegacyUnit();
  SetFloat(1, 0.0001234567f);
  SetFloat(2, 1.013f);
  ReadBoardConfiguration();
  FrmAPIref& w = Window<FrmAPIref>();
  ShowActive(w);
  ASSERT_TRUE(w.Reference->IsSelected(FrmAPIref::kUserTemperature));
  ASSERT_EQ(w.txtUserTemp->text(), "0.000123");
  sim.ClearRequests();
  w.BtnOK->click();
  EXPECT_EQ(Writes(), std::vector<Write>{});
  EXPECT_EQ(std::bit_cast<float>(sim.Register(1, 1)), 0.0001234567f);

  ShowActive(w);
  QTest::mouseClick(w.txtUserTemp, Qt::LeftButton);
  QTest::keyClick(w.txtUserTemp, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(w.txtUserTemp, QStringLiteral("0.000123"));
  QTest::keyClick(w.txtUserTemp, Qt::Key_Return);
  w.BtnOK->click();
  EXPECT_EQ(Writes(), std::vector<Write>{Float(1, 0.000123f)});
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.LastMessage().text.toStdString();
}

// A key that the box's rule has no place for but that would change the
// number if dropped (an exponent, a minus sign) goes into the box, and the
// entry is refused with the box's format message: nothing is written.
class NumberKeysTest : public NumberBoxesTest {
 protected:
  void Use(QWidget& window, QLineEdit* box, const QString& typed) {
    ShowActive(window);
    sim.ClearRequests();
    dialogs.messages.clear();
    gEntryHandled = false;
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, typed);
    EXPECT_EQ(box->text(), typed) << "no key dropped";
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    gEntryHandled = false;
    NumberBoxesTest::TearDown();
  }
};

TEST_F(NumberKeysTest, ReferredDensityMatrix) {
  Profile::WriteWinIni("intl", "sDecimal", ".");
  ConnectUnit({.unitType = kUnitLegacy});
  FrmMatRef& matrix = Window<FrmMatRef>();
  ShowActive(matrix);
  matrix.ReadMaterialReference();
  const struct {
    const char* name;
    QLineEdit* box;
    QString typed;
    QString message;
  } cases[] = {
      {"density with an exponent", matrix.TxtRefEntry[0], "1e40", "Density must be a valid float."},
      {"negative density", matrix.TxtRefEntry[1], "-0.5", "Density must be a valid float."},
      {"temperature with an exponent", matrix.TxtTemp[0], "1e2", "Temperature must be a valid float."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Use(matrix, c.box, c.typed);
    EXPECT_EQ(Writes(), std::vector<Write>{});
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.LastMessage().text, c.message);
    matrix.BtnOK->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
  }
}

TEST_F(NumberKeysTest, DynamicViscometer) {
  Profile::WriteWinIni("intl", "sDecimal", ".");
  ConnectUnit({.unitType = kUnitVS31Dynamic, .softwareVersion = QStringLiteral("V1.11"), .secondOutput = true});
  sim.SetRegister(1, 10, 9);
  picBoardConfiguration_Click();
  frmDynamicBoardCfg& w = Window<frmDynamicBoardCfg>();
  // A limit takes no exponent; a V factor does, and 1E40 is beyond its register.
  Use(w, w.txt4mALimit, "1e3");
  EXPECT_EQ(Writes(), std::vector<Write>{});
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "Value must be a valid number.");
  w.btnOK->setFocus(Qt::MouseFocusReason);
  QCoreApplication::processEvents();
  Use(w, w.txtVFactor[0], "1e40");
  EXPECT_EQ(Writes(), std::vector<Write>{});
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.LastMessage().text.contains("3.4E+38")) << dialogs.LastMessage().text.toStdString();
  Use(w, w.txtVFactor[0], "1e-3");
  EXPECT_EQ(Writes(), std::vector<Write>{Float(426, 0.001f)});
  EXPECT_TRUE(dialogs.messages.empty());
}
