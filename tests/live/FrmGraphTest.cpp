// The live graph: its model by tables, and the window through its controls.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "base/Globals.h"
#include "live/FrmGraph.h"
#include "live/FrmLiveDisp.h"
#include "live/LiveGraph.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "windows/Windows.h"

// Percent mode spans the value plus and minus the given percent of its magnitude, so -1000 at 5
// percent gives -1050 to -950, and 0 falls back to -1 to 1. Offset mode adds and subtracts the
// amount, and an amount of 0 widens to 1. 150 percent of 20 is 30, giving -10 to 50.
TEST(LiveGraphModel, LimitsAroundTheValue) {
  const struct {
    double value;
    bool percent;
    double amount;
    float min, max;
  } cases[] = {
      {1000, true, 5, 950, 1050},   {-1000, true, 5, -1050, -950}, {0, true, 5, -1, 1},
      {20, false, 0, 19, 21},       {20, false, 2.5, 17.5, 22.5},  {20, true, 150, -10, 50},  // not corrected
  };
  for (const auto& c : cases) {
    LiveGraph g;
    g.SetScale(c.value, c.percent, c.amount);
    EXPECT_FLOAT_EQ(g.Min(), c.min) << c.value << " " << c.amount;
    EXPECT_FLOAT_EQ(g.Max(), c.max) << c.value << " " << c.amount;
  }
  LiveGraph g;
  g.SetScale(1000, true, 5);
  // A missing value keeps both limits even though the amount changed.
  g.SetScale(std::nullopt, true, 10);
  EXPECT_FLOAT_EQ(g.Min(), 950) << "a failed read keeps the limits";
  EXPECT_EQ(g.LowerText(), "950");
  // 1.23456 - 1 = 0.23456, shown to four decimals as 0.2346.
  g.SetScale(1.23456, false, 1);
  EXPECT_EQ(g.LowerText(), "0.2346");
}

// y runs from 0 at the upper limit to 134 at the lower one: 1000 gives 67, 1025 gives 25 / 100 ×
// 134 = 33.5, rounded to even as 34, and values outside the limits clamp to the edges.
TEST(LiveGraphModel, ValuesPlaceBetweenTheLimits) {
  const struct {
    double value;
    int y;
  } cases[] = {{1050, 0}, {950, 134}, {1000, 67}, {2000, 0}, {-5, 134}, {1025, 34}};  // 33.5 to even
  for (const auto& c : cases) {
    LiveGraph g;
    g.SetScale(1000, true, 5);
    g.Plot(c.value);
    EXPECT_EQ(g.LastY(), c.y) << c.value;
  }
  LiveGraph unscaled;  // both limits 0: a value equal to them keeps the last y
  unscaled.Plot(0.0);
  EXPECT_EQ(unscaled.LastY(), 0);
}

// The step is 400 divided by the number of points (1, 2, 4 or 8). A full trace scrolls back 40
// pixels and then advances one step, so a newest x of 388 at step 4 is followed by 388 - 40 + 4 =
// 352.
TEST(LiveGraphModel, FullTraceScrollsByForty) {
  const struct {
    int16_t points;
    int newest;  // the newest point of a full trace
    int next;    // where the point after it goes
  } cases[] = {{400, 390, 351}, {200, 390, 352}, {100, 388, 352}, {50, 384, 352}};
  for (const auto& c : cases) {
    LiveGraph g;
    g.SetPoints(c.points);
    g.SetScale(100, false, 10);
    int newest = -1;
    // Plotting continues until X stops growing, which marks the first scroll.
    while (g.X() > newest) {  // until the trace scrolls
      newest = g.X();
      g.Plot(100.0);
    }
    EXPECT_EQ(newest, c.newest) << c.points;
    EXPECT_EQ(g.X(), c.next) << c.points;
  }
}

TEST(LiveGraphModel, TraceLinesAndRestarts) {
  LiveGraph g;  // 100 points: step 4
  g.SetScale(1000, true, 5);
  g.Plot(950.0);
  EXPECT_TRUE(g.Lines().empty()) << "one point draws nothing";
  g.Plot(1050.0);
  g.Plot(1000.0);
  // Each line joins two consecutive points one step apart: 950 at y 134, 1050 at 0 and 1000 at 67.
  EXPECT_EQ(g.Lines(), (std::vector<QLine>{QLine(0, 134, 4, 0), QLine(4, 0, 8, 67)}));
  g.SetScale(2000, true, 5);  // new limits: old points stay
  g.Plot(2000.0);
  // After rescaling to 1900 to 2100, the value 2000 sits at 67, and the earlier point keeps its
  // old y.
  EXPECT_EQ(g.Lines().back(), QLine(8, 67, 12, 67));
  // Changing the number of points restarts the trace at x 0 with step 8 and no lines.
  g.SetPoints(50);
  EXPECT_EQ(g.X(), 0);
  EXPECT_EQ(g.Step(), 8);
  EXPECT_TRUE(g.Lines().empty());
  g.Plot(2000.0);
  g.Plot(2000.0);
  EXPECT_EQ(g.Lines(), (std::vector<QLine>{QLine(0, 67, 8, 67)}));
}

TEST(LiveGraphModel, PercentageBoxOnLeaving) {
  const struct {
    const char* text;
    const char* after;
    bool outOfRange;
  } cases[] = {{"", "10", false}, {"0", "0", true}, {"150", "150", true}, {"1", "1", false}, {"100", "100", false}};
  for (const auto& c : cases) {
    QString text = c.text;
    EXPECT_EQ(PercentOutOfRange(text), c.outOfRange) << c.text;
    EXPECT_EQ(text, c.after);
  }
}

namespace {

class FrmGraphTest : public IsolatedTest {
 protected:
  static FrmGraph& Graph() { return Window<FrmGraph>(); }
  template <class W>
  static W* Control(const QString& name) {
    // A missing control records a failure but still returns null.
    W* w = Graph().findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  // The graphed slot 0 showing a value while the display runs.
  void Showing(const QString& value) {
    // The graph reads its title and centre value from the live display's form, through the slot
    // that gGraphSlot names.
    gDataLoggingLiveActive = true;
    LiveDisplayForm& form = Window<FrmLiveDisp>().Logic().form;
    form.quantity[0] = "Line density";
    form.value[0] = value;
    gGraphSlot = 0;
  }
  ScriptedDialogs dialogs;
};

}  // namespace

TEST_F(FrmGraphTest, ControlsAsDesigned) {
  EXPECT_EQ(Graph().windowTitle(), "Graph Live");
  EXPECT_EQ(Control<QRadioButton>("BtnPercent")->text(), "+/- ");
  EXPECT_TRUE(Control<QRadioButton>("BtnPercent")->isChecked());
  EXPECT_EQ(Control<QLineEdit>("TxtPercent")->text(), "5");
  EXPECT_EQ(Control<QLineEdit>("TxtPercent")->maxLength(), 3);
  EXPECT_EQ(Control<QLineEdit>("TxtOffset")->maxLength(), 5);
  EXPECT_TRUE(Control<QRadioButton>("BtnPoints_2")->isChecked());
  EXPECT_EQ(Control<QRadioButton>("BtnPoints_3")->text(), "50");
  EXPECT_EQ(Control<QPushButton>("BtnOK")->text(), "Close");
  EXPECT_EQ(Control<QWidget>("PicGraph")->size(), QSize(402, 137));
}

TEST_F(FrmGraphTest, EnterRescalesAndTheOffsetModeUsesItsBox) {
  Showing("1000");
  Graph().show();
  QApplication::setActiveWindow(&Graph());
  QLineEdit* percent = Control<QLineEdit>("TxtPercent");
  percent->setFocus();
  percent->setText("10");
  // Return applies 10 percent around 1000, giving 900 to 1100; clicking offset mode then uses the
  // offset box, whose -2 gives 998 to 1002.
  QTest::keyClick(percent, Qt::Key_Return);
  EXPECT_EQ(Control<QLabel>("LblLower")->text(), "900");
  EXPECT_EQ(Control<QLabel>("LblHigher")->text(), "1100");
  EXPECT_EQ(Control<QLabel>("LblTitle")->text(), "Line density");
  QTest::keyClick(percent, Qt::Key_A);
  EXPECT_EQ(percent->text(), "10") << "letters are swallowed";
  Control<QLineEdit>("TxtOffset")->setText("-2");
  Control<QRadioButton>("BtnOffset")->click();
  EXPECT_EQ(Control<QLabel>("LblLower")->text(), "998");
  EXPECT_EQ(Control<QLabel>("LblHigher")->text(), "1002");
}

TEST_F(FrmGraphTest, OutOfRangePercentageIsReportedButUsed) {
  Showing("1000");
  Graph().show();
  QApplication::setActiveWindow(&Graph());
  QLineEdit* percent = Control<QLineEdit>("TxtPercent");
  percent->setText("150");
  percent->setFocus();
  // Moving focus out of the percent box runs the check: the error shows, yet 150 percent of 1000
  // is still applied, giving -500 to 2500.
  Control<QLineEdit>("TxtOffset")->setFocus();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "Range Error");
  EXPECT_EQ(dialogs.LastMessage().text, "Percentage must be from 1 to 100.");
  EXPECT_EQ(Control<QLabel>("LblLower")->text(), "-500");
  EXPECT_EQ(Control<QLabel>("LblHigher")->text(), "2500");
}

TEST_F(FrmGraphTest, PointsChoiceAndClearRestartTheTrace) {
  Showing("1000");
  Graph().SetGraphScale();
  // At the default 100 points the step is 4, so five plots leave X at 20.
  for (int i = 0; i < 5; ++i) Graph().PlotGraphValue(1000.0);
  EXPECT_EQ(Graph().Graph().X(), 20);
  // Choosing 50 points restarts the trace at x 0 with step 8 but keeps the limits.
  Control<QRadioButton>("BtnPoints_3")->click();
  EXPECT_EQ(gGraphPoints, 50);
  EXPECT_EQ(Graph().Graph().X(), 0);
  EXPECT_FLOAT_EQ(Graph().Graph().Min(), 950) << "the limits stay";
  Graph().PlotGraphValue(1000.0);
  EXPECT_EQ(Graph().Graph().X(), 8);
  Window<FrmLiveDisp>().Logic().form.value[0] = "2000";
  // Clear restarts the trace and rescales from the slot's new value: 2000 plus 5 percent is 2100.
  Control<QPushButton>("BtnClear")->click();
  EXPECT_EQ(Graph().Graph().X(), 0);
  EXPECT_EQ(Control<QLabel>("LblHigher")->text(), "2100");
  Graph().show();
  Control<QPushButton>("BtnOK")->click();
  EXPECT_FALSE(Graph().isVisible());
}
