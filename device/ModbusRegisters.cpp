#include <cstdint>

#include "base/ErrorLog.h"
#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "platform/Clock.h"

namespace {
constexpr uint8_t kReadFunction = 3;
// The exception that says a register is not there; any other refuses the
// request for a reason of the moment.
constexpr uint8_t kIllegalDataAddress = 2;
constexpr uint8_t kWriteFunction = 16;
// The register whose single failed write is expected (the device refuses it
// in some states) and so is neither counted nor logged.
constexpr int16_t kQuietWriteRegister = 49;
// The unit's slave address: a write of it moves the unit at once.
constexpr int16_t kAddressRegister = 30;
// At most this many registers more than wanted, to tell a read's reply from owed ones.
constexpr int kMoreValuesToTellApart = 4;

QString RangeText(int16_t start, int16_t n) {
  return QStringLiteral("%1 to %2 (inclusive).").arg(start).arg(start + n - 1);
}

// The unit's own reason for refusing a request, for the error log: " exception
// 02, illegal data address"; empty when the unit refused nothing.
QString RefusalText(const CCommsManager::Result& result) {
  if (result.outcome != CCommsManager::Outcome::Exception || result.exceptionCode == 0) return {};
  const QString text =
      QStringLiteral(" exception ") + QString::number(result.exceptionCode, 16).toUpper().rightJustified(2, u'0');
  switch (result.exceptionCode) {
    case 1: return text + QStringLiteral(", illegal function");
    case 2: return text + QStringLiteral(", illegal data address");
    case 3: return text + QStringLiteral(", illegal data value");
    case 4: return text + QStringLiteral(", slave device failure");
    case 6: return text + QStringLiteral(", slave device busy");
    default: return text;
  }
}
}  // namespace

void CCommsManager::BuildReadRequest(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iQuantity) {
  TXBuffer[0] = bySlaveAddr;
  TXBuffer[1] = kReadFunction;
  TXBuffer[2] = static_cast<uint8_t>((iStartLoc >> 8) & 0xFF);
  TXBuffer[3] = static_cast<uint8_t>(iStartLoc & 0xFF);
  TXBuffer[4] = static_cast<uint8_t>((iQuantity >> 8) & 0xFF);
  TXBuffer[5] = static_cast<uint8_t>(iQuantity & 0xFF);
  AppendCRC(TXBuffer, 6);
}

int32_t CCommsManager::ReplyRegisterValue(int k) const {
  uint32_t v = 0;
  for (int b = 0; b < 4; ++b) {
    const uint8_t byte = ByteOrder == 1 ? RXBuffer[k + 3 - b] : RXBuffer[k + b];
    v = (v << 8) | byte;
  }
  return static_cast<int32_t>(v);
}

void CCommsManager::PutRegisterValue(int32_t v, int k) {
  const auto u = static_cast<uint32_t>(v);
  for (int b = 0; b < 4; ++b) {
    const auto byte = static_cast<uint8_t>((u >> (24 - 8 * b)) & 0xFF);  // most significant first
    if (ByteOrder == 1)
      TXBuffer[k + 3 - b] = byte;
    else
      TXBuffer[k + b] = byte;
  }
}

int16_t CCommsManager::BuildWriteRequest(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iCount, int16_t iQuantity,
                                         const ValueArray& varValues) {
  TXBuffer[0] = bySlaveAddr;
  TXBuffer[1] = kWriteFunction;
  TXBuffer[2] = static_cast<uint8_t>((iStartLoc >> 8) & 0xFF);
  TXBuffer[3] = static_cast<uint8_t>(iStartLoc & 0xFF);
  TXBuffer[4] = static_cast<uint8_t>((iQuantity >> 8) & 0xFF);
  TXBuffer[5] = static_cast<uint8_t>(iQuantity & 0xFF);
  TXBuffer[6] = static_cast<uint8_t>(4 * iCount);
  for (int i = 0; i < iCount; ++i) PutRegisterValue(AsInt32(varValues[i]), 7 + 4 * i);
  const auto length = static_cast<int16_t>(4 * iCount + 7);
  AppendCRC(TXBuffer, length);
  return length;
}

// Only a function-3 reply that carries every value asked for holds register
// values: an exception, a stray write echo or a short reply would otherwise
// hand back bytes left over from earlier replies.
bool CCommsManager::ReadReplyCovers(int16_t iNumValues) const {
  return RXLength >= 5 && RXBuffer[1] == kReadFunction && RXBuffer[2] >= 4 * iNumValues &&
         RXLength >= RXBuffer[2] + 5;
}

// A reply carries no register address: two reads of the same length get
// replies of the same form. While the unit owes a reply to an earlier such
// read (a request lost or a reply held, which the line cannot tell apart
// until the reply comes, a unit slower than measured), a read asks for a
// register or a few more: its reply then differs from the owed one by its
// length, and neither can be taken for the other. That costs a few bytes a
// read, where telling them apart by their times costs a look a read.
int16_t CCommsManager::ValuesToAsk(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues) {
  if (!RegSizeKnown_) return iNumValues;  // the reply's length is what finds the register size
  const auto quantityOf = [this](int n) { return RegSize == 1 ? n : 2 * n; };
  qint64 nowMs = -1;
  const auto owesAlike = [&](int n) {
    return owed_.OwesAlike(bySlaveAddr, [&](OwedReplies::Request owed) {
      return owed.size() >= 6 && owed[1] == kReadFunction && ((owed[4] << 8) | owed[5]) == quantityOf(n);
    }, nowMs);
  };
  // The clock is read only when something alike may be owed.
  if (!owesAlike(iNumValues)) return iNumValues;
  nowMs = Clock::MonotonicMs();
  if (!owesAlike(iNumValues)) return iNumValues;
  for (int n = iNumValues + 1; n <= iNumValues + kMoreValuesToTellApart; ++n)
    if (n <= kMaxValuesPerRequest && iStartLoc + n - 1 <= INT16_MAX && !owesAlike(n)) return static_cast<int16_t>(n);
  return iNumValues;  // told apart by times alone
}

CCommsManager::Result CCommsManager::Read(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues, bool direct,
                                          bool alone) {
  Result result;
  if (!direct && AllRegistersPooled(iStartLoc, iNumValues) && !RegisterPool.Failure.Ok()) {
    // The pool's last refresh failed (and was logged): its values are not
    // the unit's now, and are not handed out.
    Skipped_ = true;
    return {RegisterPool.Failure.outcome, RegisterPool.Failure.exceptionCode, RegisterPool.Failure.deviceError, {}};
  }
  if (!direct && AllRegistersPooled(iStartLoc, iNumValues) && AllPooledValuesRead(iStartLoc, iNumValues)) {
    result.values.reserve(static_cast<size_t>(iNumValues));
    for (int i = 0; i < iNumValues; ++i) result.values.push_back(AsInt32(RegisterPool.Values[iStartLoc + i]));
    return result;
  }
  Skipped_ = false;
  RefusedEveryAttempt_ = false;
  if (DeviceGone_ != 0) return {Outcome::DeviceGone, 0, DeviceGone_, {}};
  if (const AheadBlock* block = ReadAheadFor(bySlaveAddr, iStartLoc, iNumValues)) {
    Skipped_ = block->skipped;
    if (!block->result.Ok()) return {block->result.outcome, block->result.exceptionCode, block->result.deviceError, {}};
    const auto from = block->result.values.begin() + (iStartLoc - block->range.first);
    result.values.assign(from, from + iNumValues);
    return result;
  }
  if (StopRequested()) {
    Skipped_ = true;
    return {Outcome::NotSent, 0, 0, {}};
  }
  const int attempts = AttemptsAllowed(bySlaveAddr);
  Skipped_ = attempts == 0;
  if (attempts == 0) return {Outcome::NotSent, 0, 0, {}};  // a silent unit in a background pass
  // A probe still out is settled first: its reply may be owed.
  SettleProbe(true);
  const int16_t asked = alone ? iNumValues : ValuesToAsk(bySlaveAddr, iStartLoc, iNumValues);
  const auto quantity = static_cast<int16_t>(RegSize == 1 ? asked : 2 * asked);
  BuildReadRequest(bySlaveAddr, iStartLoc, quantity);
  Exchange exchange{std::span<uint8_t>(TXBuffer).first(8)};
  exchange.replied = alone;
  bool missing = true;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0 && StopRequested()) break;
    const AttemptNext next = Attempt(exchange, kReadFunction, result);
    const bool refused = result.outcome == Outcome::Exception && result.exceptionCode == kIllegalDataAddress;
    missing = missing && refused;
    if (refused && asked > iNumValues) {
      // The register asked for beside may be the one the unit lacks: asked
      // alone. The unit has answered.
      MarkAnswering(bySlaveAddr);
      return Read(bySlaveAddr, iStartLoc, iNumValues, true, true);
    }
    if (next == AttemptNext::Stop) break;
    if (next == AttemptNext::Retry) continue;
    if (!ReadReplyCovers(iNumValues)) {
      result.outcome = Outcome::WrongReply;
      continue;
    }
    result.values.reserve(static_cast<size_t>(iNumValues));
    for (int i = 0; i < iNumValues; ++i) result.values.push_back(ReplyRegisterValue(3 + 4 * i));
    MarkAnswering(bySlaveAddr);
    RunWriteBacks(bySlaveAddr);
    return result;
  }
  RefusedEveryAttempt_ = missing;
  if (StoppedUnanswered(exchange)) return {Outcome::NotSent, 0, 0, {}};
  return Unanswered(bySlaveAddr, exchange, std::move(result));
}

CCommsManager::ReadAhead::ReadAhead(CCommsManager& comms, uint8_t slave, std::span<const RegisterRange> blocks)
    : comms_(comms) {
  for (const RegisterRange& range : blocks) {
    if (range.n < 1 || range.n > kMaxValuesPerRequest) continue;
    AheadBlock block{this, slave, range, comms.Read(slave, range.first, range.n, true), comms.Skipped_};
    // A block with a register the unit lacks covers nothing: its registers
    // are read one by one. Any other refusal fails the reads it covers, this time.
    const Outcome outcome = block.result.outcome;
    const bool missing = outcome == Outcome::Exception && block.result.exceptionCode == kIllegalDataAddress;
    if (missing || (outcome == Outcome::NotSent && !block.skipped)) {
      refused_.push_back(range);
      continue;
    }
    comms.readAhead_.push_back(std::move(block));
  }
}

CCommsManager::ReadAhead::~ReadAhead() {
  std::erase_if(comms_.readAhead_, [this](const AheadBlock& b) { return b.scope == this; });
}

const CCommsManager::AheadBlock* CCommsManager::ReadAheadFor(uint8_t bySlaveAddr, int16_t iStartLoc,
                                                             int16_t iNumValues) const {
  for (auto b = readAhead_.rbegin(); b != readAhead_.rend(); ++b)
    if (b->slave == bySlaveAddr && iStartLoc >= b->range.first &&
        iStartLoc + iNumValues <= b->range.first + b->range.n)
      return &*b;
  return nullptr;
}

CCommsManager::AttemptNext CCommsManager::Attempt(Exchange& exchange, uint8_t function, Result& result) {
  const Heard heard = SendAttempt(exchange);
  result = {LastAttempt_, 0, 0, {}};
  if (result.outcome == Outcome::DeviceGone) return AttemptNext::Stop;  // no use trying again
  if (heard != Heard::Reply) return AttemptNext::Retry;
  if (LastExceptionCode_ != 0 || RXBuffer[1] != function) {
    result = {Outcome::Exception, LastExceptionCode_, 0, {}};
    return AttemptNext::Retry;
  }
  return AttemptNext::Reply;
}

// The user stopped the transaction before the unit answered: it failed as
// one that sent nothing, no error and nothing said of the unit.
bool CCommsManager::StoppedUnanswered(const Exchange& exchange) {
  if (exchange.replied || !StopRequested()) return false;
  Skipped_ = true;
  return true;
}

CCommsManager::Result CCommsManager::Unanswered(uint8_t bySlaveAddr, const Exchange& exchange, Result result) {
  if (result.outcome == Outcome::DeviceGone) result.deviceError = DeviceGone_;
  // A reply from another address, or one that answers another request, is
  // no answer from this unit: for the silent-unit rule it is no reply. An
  // exception reply is the unit's answer.
  const bool heardNothing = result.outcome == Outcome::NoReply || result.outcome == Outcome::WrongReply ||
                            result.outcome == Outcome::OtherAddress;
  if (exchange.replied)
    MarkAnswering(bySlaveAddr);
  else if (heardNothing && !StopRequested())  // a transaction the user stopped says nothing of the unit
    NoReplyAtAll(bySlaveAddr);
  return result;
}

bool CCommsManager::ReadRegisters(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues, ValueArray& varValues,
                                  const QVariant& varReadDirect) {
  const bool direct = varReadDirect.isValid() && !varReadDirect.isNull() && varReadDirect.toBool();
  const bool validArguments =
      iNumValues >= 1 && iNumValues <= kMaxValuesPerRequest && varValues.size() >= iNumValues;
  Result result = validArguments ? Read(bySlaveAddr, iStartLoc, iNumValues, direct) : Result{Outcome::NotSent, 0, 0, {}};
  const bool ok = result.Ok();
  if (ok)
    for (int i = 0; i < iNumValues; ++i) varValues[i] = result.values[static_cast<size_t>(i)];
  // A refusal the caller expects, or a silent unit a background pass skipped, is no error.
  const bool skipped = validArguments && Skipped_;
  const bool expectedRefusal = validArguments && RefusalExpected_ && RefusedEveryAttempt_;
  LastResult_ = std::move(result);
  // After the device's loss was named, a read it fails is no new error: the
  // log names the loss once.
  const bool lossNamed = DeviceGoneToldOf_;
  TellOfDeviceGone();
  if (ok || skipped || expectedRefusal || (lossNamed && LastResult_.outcome == Outcome::DeviceGone)) return ok;
  CountModbusError();
  LogError(QStringLiteral("Error reading registers ") + RangeText(iStartLoc, iNumValues) + RefusalText(LastResult_));
  return false;
}

CCommsManager::Result CCommsManager::Write(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues,
                                           const ValueArray& varValues) {
  Skipped_ = false;
  // A block read ahead no longer holds what the unit has: its later reads go to the line.
  for (AheadBlock& b : readAhead_)
    if (b.slave == bySlaveAddr && iStartLoc < b.range.first + b.range.n && b.range.first < iStartLoc + iNumValues)
      b.range.n = 0;
  if (DeviceGone_ != 0) return {Outcome::DeviceGone, 0, DeviceGone_, {}};
  if (StopRequested()) {
    Skipped_ = true;
    return {Outcome::NotSent, 0, 0, {}};
  }
  const int attempts = AttemptsAllowed(bySlaveAddr);
  Skipped_ = attempts == 0;
  if (attempts == 0) return {Outcome::NotSent, 0, 0, {}};  // a silent unit in a background pass
  // A write kept for this unit goes first.
  RunWriteBacks(bySlaveAddr);
  const auto quantity = static_cast<int16_t>(RegSize == 1 ? iNumValues : 2 * iNumValues);
  const int16_t length = BuildWriteRequest(bySlaveAddr, iStartLoc, iNumValues, quantity, varValues);
  Exchange exchange{std::span<uint8_t>(TXBuffer).first(static_cast<size_t>(length + 2))};
  // The reply may come from the new address; every other write keeps the check.
  struct Moved {
    uint8_t& address;
    ~Moved() { address = 0; }
  } moved{MovedAddress_};
  if (iStartLoc <= kAddressRegister && kAddressRegister < iStartLoc + iNumValues)
    MovedAddress_ = static_cast<uint8_t>(AsInt32(varValues[kAddressRegister - iStartLoc]) & 0xFF);
  Result result{Outcome::NotSent, 0, 0, {}};
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0 && StopRequested()) break;
    const AttemptNext next = Attempt(exchange, kWriteFunction, result);
    if (next == AttemptNext::Stop) break;
    if (next == AttemptNext::Retry) continue;
    MarkAnswering(bySlaveAddr);
    return result;
  }
  if (StoppedUnanswered(exchange)) return {Outcome::NotSent, 0, 0, {}};
  return Unanswered(bySlaveAddr, exchange, std::move(result));
}

bool CCommsManager::WriteRegisters(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues,
                                   const ValueArray& varValues) {
  const bool validArguments =
      iNumValues >= 1 && iNumValues <= kMaxValuesPerRequest && varValues.size() >= iNumValues;
  Result result = validArguments ? Write(bySlaveAddr, iStartLoc, iNumValues, varValues) : Result{Outcome::NotSent, 0, 0, {}};
  const bool ok = result.Ok();
  const bool skipped = validArguments && Skipped_;
  LastResult_ = std::move(result);
  const bool lossNamed = DeviceGoneToldOf_;
  TellOfDeviceGone();
  if (ok || skipped || (lossNamed && LastResult_.outcome == Outcome::DeviceGone)) return ok;
  if (iNumValues == 1 && iStartLoc == kQuietWriteRegister) return false;
  CountModbusError();
  LogError(QStringLiteral("Error writing registers ") + RangeText(iStartLoc, iNumValues) + RefusalText(LastResult_));
  return false;
}

void CCommsManager::TellOfDeviceGone() {
  if (DeviceGone_ == 0 || DeviceGoneToldOf_) return;
  DeviceGoneToldOf_ = true;
  if (deviceGoneObserver_) deviceGoneObserver_(DeviceGone_);
}

bool CCommsManager::EstablishDeviceByteOrderAndRegSize() {
  ByteOrder = 0;
  RegSize = 0;
  RegSizeKnown_ = false;
  int32_t reg47 = 0;
  if (SimulationMode()) {
    reg47 = SimulatedRegister(47);
    SimulatedRegister(48);
  } else {
    // Always from the device: a pooled register 47 would say nothing about
    // how the device frames its replies.
    ValueArray values{0};
    if (!ReadRegisters(SlaveAddress, 47, 1, values, true)) return false;
    reg47 = AsInt32(values[0]);
  }
  ByteOrder = reg47 == -1 ? 1 : 0;
  RegSize = RXBuffer[2] == 8 ? 1 : 0;
  RegSizeKnown_ = !SimulationMode();
  return true;
}

bool CCommsManager::AOUT2PWMsValid() {
  int32_t pwm1 = 0;
  int32_t pwm2 = 0;
  if (SimulationMode()) {
    pwm1 = SimulatedRegister(68);
    pwm2 = SimulatedRegister(69);
  } else {
    ValueArray values{0, 0};
    if (!ReadRegisters(SlaveAddress, 68, 2, values)) return false;
    pwm1 = AsInt32(values[0]);
    pwm2 = AsInt32(values[1]);
  }
  return pwm1 >= 250 && pwm1 <= 400 && pwm2 >= 2800 && pwm2 <= 4000;
}
