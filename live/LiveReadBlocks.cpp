/*
 * Sorts one device's needed ranges by first register and grows each block greedily. A following
 * range joins while it starts at most kMaxUnreadBetween past the block's end, the block stays
 * within one reply, and every gap register passes `readable`.
 */
#include "live/LiveReadBlocks.h"

#include <algorithm>

std::vector<RegisterRange> MergedReadBlocks(std::vector<RegisterRange> needed,
                                            const std::function<bool(int16_t reg)>& readable) {
  std::ranges::sort(needed, {}, &RegisterRange::first);
  std::vector<RegisterRange> blocks;
  size_t i = 0;
  while (i < needed.size()) {
    const int first = needed[i].first;
    int end = first + needed[i].n;  // one past the block's last register
    int merged = 1;
    for (++i; i < needed.size(); ++i) {
      const RegisterRange& next = needed[i];
      const int newEnd = std::max(end, next.first + next.n);
      // Example: {10,2} then {14,1} gives end 12, and 14 is within 12 + 4, so the span is 5 and
      // the block becomes {10,5} if registers 12 and 13 are readable.
      if (next.first > end + kMaxUnreadBetween || newEnd - first > CCommsManager::kMaxValuesPerRequest) break;
      bool between = true;
      for (int r = end; r < next.first && between; ++r) between = readable(static_cast<int16_t>(r));
      if (!between) break;
      end = newEnd;
      ++merged;
    }
    if (merged >= 2) blocks.push_back({static_cast<int16_t>(first), static_cast<int16_t>(end - first)});
  }
  return blocks;
}
