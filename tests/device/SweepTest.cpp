// The sweep as a foreground operation: its progress window is seen whole
// before the first pause, the background checks keep off the line, and a
// silent address costs the pause and three attempts.
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include "app/BackgroundTimers.h"
#include "connection/FrmAutoDetecting.h"
#include "tests/connection/ConnectionFixture.h"

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count;
    return false;
  }
};

TEST_F(ConnectionTest, ProgressWindowIsPaintedBeforeTheFirstPause) {
  FrmAutoDetecting& progress = Window<FrmAutoDetecting>();
  PaintCounter window(&progress), label(progress.LblSlave), cancel(progress.BtnCancel);
  QString labelText;
  bool looked = false;
  clock.onSleep = [&] {
    if (looked) return;
    looked = true;
    labelText = progress.LblSlave->text();
    EXPECT_GT(window.count, 0);
    EXPECT_GT(label.count, 0);
    EXPECT_GT(cancel.count, 0);
  };
  Connect("1", "1");
  EXPECT_TRUE(looked);
  EXPECT_EQ(labelText, "1");
}

TEST_F(ConnectionTest, BackgroundChecksStayIdleWhileTheSweepRuns) {
  // The background timer comes due during every pause of the sweep.
  int idleTicks = 0;
  clock.onSleep = [&] {
    if (gBusy) ++idleTicks;
    Main().Scheduler().BkgndChecksTick();
  };
  AddUnit(2);
  Connect("1", "3");
  EXPECT_EQ(idleTicks, 3);
  EXPECT_FALSE(gBusy);
  // Addresses 1 and 3 were only asked for register 47, three times each.
  int silentRequests = 0;
  for (const QByteArray& r : sim.Requests()) {
    if (r[0] == 2) continue;
    ++silentRequests;
    EXPECT_EQ(r.mid(1, 3), QByteArray::fromHex("03002F"));
  }
  EXPECT_EQ(silentRequests, 6);
}

TEST_F(ConnectionTest, ASilentAddressCostsThePauseAndThreeAttempts) {
  clock.SetStep(0);
  const QDateTime before = clock.Now();
  Connect("1", "1");
  const qint64 ms = before.msecsTo(clock.Now());
  EXPECT_GE(ms, 4000);
  EXPECT_LE(ms, 4080);  // within 2 %: no quiet-line check after a silent time-out
}

}  // namespace
