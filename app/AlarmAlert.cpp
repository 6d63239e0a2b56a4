#include "app/AlarmAlert.h"

#include "app/BackgroundChecks.h"

AlarmAlert DecideAlarmAlert(uint32_t status, bool shown, int32_t lastSystemBits) {
  AlarmAlert a;
  a.limitsLine = (status & StatusBits::kLimitsAlarm) != 0;
  const auto systemBits = static_cast<int32_t>(status & StatusBits::kSystemAlarm);
  a.systemLine = systemBits != 0;
  a.appear = !shown && (a.limitsLine || a.systemLine);
  // A window the limits line has just brought up counts as shown.
  a.recentre = a.systemLine && (shown || a.limitsLine) && systemBits != lastSystemBits;
  a.disappear = shown && !a.limitsLine && !a.systemLine;
  return a;
}
