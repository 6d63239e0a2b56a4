/*
 * Defines the live display's shared slot and log state with its start values; ResetLiveSlots puts
 * every one of them back to those same values.
 */
#include "live/LiveSlots.h"

std::array<bool, kLiveSlots> gLiveSlotUsed{};
std::array<int16_t, kLiveRows> gLiveRowSlave{};
std::array<int16_t, kLiveRows> gLiveRowSlotCount{};
// Pooled registers start at -1, meaning no register, so the array cannot simply be
// zero-initialised.
std::array<int16_t, kLiveSlots> gLivePooledRegister = [] {
  std::array<int16_t, kLiveSlots> a{};
  a.fill(-1);
  return a;
}();
int16_t gGraphSlot = 0;
float gLogInterval = 1.0f;
float gLastLogTime = 0.0f;
bool gLogRecordDue = false;
int32_t gLogRecordsSinceReopen = 0;
SpreadsheetRef gExcelLogSheet;
int32_t gExcelLogRow = 1;
QString gExcelLogColumn = QStringLiteral("A");
bool gExcelLogFullReported = false;

void ResetLiveSlots() {
  gLiveSlotUsed.fill(false);
  gLiveRowSlave.fill(0);
  gLiveRowSlotCount.fill(0);
  gLivePooledRegister.fill(-1);
  gGraphSlot = 0;
  gLogInterval = 1.0f;
  gLastLogTime = 0.0f;
  gLogRecordDue = false;
  gLogRecordsSinceReopen = 0;
  gExcelLogSheet.reset();
  gExcelLogRow = 1;
  gExcelLogColumn = QStringLiteral("A");
  gExcelLogFullReported = false;
}
