#include "live/LiveLogIntervals.h"

std::vector<int32_t> DueRecordsBack(int32_t sinceRecord, int32_t step) {
  const int32_t due = sinceRecord / step;
  // Due although no interval has ended (the first record after Start), or
  // a hole too long to fill: one record, stamped now.
  if (due < 1 || due > kMostOverrunIntervals + 1) return {0};
  std::vector<int32_t> back;
  for (int32_t k = 1; k <= due; ++k) back.push_back(sinceRecord - k * step);
  return back;
}

bool ReadInInterval(int32_t readBack, int32_t recordBack, int32_t step) {
  // The interval ends at the record's second, and that second is the next one's.
  return readBack > recordBack && readBack <= recordBack + step;
}
