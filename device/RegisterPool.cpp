#include <utility>

#include "device/CCommsManager.h"
#include "platform/Clock.h"

namespace {
// A run never examines more registers than this from its first one.
constexpr int kMaxRunScan = 100;
constexpr uint8_t kFloatDataType = 1;
}  // namespace

bool CCommsManager::InitRegisterPool(int16_t iMaxRegisterMapSize, const std::vector<bool>& bRegistersValid,
                                     const std::vector<uint8_t>& byRegisterDataTypes) {
  if (iMaxRegisterMapSize < 1) return false;
  const auto size = static_cast<size_t>(iMaxRegisterMapSize);
  RegisterPool.Size = iMaxRegisterMapSize;
  RegisterPool.RefCounts.assign(size, 0);
  // Registers the caller did not describe count as unsupported.
  RegisterPool.RegistersValid = bRegistersValid;
  RegisterPool.RegistersValid.resize(size, false);
  RegisterPool.DataTypes = byRegisterDataTypes;
  RegisterPool.DataTypes.resize(size, 0);
  // The unit answers a text value over all its registers: the map names its first.
  UnitMap_ = RegisterPool.RegistersValid;
  for (size_t r = 0; r < size; ++r) {
    if (!RegisterPool.RegistersValid[r]) continue;
    const int16_t extra = static_cast<int16_t>(ExtendRunForText(static_cast<int16_t>(r), 1) - 1);
    for (size_t k = 1; k <= static_cast<size_t>(std::max<int16_t>(extra, 0)) && r + k < size; ++k) UnitMap_[r + k] = true;
  }
  RegisterPool.Read.assign(size, false);
  RegisterPool.LastReadOK = false;
  RegisterPool.Failure = {};
  RegisterPool.Missed.clear();
  RegisterPool.Values.assign(size, QVariant());
  RegisterPool.ReadAt = -1;
  RegisterPool.ResumeAt = -1;
  for (size_t r = 0; r < size; ++r)
    RegisterPool.Values[r] = RegisterPool.DataTypes[r] == kFloatDataType ? QVariant(0.0f) : QVariant(int32_t{0});
  return true;
}

bool CCommsManager::AddRegisterToPool(int16_t iRegNum) {
  if (iRegNum < 0 || iRegNum >= RegisterPool.Size || RegisterPool.RefCounts[iRegNum] == 255) return false;
  // A register that joins the pool holds nothing of the unit's until a refresh reads it.
  if (RegisterPool.RefCounts[iRegNum]++ == 0) RegisterPool.Read[iRegNum] = false;
  return true;
}

bool CCommsManager::RemoveRegisterFromPool(int16_t iRegNum) {
  if (iRegNum < 0 || iRegNum >= RegisterPool.Size || RegisterPool.RefCounts[iRegNum] == 0) return false;
  --RegisterPool.RefCounts[iRegNum];
  return true;
}

QVariant CCommsManager::PooledValue(int16_t iRegNum) const {
  if (iRegNum < 0 || iRegNum >= RegisterPool.Size || RegisterPool.Missed.contains(iRegNum)) return {};
  return RegisterPool.Values[iRegNum];
}

uint8_t CCommsManager::PoolRefCount(int16_t iRegNum) const {
  if (iRegNum < 0 || iRegNum >= RegisterPool.Size) return 0;
  return RegisterPool.RefCounts[iRegNum];
}

bool CCommsManager::AllRegistersPooled(int16_t first, int16_t n) const {
  for (int r = first; r < first + n; ++r)
    if (r < 0 || r >= RegisterPool.Size || RegisterPool.RefCounts[r] == 0) return false;
  return true;
}

bool CCommsManager::AllPooledValuesRead(int16_t first, int16_t n) const {
  for (int r = first; r < first + n; ++r)
    if (!RegisterPool.Read[r]) return false;
  return true;
}

int16_t CCommsManager::PoolRunLength(int16_t first) const {
  int16_t length = 0;
  for (int k = 0; k < kMaxRunScan; ++k) {
    const int r = first + k;
    if (r >= RegisterPool.Size || !RegisterPool.RegistersValid[r]) break;
    // One whose read went unanswered is read by itself, after the runs.
    if (k > 0 && RegisterPool.RefCounts[r] != 0 && ReadApart(SlaveAddress, r)) break;
    // A register no one pooled is read across only while nothing says it
    // would cost the run its reply.
    if (RegisterPool.RefCounts[r] == 0 && !MayReadAcross(SlaveAddress, r)) break;
    if (RegisterPool.RefCounts[r] != 0) length = static_cast<int16_t>(k + 1);
  }
  return length;
}

int16_t CCommsManager::ExtendRunForText(int16_t first, int16_t length) const {
  int extra = 0;
  switch (RegisterPool.DataTypes[first + length - 1]) {
    case 2: extra = 1; break;
    case 3: extra = 2; break;
    case 4: extra = 3; break;
    case 6: extra = 5; break;
    default: break;
  }
  // A text value at the very end of the pool is read only as far as the pool goes.
  return static_cast<int16_t>(std::min<int>(length + extra, RegisterPool.Size - first));
}

bool CCommsManager::ReadRegisterPool(const std::function<bool()>& giveWay) {
  // A refresh that gave way goes on as it began: its time and what it read.
  int16_t r = std::exchange(RegisterPool.ResumeAt, int16_t{-1});
  if (r < 0) {
    r = 0;
    RegisterPool.ReadAt = Clock::Timer();
    RegisterPool.LastReadOK = true;
    RegisterPool.Failure = {};
    RegisterPool.Missed.clear();
    RegisterPool.ApartPending.clear();
    RegisterPool.InApart = false;
  }
  // Reads a run from `first`; false where the refresh gave way or ended.
  const auto readRun = [&](int16_t first, int16_t length) {
    // A run longer than one reply can carry is read in several requests.
    for (int16_t done = 0; done < length;) {
      const auto n = static_cast<int16_t>(std::min<int>(length - done, kMaxValuesPerRequest));
      const auto start = static_cast<int16_t>(first + done);
      if (giveWay && giveWay()) {
        RegisterPool.ResumeAt = start;
        return false;
      }
      ValueArray values(n, QVariant(int32_t{0}));
      if (!ReadRegisters(SlaveAddress, start, n, values, true)) {
        // A read the unit refused, one left unasked for doubt, or one whose
        // silence is its registers' (the unit answers others) costs its own
        // registers only. One that leaves the unit not answering ends the
        // refresh.
        if (LeftUnasked_ || LastResult_.outcome == Outcome::Exception || LastSilenceRegisters_) {
          for (int i = 0; i < n; ++i) RegisterPool.Missed[static_cast<int16_t>(start + i)] = LastResult_;
          done = static_cast<int16_t>(done + n);
          continue;
        }
        RegisterPool.LastReadOK = false;
        RegisterPool.Failure = LastResult_;
        return false;
      }
      for (int i = 0; i < n; ++i) {
        RegisterPool.Values[start + i] = values[i];
        RegisterPool.Read[start + i] = true;
      }
      done = static_cast<int16_t>(done + n);
    }
    return true;
  };
  // The runs first, leaving out each register whose read went unanswered;
  // then each of those by itself: the others are told apart from its
  // silence, and its own read costs none of theirs.
  while (!RegisterPool.InApart) {
    while (r < RegisterPool.Size && RegisterPool.RefCounts[r] == 0) ++r;
    if (r >= RegisterPool.Size) break;
    if (ReadApart(SlaveAddress, r)) {
      RegisterPool.ApartPending.push_back(r++);
      continue;
    }
    int16_t length = PoolRunLength(r);
    if (length == 0) {
      ++r;
      continue;
    }
    length = ExtendRunForText(r, length);
    // Where it gave way, it goes on at the request it had not sent.
    if (!readRun(r, length)) {
      if (RegisterPool.ResumeAt >= 0) return RegisterPool.LastReadOK;
      return false;
    }
    r = static_cast<int16_t>(r + length);
  }
  RegisterPool.InApart = true;
  while (!RegisterPool.ApartPending.empty()) {
    const int16_t reg = RegisterPool.ApartPending.front();
    const int16_t length = ExtendRunForText(reg, 1);
    // One that gave way goes on at this register, read whole.
    const int16_t from = r > reg && r < reg + length ? r : reg;
    if (!readRun(from, static_cast<int16_t>(length - (from - reg)))) {
      if (RegisterPool.ResumeAt >= 0) return RegisterPool.LastReadOK;
      return false;
    }
    RegisterPool.ApartPending.erase(RegisterPool.ApartPending.begin());
  }
  return RegisterPool.LastReadOK;
}
