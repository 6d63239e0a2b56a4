#pragma once
// Which records a logging step writes and which values each may hold. The
// log's intervals are whole seconds of the time of day, `step` long, counted
// from the last record; a record stands for the interval that ends at its
// time. A pass normally ends inside the interval after the last record and
// writes that interval's record. When its reads ran past the end of further
// intervals (a reply wait of a unit that does not answer), those intervals
// get their records too, each holding only what was read in it.
#include <cstdint>
#include <vector>

// The longest run of intervals that reads can run past; a longer hole (the
// clock was set, the program was held) gets one record, stamped now.
constexpr int32_t kMostOverrunIntervals = 4;

// The records due, as whole seconds back from now, the earliest first: the
// first is the pass's own, any others those of intervals its reads ran past.
// `sinceRecord`: whole seconds from the last record to now.
std::vector<int32_t> DueRecordsBack(int32_t sinceRecord, int32_t step);

// Whether a value read `readBack` whole seconds before now was read in the
// interval of the record `recordBack` seconds before now.
bool ReadInInterval(int32_t readBack, int32_t recordBack, int32_t step);
