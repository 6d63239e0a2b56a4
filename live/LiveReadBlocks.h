#pragma once
// The reads of one device in a live pass, grouped: values a few registers
// apart are read in one transaction, which on a slow line or with a unit that
// is slow to answer is what a pass costs.
#include <functional>
#include <vector>

#include "device/CCommsManager.h"

using RegisterRange = CCommsManager::RegisterRange;

// Values this few unread registers apart share a read: a transaction of its
// own costs about as many characters on the line (its request, the reply's
// header and check, the silences between them).
constexpr int16_t kMaxUnreadBetween = 4;

// The blocks that each merge two or more of `needed` (one device's values,
// in any order). A value in no block is read on its own. A block fits one
// reply and holds only registers `readable` allows between the values.
std::vector<RegisterRange> MergedReadBlocks(std::vector<RegisterRange> needed,
                                            const std::function<bool(int16_t reg)>& readable);
