// The option lists of the configuration windows as a user meets them: one
// click on a value label opens its list; choosing writes; Escape or a click
// elsewhere puts the label back and writes nothing.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "ConfigEditingFixture.h"
#include "base/Services.h"
#include "configuration/BoardConfigurationRead.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/FrmSpecFN.h"
#include "device/CDatabase.h"
#include "device/StartupTables.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/HyperlinkLabel.h"
#include "support/ShippedDatabase.h"
#include "windows/Windows.h"

namespace {

// A value label and the list that replaces it while the label is clicked open, with the register a
// choice should write.
struct Pair {
  const char* name;
  HyperlinkLabel* label;
  FormComboBox* combo;
  int reg;  // written by a choice; -1: the register the list stands for now
};

// The three ways a test ends an open list; only `Choose` may write.
enum class Close { Escape, ClickElsewhere, Choose };

class OptionListsTest : public ConfigEditingTest {
 protected:
  // Register values are set before the read, so each label starts with a caption that comes from
  // the unit. The pairs below use register 9 for averaging, 26 for pressure units, 10 for the
  // output variable, 28 for the untriggered level, 184 for the user variable and 6 for the
  // function type.
  void SetUp() override {
    ConfigEditingTest::SetUp();
    // The built-in option lists with the shipped database, as at start-up.
    ASSERT_TRUE(StartWithShippedDatabase(ProgramDir()));
    ConnectUnit({.unitType = kUnitLegacy, .hartBoard = true});
    sim.SetRegister(1, 9, 3);
    sim.SetRegister(1, 26, 6);
    sim.SetRegister(1, 10, 0);
    sim.SetRegister(1, 3, 92);
    sim.SetRegister(1, 28, 1);
    sim.SetRegister(1, 29, 0x10);
    sim.SetRegister(1, 184, 2);
    sim.SetRegister(1, 6, 6);
    Window<FrmBoardCfg>().UpdateState();
    ReadBoardConfiguration();
  }

  // Whether the drop-down list is showing; the combo itself can be visible while its list is
  // closed.
  static bool ListOpen(const FormComboBox* combo) { return combo->view()->isVisible(); }

  // Runs the three closes on each pair in turn. Each close must leave the pair showing its label
  // again, because the next round starts by asserting this.
  void Check(QWidget& window, QWidget* ok, const std::vector<Pair>& pairs) {
    ShowActive(window);
    for (const Pair& p : pairs) {
      for (Close close : {Close::Escape, Close::ClickElsewhere, Close::Choose}) {
        SCOPED_TRACE(std::string(p.name) + " closed by " + std::to_string(static_cast<int>(close)));
        ASSERT_FALSE(p.combo->isVisible()) << "a closed pair shows its label";
        // Kept so that the tests can check the open list starts at the label's value, and so that
        // a close without a choice restores it.
        const QString caption = p.label->Caption();
        sim.ClearRequests();
        QTest::mouseClick(p.label, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(p.combo->isVisible());
        EXPECT_TRUE(ListOpen(p.combo)) << "one click opens the list";
        EXPECT_EQ(p.combo->Text(), caption);
        // A second pass of events shows that nothing left over from the click closes the list.
        QCoreApplication::processEvents();
        EXPECT_TRUE(ListOpen(p.combo)) << "the list stays open";
        QString chosen = caption;
        switch (close) {
          case Close::Escape: QTest::keyClick(p.combo->view(), Qt::Key_Escape); break;
          case Close::ClickElsewhere: {
            // What the open list gets of a press outside it.
            QWidget* list = p.combo->view()->window();
            const QPoint outside(-10, -10);
            QMouseEvent press(QEvent::MouseButtonPress, outside, list->mapToGlobal(outside), Qt::LeftButton,
                              Qt::LeftButton, {});
            QApplication::sendEvent(list, &press);
            break;
          }
          case Close::Choose: {
            // Takes the entry after the current one and wraps at the end. For example, index 2 of
            // 3 entries chooses index 0, so the choice differs from the caption whenever the list
            // has more than one entry.
            const int next = (p.combo->ListIndex() + 1) % p.combo->ListCount();
            chosen = p.combo->List(next);
            p.combo->view()->setCurrentIndex(p.combo->model()->index(next, 0));
            QTest::keyClick(p.combo->view(), Qt::Key_Return);
            break;
          }
        }
        // Two passes let the list close and the label return before the checks.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(ListOpen(p.combo));
        if (close == Close::Choose) {
          const std::vector<Write> writes = Writes();
          ASSERT_EQ(writes.size(), 1u);
          // The register the list stands for, and the value of the option chosen.
          const int reg = p.reg >= 0 ? p.reg : writes.front().reg;
          EXPECT_EQ(writes.front().reg, reg);
          // The written raw value must be the database value for the chosen option text in that
          // register.
          EXPECT_EQ(writes.front().raw, gDatabase().OptionValueFromString(static_cast<int16_t>(reg), chosen))
              << chosen.toStdString();
          ok->setFocus(Qt::MouseFocusReason);  // the alarm variable stays shown until left
          QCoreApplication::processEvents();
        } else {
          EXPECT_TRUE(Writes().empty());
        }
        EXPECT_FALSE(p.combo->isVisible());
        EXPECT_TRUE(p.label->isVisible());
        // After Escape or a click elsewhere, `chosen` still holds the old caption, so this checks
        // that the label was put back unchanged.
        EXPECT_EQ(p.label->Caption(), chosen);
      }
    }
  }
};

}  // namespace

TEST_F(OptionListsTest, BoardConfiguration) {
  FrmBoardCfg& w = Window<FrmBoardCfg>();
  Check(w, w.BtnOK,
        {{"averaging", w.LblAvg, w.CmbAvg, 9},
         {"pressure units", w.LblPressUnits, w.CmbPressUnits, 26},
         {"variable", w.LblOutVar[0], w.CmbOutVar[0], 10},
         {"units", w.LblOutUnits[0], w.CmbOutUnits[0], -1}});
}

TEST_F(OptionListsTest, Alarms) {
  FrmAlarms& w = Window<FrmAlarms>();
  // The window is brought up to date before it is shown, so that the untriggered level starts as
  // its label.
  w.UpdateState();
  ShowActive(w);
  EXPECT_FALSE(w.CmbState->isVisible()) << "the untriggered level shows as its label";
  EXPECT_TRUE(w.LblState->isVisible());
  // Enabled by hand so that a click on this label opens its list.
  w.LblOutVar[3]->setEnabled(true);
  Check(w, w.BtnOK,
        {{"untriggered level", w.LblState, w.CmbState, 28}, {"user variable", w.LblOutVar[3], w.CmbOutVar[3], 184}});
}

TEST_F(OptionListsTest, SpecialFunctionType) {
  FrmSpecFN& w = Window<FrmSpecFN>();
  Check(w, w.BtnOK, {{"type", w.LblFNtype, w.CmbFNtype, 6}});
}
