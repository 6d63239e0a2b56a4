/*
 * Tests for com::NamedEvent. Every object opened under the same name shares one manual-reset
 * event, across objects and threads. A new event starts unset, and opening it again does not
 * change its state. A successful Wait leaves it set, and Reset through one handle shows on all of
 * them. Once every holder is closed, the name starts afresh. Each test uses a UUID-based name so
 * no other event shares its state.
 */
#include <gtest/gtest.h>

#include <QUuid>
#include <thread>

#include "platform/com/NamedEvent.h"

namespace {
QString uniqueName() { return "VarnelTestEvent" + QUuid::createUuid().toString(QUuid::Id128); }
}  // namespace

TEST(NamedEventTest, IsOneManualResetEventPerName) {
  const QString name = uniqueName();
  com::NamedEvent a(name);
  ASSERT_TRUE(a.IsValid());
  EXPECT_FALSE(a.IsSet());
  EXPECT_EQ(a.Wait(0), com::NamedEvent::WaitResult::TimedOut);
  a.Set();
  com::NamedEvent b(name);  // opening leaves the state alone
  EXPECT_TRUE(b.IsSet());
  EXPECT_EQ(b.Wait(0), com::NamedEvent::WaitResult::Signalled);
  EXPECT_EQ(b.Wait(0), com::NamedEvent::WaitResult::Signalled);  // manual reset
  b.Reset();
  EXPECT_FALSE(a.IsSet());
  com::NamedEvent other(uniqueName());
  a.Set();
  EXPECT_FALSE(other.IsSet());
}

TEST(NamedEventTest, WakesAWaiterOnAnotherThread) {
  const QString name = uniqueName();
  com::NamedEvent waiter(name);
  std::thread setter([&] {
    // The setter opens the event before sleeping. The waiter, waiting without a limit, wakes when
    // Set is called.
    com::NamedEvent e(name);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    e.Set();
  });
  EXPECT_EQ(waiter.Wait(com::NamedEvent::kInfinite), com::NamedEvent::WaitResult::Signalled);
  setter.join();
}

TEST(NamedEventTest, StartsAfreshOnceTheLastHolderClosedIt) {
  const QString name = uniqueName();
  {
    com::NamedEvent e(name);
    e.Set();
  }
  // The only earlier holder went out of scope, so this opening finds a fresh event that is not
  // set.
  com::NamedEvent again(name);
  EXPECT_FALSE(again.IsSet());
}
