// A click or key press that comes while a reply is awaited: the windows
// paint meanwhile, the input waits for the end of the transaction, and is
// acted on as soon as the wait ends, without another event.
#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include "app/HeldInput.h"
#include "support/ModbusFixture.h"

namespace {

class HeldInputTest : public ModbusSimTest {
 protected:
  void SetUp() override {
    ModbusSimTest::SetUp();
    Connect(true, false);
    InstallHeldInput(comms);
    QObject::connect(&button, &QPushButton::clicked, [this] { ++clicks; });
  }
  void TearDown() override {
    comms.SetReplyWaitHook(nullptr);
    comms.SetReplyWaitEndHook(nullptr);
    ModbusSimTest::TearDown();
  }

 public:
  // The input as the window system hands it over: queued for the event loop.
  void PostClick() {
    const QPointF at(2, 2);
    QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonPress, at, button.mapToGlobal(at),
                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonRelease, at, button.mapToGlobal(at),
                                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  }
  void PostSpace() {
    QCoreApplication::postEvent(&button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
    QCoreApplication::postEvent(&button, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
  }

 protected:
  QPushButton button{QStringLiteral("Show Graph")};
  int clicks = 0;
};

}  // namespace

TEST_F(HeldInputTest, InputDuringAReplyWaitIsActedOnWhenTheWaitEnds) {
  const struct {
    const char* name;
    void (HeldInputTest::*input)();
    InstrumentSim::Fault fault;
  } cases[] = {
      {"a click during a late reply", &HeldInputTest::PostClick, {InstrumentSim::FaultKind::LateReply, 600}},
      {"a key press during a late reply", &HeldInputTest::PostSpace, {InstrumentSim::FaultKind::LateReply, 600}},
      {"a click while the unit is silent", &HeldInputTest::PostClick, {InstrumentSim::FaultKind::Silence}},
  };
  button.show();
  button.setFocus();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clicks = 0;
    sim.QueueFault(c.fault, CCommsManager::kAttempts);
    // The input comes once the request is on the line, while its reply is awaited.
    bool sent = false;
    link.afterSend = [&] {
      if (!std::exchange(sent, true)) (this->*c.input)();
    };
    CCommsManager::ValueArray values{0};
    comms.ReadRegisters(1, 30, 1, values);
    link.afterSend = nullptr;
    EXPECT_EQ(clicks, 0) << "no command runs inside the transaction";
    // The event loop's next turn, with nothing else happening.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
    sim.ClearFaults();
  }
}

// A click held during a wait in a window that was closed meanwhile (its OK
// pressed) goes with the window: nothing runs in it unseen.
TEST_F(HeldInputTest, InputHeldForAWindowClosedDuringTheWaitIsDropped) {
  button.show();
  sim.QueueFault({InstrumentSim::FaultKind::Silence}, CCommsManager::kAttempts);
  // Clicked during the first attempt's wait, closed during the second's.
  int sent = 0;
  link.afterSend = [&] {
    if (++sent == 1) PostClick();
    if (sent == 2) button.hide();
  };
  CCommsManager::ValueArray values{0};
  comms.ReadRegisters(1, 30, 1, values);
  link.afterSend = nullptr;
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 0);
  sim.ClearFaults();
}

// A modal box opened inside a reply wait (the exit question of a close that
// came meanwhile) must take its answer there: the wait cannot end before.
TEST_F(HeldInputTest, AModalBoxOpenDuringAReplyWaitTakesItsAnswerAtOnce) {
  QDialog box;
  box.setWindowModality(Qt::ApplicationModal);
  auto* yes = new QPushButton(QStringLiteral("Yes"), &box);
  int answers = 0;
  QObject::connect(yes, &QPushButton::clicked, [&] { ++answers; });
  sim.QueueFault({InstrumentSim::FaultKind::Silence}, CCommsManager::kAttempts);
  bool sent = false;
  link.afterSend = [&] {
    if (std::exchange(sent, true)) return;
    box.show();
    const QPointF at(2, 2);
    QCoreApplication::postEvent(yes, new QMouseEvent(QEvent::MouseButtonPress, at, yes->mapToGlobal(at),
                                                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(yes, new QMouseEvent(QEvent::MouseButtonRelease, at, yes->mapToGlobal(at),
                                                     Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  };
  CCommsManager::ValueArray values{0};
  comms.ReadRegisters(1, 30, 1, values);
  link.afterSend = nullptr;
  EXPECT_EQ(answers, 1) << "answered during the wait";
  box.hide();
  sim.ClearFaults();
}
