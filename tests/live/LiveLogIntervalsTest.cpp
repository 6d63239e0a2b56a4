// Which records a logging step owes, and which values each may hold.
#include <gtest/gtest.h>

#include "live/LiveLogIntervals.h"

TEST(LiveLogIntervals, RecordsDueSinceTheLast) {
  const struct {
    int32_t sinceRecord;
    int32_t step;
    std::vector<int32_t> back;  // the pass's own first
  } cases[] = {
      {1, 1, {0}},             // the pass ended with its interval
      {2, 1, {1, 0}},          // its reads ran past the end of one more
      {3, 1, {2, 1, 0}},
      {0, 1, {0}},             // due by Start alone: one record, now
      {7, 5, {2}},             // a late pass of a 5 s log: the interval's own second
      {10, 5, {5, 0}},
      {5, 1, {4, 3, 2, 1, 0}},  // the longest run of intervals filled
      {6, 1, {0}},             // a longer hole: one record, now
      {3600, 1, {0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DueRecordsBack(c.sinceRecord, c.step), c.back) << c.sinceRecord << " " << c.step;
}

TEST(LiveLogIntervals, AValueBelongsToTheIntervalItWasReadIn) {
  const struct {
    int32_t readBack, recordBack, step;
    bool in;
  } cases[] = {
      {1, 0, 1, true},   // read in the second before the record's
      {0, 0, 1, false},  // read in the record's own second: the next interval's
      {2, 0, 1, false},  // read before the interval began
      {2, 1, 1, true},
      {5, 0, 5, true},
      {6, 0, 5, false},
      {1, 0, 5, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadInInterval(c.readBack, c.recordBack, c.step), c.in)
        << c.readBack << " " << c.recordBack << " " << c.step;
}
