/*
 * Hands the Clock a wait that runs a nested event loop for the real milliseconds the clock grants.
 */
#include "platform/EventLoopWait.h"

#include <QEventLoop>
#include <QTimer>

#include "platform/Clock.h"

void WaitInEventLoop(qint64 ms) {
  if (ms <= 0) return;
  Clock::Wait(ms, [](qint64 realMs) {
    if (realMs <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(realMs), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
  });
}
