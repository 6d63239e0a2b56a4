#pragma once
// The Modbus RTU master: link state (slave address, the device's byte order
// and register size), the request and reply buffers, the CRC-16 tables, the
// register reads and writes with their retries, and the register pool that
// live windows watch. It reaches the line only through the serial-port
// control (SerialLink). Everything runs on the GUI thread.
//
// Split by responsibility:
//   CommsManager.cpp   state, port, value packing
//   ModbusCrc.cpp      CRC-16 tables, AppendCRC, CheckCRC
//   ModbusFraming.cpp  IsReplyComplete, judging a reply, Transmit
//   ModbusTransaction.cpp ModbusSendMessage: prepare the line, send, await,
//                      judge, settle; what the line owes the next transaction
//   ModbusRegisters.cpp ReadRegisters, WriteRegisters, probe, PWM check
//   DirectMessage.cpp  SendModbusMessageFromText
//   RegisterPool.cpp   the register pool
//   CommsSilence.cpp   a unit that stops answering: background passes, probes,
//                      writes kept for when the unit answers again
//   DeviceCheck.cpp    whether the port's device still works, between transactions
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "device/LineTrace.h"
#include "device/OwedReplies.h"
#include "device/ReadShape.h"

class SerialLink;

class CCommsManager {
 public:
  CCommsManager();
  ~CCommsManager();
  CCommsManager(CCommsManager&&) noexcept;
  CCommsManager& operator=(CCommsManager&&) noexcept;

  // A value array for register operations: element i holds one 32-bit
  // register image (an integer QVariant).
  using ValueArray = QVariantList;

  static constexpr int kBufferSize = 513;
  // One reply carries at most 255 data bytes and a 16-bit-word device at most
  // 125 words, so no request asks for more than this many 32-bit values.
  static constexpr int16_t kMaxValuesPerRequest = 62;
  static constexpr int kAttempts = 3;
  // The line: 9600 baud, 8 data bits, no parity, 2 stop bits, so a character
  // takes 11 bits' time.
  static constexpr int32_t kBaudRate = 9600;
  static constexpr int kBitsPerCharacter = 11;
  // What a good unit may do that is quicker: send its characters with one
  // stop bit, its clock this much fast.
  static constexpr int kUnitBitsPerCharacter = 10;
  static constexpr int kUnitClockFastPercent = 3;
  // Bytes that make no reply (a damaged one, noise) are dropped once the
  // line has stayed quiet this long, so that the rest of them never meets
  // the next request. Which request a whole frame answers is no matter of
  // time: see OwedReplies.
  static constexpr int kQuietMs = 100;
  // A reply whose bytes stopped coming this long is cut short: its attempt
  // ends without waiting out the second. Counted from the last byte, so a
  // long reply handed over a character at a time is never cut; far above
  // 3.5 character times (4 ms at 9600 baud, 32 ms at 1200), a USB adapter's
  // latency timer (16 ms) and the stalls of a loaded machine.
  static constexpr int kByteTimeoutMs = 250;
  // How long a frame that began within a wait may go on past its end: the
  // longest reply's characters, and then some.
  static constexpr int kFrameOverrunMs = 1000;

  // While alive, a read that the unit refuses with an exception reply on
  // every attempt is neither counted nor logged: the caller probes a register
  // knowing that some units lack it. A read that got no reply is still.
  class RefusalExpected {
   public:
    explicit RefusalExpected(CCommsManager& comms) : comms_(comms), saved_(comms.RefusalExpected_) {
      comms_.RefusalExpected_ = true;
    }
    ~RefusalExpected() { comms_.RefusalExpected_ = saved_; }
    RefusalExpected(const RefusalExpected&) = delete;
    RefusalExpected& operator=(const RefusalExpected&) = delete;

   private:
    CCommsManager& comms_;
    bool saved_;
  };

  // While alive, once `stop` holds (the user stopped the operation) the
  // transaction under way makes no further attempt and every later one
  // fails before it sends anything, unlogged: an operation the user stopped
  // asks nothing more of the unit. A stop installed around it (the user's)
  // holds inside too.
  class StopOn {
   public:
    StopOn(CCommsManager& comms, std::function<bool()> stop) : comms_(comms), saved_(std::move(comms.stopOn_)) {
      if (saved_)
        comms_.stopOn_ = [stop = std::move(stop), outer = saved_] { return stop() || outer(); };
      else
        comms_.stopOn_ = std::move(stop);
    }
    ~StopOn() { comms_.stopOn_ = std::move(saved_); }
    StopOn(const StopOn&) = delete;
    StopOn& operator=(const StopOn&) = delete;

   private:
    CCommsManager& comms_;
    std::function<bool()> saved_;
  };

  // The user stopped the operation under way (see StopOn).
  bool Stopped() const { return StopRequested(); }

  // Where the serial-port control lives. The connection window installs a
  // provider that creates itself (hidden) when needed and returns its control;
  // until one is installed a control of our own is created on first use.
  using ControlProvider = std::function<SerialLink*()>;
  void SetControlProvider(ControlProvider provider);

  // --- State and port (CommsManager.cpp) -------------------------------------
  bool Init();
  bool OpenPort(int16_t iPort);
  void ClosePort();
  bool IsOnline() const;
  bool IsPortOpen() const;
  // Counts the successful openings, so that a window that opened the port can
  // tell its own opening from a later one by another window.
  uint32_t PortOpenings() const { return PortOpenings_; }
  // Counts the replies that answered their request (exception replies
  // included; a reply refused for its form, byte count or address is none),
  // so a caller can tell a device that refuses registers from one that has
  // gone silent.
  uint32_t RepliesReceived() const { return RepliesReceived_; }
  void SetDeviceSlaveAddress(uint8_t bySlaveAddr) { SlaveAddress = bySlaveAddr; }
  uint8_t GetDeviceSlaveAddress() const { return SlaveAddress; }
  uint8_t GetDeviceByteOrder() const { return ByteOrder; }
  uint8_t GetDeviceRegSize() const { return RegSize; }

  // --- Value packing (CommsManager.cpp) --------------------------------------
  void ConvertFloatToBufferValue(float fValue, ValueArray& varValues, int16_t iIndex) const;
  void ConvertBufferValueToFloat(const ValueArray& varValues, int16_t iIndex, float& rfValue) const;
  // Text registers: four characters each, first character in the lowest byte,
  // in a single-byte code page (Latin-1). Pads the caller's text with blanks.
  void SplitStringToBufferValues(QString& strText, ValueArray& varValues, int16_t iStartIndex,
                                 int16_t iNumValues) const;
  void BuildBufferValuesToString(const ValueArray& varValues, int16_t iStartIndex, int16_t iNumValues,
                                 QString& rstrText) const;

  // --- How a transaction ended ---------------------------------------------------
  // Every register read and write (ReadRegisters, WriteRegisters, and so the
  // pool refresh and the byte-order probe; the direct message window's
  // transaction too) ends in one Result, kept as LastResult() until the next
  // one; the Boolean of the classic operations is LastResult().Ok(). In
  // simulation mode CDatabase answers without them and LastResult() stays as it was.
  // Which failure it was lets a caller name it: a notice, the live log's
  // "<Exception>" for a value that could not be read. When attempts failed
  // differently, the last attempt's failure is the one kept.
  enum class Outcome : uint8_t {
    Done,          // read (values), written, or answered from the register pool
    NoReply,       // not one byte came back in any attempt
    BadCrc,        // a damaged reply: its check failed, or bytes that make no reply
    CutShort,      // a reply that began but never came whole
    OtherAddress,  // a whole reply, but from another slave address
    WrongReply,    // a whole reply from the unit that answers something else:
                   // another function, byte count or echo
    Exception,     // the unit refused the request (exception reply, `exceptionCode`)
    DeviceGone,    // the serial device failed (adapter pulled, `deviceError`);
                   // ends at once, and every later transaction until the port opens again
    NotSent,       // nothing went on the line: port closed, invalid arguments, a
                   // silent unit skipped by a background pass, or a transaction
                   // started while another one's reply was awaited
  };
  struct Result {
    Outcome outcome = Outcome::Done;
    uint8_t exceptionCode = 0;    // Exception: the unit's code
    int deviceError = 0;          // DeviceGone: the system's error number (EIO, ENXIO, ENODEV)
    std::vector<int32_t> values;  // Done, for a read: one 32-bit register image a value
    bool Ok() const { return outcome == Outcome::Done; }
    // "no reply", "bad CRC", "cut short", "reply from another address",
    // "wrong reply", "exception 2", "device gone: Input/output error", "not sent".
    QString Describe() const;
  };
  const Result& LastResult() const { return LastResult_; }
  // The port's device failed since the port was opened (see Outcome::DeviceGone).
  bool DeviceGone() const { return DeviceGone_ != 0; }
  // Told once per opening of the port, when its device fails, with the
  // system's error number; after the transaction has ended.
  void SetDeviceGoneObserver(std::function<void(int error)> observer) { deviceGoneObserver_ = std::move(observer); }
  // The system's error number of the failed device; 0 while it works.
  int DeviceError() const { return DeviceGone_; }
  // Looks whether the port's device still works without a transaction (a
  // value read before it failed must not pass for a later one); a failure
  // found so is noted and told as a transaction's would be (DeviceCheck.cpp).
  bool DeviceStillThere();

  // --- Frames and transactions (ModbusCrc.cpp, ModbusFraming.cpp) -------------
  bool Transmit(std::span<uint8_t> byMessage, int16_t iLength);
  // One attempt. A reply counts only when it answers the request: the same
  // slave address (or, during a write of a new one, that address); the same
  // function, or its exception form; for a read, a
  // byte count of two bytes a word or four a 32-bit register of the quantity
  // asked, as the unit was found to count; for a write, the echo of its first
  // register and quantity. Otherwise the attempt fails (and the line is let
  // fall quiet). A frame is taken only when no owed attempt of another
  // transaction has its shape (OwedReplies); an owed reply of another
  // request is dropped and the attempt listens on. On a link that keeps the
  // line's time, a reply whose first bytes came sooner than a good unit's
  // reply to this attempt can is not its.
  bool ModbusSendMessage(std::span<uint8_t> byMessage, int16_t iLength);
  // Public for the frame tests and the fuzz target; the class's own callers
  // are the transactions above.
  bool IsReplyComplete(std::span<uint8_t> buffer, int16_t& count) const;
  // How many bytes to wait for next while `count` of them are no complete reply.
  static int16_t BytesToAwait(std::span<const uint8_t> buffer, int16_t count);
  bool CheckCRC(std::span<uint8_t> buffer, int16_t n) const;
  void AppendCRC(std::span<uint8_t> buffer, int16_t n) const;

  // The direct message window's transaction (DirectMessage.cpp).
  bool SendModbusMessageFromText(const QString& strText, bool bIsHex, QVariant& rstrResponse,
                                 uint8_t& rbyTXCRCHi, uint8_t& rbyTXCRCLo, uint8_t& rbyRXCRCHi,
                                 uint8_t& rbyRXCRCLo);

  // --- Register reads and writes (ModbusRegisters.cpp) -------------------------
  bool ReadRegisters(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues, ValueArray& varValues,
                     const QVariant& varReadDirect = QVariant());
  bool WriteRegisters(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues, const ValueArray& varValues);
  bool EstablishDeviceByteOrderAndRegSize();
  bool AOUT2PWMsValid();

  // Registers first .. first + n - 1.
  using RegisterRange = ReadRange;
  // While alive, reads of one unit's registers inside one of the blocks are
  // answered from a single read of that block, made as the scope starts:
  // values that a pass needs together cost one transaction on a slow line.
  // A block the unit refuses (an exception: one of its registers is missing
  // there) answers nothing, and each read then goes to the line as usual;
  // any other failure of a block is the failure of each read it covers,
  // without another transaction. A write to a block's registers ends that
  // block. Scopes may overlap; the newest block that covers a read answers it.
  class ReadAhead {
   public:
    ReadAhead(CCommsManager& comms, uint8_t slave, std::span<const RegisterRange> blocks);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    // The blocks the unit refused.
    const std::vector<RegisterRange>& Refused() const { return refused_; }

   private:
    CCommsManager& comms_;
    std::vector<RegisterRange> refused_;
  };

  // --- A unit that stops answering (CommsSilence.cpp) -----------------------------
  // Background passes (the timers' pool refresh, alarm checks, live views)
  // run inside a Background scope (the outermost one is the pass). There a
  // transaction makes one attempt (a garbled reply is retried at the next
  // pass, not in this one); after an attempt that got no byte at all the
  // pass asks that unit nothing more, and the next pass asks it again. Only
  // after kSilentPasses passes in a row heard nothing from it does the unit
  // count as not answering: from then on their transactions with it fail at
  // once without touching the line, and only a single read of register 47
  // every kProbePaceMs (or at once after the user acted) is sent, whose reply
  // is looked for later, so a silent unit never holds the program. Commands
  // the user starts (outside the scope, or in a Foreground scope) keep their
  // three attempts; any reply from the unit counts it as answering again.
  static constexpr int kProbePaceMs = 5000;
  // A read that went unanswered is asked in another shape only of a unit
  // that answered with values this shortly before it: a unit gone quiet
  // costs a command no more than its three attempts.
  static constexpr qint64 kAnsweredLatelyMs = 5000;
  static constexpr int kSilentPasses = 2;
  static constexpr int kReplyWaitMs = 1000;
  class Background {
   public:
    explicit Background(CCommsManager& comms) : comms_(comms) { comms_.BeginPass(); }
    ~Background() { comms_.EndPass(); }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

   private:
    CCommsManager& comms_;
  };
  // The user's own command inside a background pass (one that let input through).
  class Foreground {
   public:
    explicit Foreground(CCommsManager& comms) : comms_(comms), saved_(comms.BackgroundDepth_) {
      comms_.BackgroundDepth_ = 0;
    }
    ~Foreground() { comms_.BackgroundDepth_ = saved_; }
    Foreground(const Foreground&) = delete;
    Foreground& operator=(const Foreground&) = delete;

   private:
    CCommsManager& comms_;
    int saved_;
  };
  bool InBackground() const { return BackgroundDepth_ > 0; }
  // A long operation of the user's (a dump) whose every value counts: a
  // register whose only shape a reply still owed holds waits, while the unit
  // answers others, until that reply comes or its time is over (at most
  // OwedReplies::kOwedMs), and is asked then, rather than named as not read.
  class PatientReads {
   public:
    explicit PatientReads(CCommsManager& comms);
    ~PatientReads() { --comms_.PatientDepth_; }
    // At the operation's end: its reads asked alone may have left the
    // one-register length owed; it is waited out (at most
    // OwedReplies::kOwedMs), so the passes after find it free for the
    // registers alone between gaps.
    void FreeLoneLength() const { comms_.AwaitLoneLength(comms_.GetDeviceSlaveAddress()); }
    PatientReads(const PatientReads&) = delete;
    PatientReads& operator=(const PatientReads&) = delete;

   private:
    CCommsManager& comms_;
  };
  // The user's own reads of a window that has time for them (the register
  // editor's, the byte-order read): a read of one register whose every
  // shape a reply still owed holds waits for a free shape as a dump's reads
  // do (PatientReads), rather than fail unasked while the unit answers.
  class WaitingReads {
   public:
    explicit WaitingReads(CCommsManager& comms) : comms_(comms) { ++comms_.WaitingDepth_; }
    ~WaitingReads() { --comms_.WaitingDepth_; }
    WaitingReads(const WaitingReads&) = delete;
    WaitingReads& operator=(const WaitingReads&) = delete;

   private:
    CCommsManager& comms_;
  };
  // True while a reply is awaited; a transaction started meanwhile (from a
  // window event let through to paint) fails without touching the line.
  bool InReplyWait() const { return InReplyWait_; }
  bool IsAnswering(uint8_t bySlaveAddr) const { return !Silent_[bySlaveAddr]; }
  // The user acted: the background passes' next transaction probes a silent unit.
  void UserActed();
  // Told when a unit stops answering (false) and when it answers again (true).
  using SilenceObserver = std::function<void(uint8_t slave, bool answering)>;
  void SetSilenceObserver(SilenceObserver observer) { silenceObserver_ = std::move(observer); }
  // Told after each transaction of the user's (outside a Background scope)
  // that got no byte at all in any attempt, after the silence observer.
  void SetNoReplyObserver(std::function<void(uint8_t slave)> observer) { noReplyObserver_ = std::move(observer); }
  // Called between slices of a reply wait: lets the windows paint (the
  // window layer installs it; without it a wait is one call to the control).
  void SetReplyWaitHook(std::function<void()> hook) { replyWaitHook_ = std::move(hook); }
  // Called as each reply wait ends (the transaction's state settled): what
  // the windows were kept from during the wait may run now.
  void SetReplyWaitEndHook(std::function<void()> hook) { replyWaitEndHook_ = std::move(hook); }
  static constexpr int kReplyWaitSliceMs = 50;
  // A write that failed and must not be lost: tried again before anything
  // else is written to that slave and after its next successful read, in
  // this port opening, while `stillThatUnit` holds; `done` hears each retry's result.
  struct WriteBack {
    uint8_t slave = 0;
    int16_t reg = 0;
    ValueArray values;
    std::function<bool()> stillThatUnit;
    std::function<void(bool written)> done;
  };
  void KeepWritingBack(WriteBack writeBack);
  bool WriteBackPending(uint8_t bySlaveAddr) const;
  // A new connection (or port opening): every unit counts as answering (the
  // sweep's silent addresses are no lost units), nothing is kept to write.
  void ForgetSilence();

  // --- Register pool (RegisterPool.cpp) ------------------------------------------
  // A read of registers that are all in the pool is answered from its last
  // refresh, without a transaction. When that refresh failed, the read fails
  // as it did (not logged again): a value the unit could not give is never
  // handed out as its. A register that joined the pool since the last
  // refresh is read from the unit.
  bool InitRegisterPool(int16_t iMaxRegisterMapSize, const std::vector<bool>& bRegistersValid,
                        const std::vector<uint8_t>& byRegisterDataTypes);
  bool AddRegisterToPool(int16_t iRegNum);
  bool RemoveRegisterFromPool(int16_t iRegNum);
  // Reads the pooled registers from the unit. Before each request it asks
  // `giveWay`: while that holds, the refresh stops there (what it read so
  // far stays in the pool) and the next call goes on with the rest.
  bool ReadRegisterPool(const std::function<bool()>& giveWay = {});
  // The last refresh gave way before its end.
  bool PoolRefreshUnfinished() const { return RegisterPool.ResumeAt >= 0; }
  bool PoolReadValid() const { return RegisterPool.LastReadOK; }
  // When the last refresh began, whatever it read, in seconds of the day
  // (Clock::Timer); -1 before the first.
  double PoolReadAt() const { return RegisterPool.ReadAt; }
  // The pool's cached value and reference count of a register (for the live
  // windows' tests); an empty value / 0 outside the pool, and an empty value
  // for a register the last refresh went past.
  QVariant PooledValue(int16_t iRegNum) const;
  uint8_t PoolRefCount(int16_t iRegNum) const;

  // What the line owes: the requests whose replies may still come, per unit.
  const OwedReplies& LineOwes() const { return owed_; }
  // The record of frames and decisions (off unless asked for).
  LineTrace& Trace() { return trace_; }

  // The last request and reply, as the transactions left them.
  const std::array<uint8_t, kBufferSize>& TXBufferBytes() const { return TXBuffer; }
  const std::array<uint8_t, kBufferSize>& RXBufferBytes() const { return RXBuffer; }
  int16_t RXLengthValue() const { return RXLength; }

 private:
  struct Pool {
    std::vector<uint8_t> RefCounts;
    std::vector<uint8_t> DataTypes;
    bool LastReadOK = false;
    Result Failure;          // the failed read that ended the last refresh (Done: none failed)
    // The registers the last refresh went past (a read the unit refused, or
    // one not asked for doubt), each with its read's failure.
    std::map<int16_t, Result> Missed;
    std::vector<bool> Read;  // holds a value read since the register joined the pool
    double ReadAt = -1;
    int16_t ResumeAt = -1;  // where a refresh that gave way goes on (-1: none did)
    // The registers left out of the runs, read by themselves after them, and
    // whether the refresh has come to them.
    std::vector<int16_t> ApartPending;
    bool InApart = false;
    std::vector<bool> RegistersValid;
    int16_t Size = 0;
    std::vector<QVariant> Values;
  };

  // A value array element as a 32-bit register image (wider integers wrap).
  static int32_t AsInt32(const QVariant& v) { return static_cast<int32_t>(static_cast<uint32_t>(v.toLongLong())); }

  SerialLink* Control();
  bool SimulationMode() const;              // CommsSimulation.cpp
  int32_t SimulatedRegister(int16_t iReg);  // CommsSimulation.cpp

  void BuildReadRequest(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iQuantity);
  int32_t ReplyRegisterValue(int k) const;
  int16_t BuildWriteRequest(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iCount, int16_t iQuantity,
                            const ValueArray& varValues);
  void PutRegisterValue(int32_t v, int k);
  bool ReadReplyCovers(int16_t iNumValues) const;

  int16_t PoolRunLength(int16_t first) const;
  // Whether a read may take in a register no one asked for: not one the unit
  // refused, singled out, or asked in a read that went unanswered since.
  bool MayReadAcross(uint8_t bySlaveAddr, int reg) const;
  // A register of a read that went unanswered, not answered since: read by
  // itself, never in a run with others.
  bool ReadApart(uint8_t bySlaveAddr, int reg) const;
  int16_t ExtendRunForText(int16_t first, int16_t length) const;
  // Where every shape left for a read takes in a register asked beside it in
  // a read that went unanswered, each such register is read by itself first:
  // whose the silence is, is told without asking the wanted ones again.
  // True where it read any.
  bool TellApart(uint8_t bySlaveAddr, RegisterRange wanted);
  // A read's silence beside registers never answered (`answeredToo`: or
  // answered before): those are read without it, never in the one-register
  // length (`aloneToo`: also in it). False: none was read.
  bool ReadBesideApart(uint8_t bySlaveAddr, RegisterRange tried, RegisterRange wanted, bool answeredToo = false,
                       bool aloneToo = false);
  // Whether every register `shape` asks beside the wanted ones has answered before.
  bool BesideAnsweredBefore(uint8_t bySlaveAddr, RegisterRange shape, RegisterRange wanted) const;
  bool besideOnce_ = false;  // that read's single attempt, for the next Read only
  bool besideAlone_ = false;  // and it may be asked in the one-register length
  bool tellingApart_ = false;
  // The registers a read telling others apart from them never takes in: its
  // silence would be theirs again, and tell nothing.
  std::optional<RegisterRange> apartFrom_;
  // The register TellApart asks alone whatever its standing (the end of a short run).
  int tellAlone_ = -1;
  bool AllRegistersPooled(int16_t first, int16_t n) const;
  bool AllPooledValuesRead(int16_t first, int16_t n) const;

  // CommsSilence.cpp
  int AttemptsAllowed(uint8_t bySlaveAddr);
  void SendProbe(uint8_t bySlaveAddr);
  void SettleProbe(bool wait);
  // A probe before asking registers silent with nothing heard since; false: the read is not asked.
  bool ProbeAfterSilence(uint8_t bySlaveAddr, RegisterRange wanted);
  void MarkSilent(uint8_t bySlaveAddr);
  // `registersOwn`: a read that went unanswered while the unit answered
  // others lately, taken for its registers' silence (see Unanswered).
  void NoReplyAtAll(uint8_t bySlaveAddr, bool registersOwn = false, bool neverAnswered = false);
  // A read that went unanswered asked a register whose silence is known to
  // be its own: one of an unanswered read after which the unit answered others.
  bool SilenceIsRegisters(uint8_t bySlaveAddr, RegisterRange shape) const;
  bool RegistersSilence_ = false;  // the read ending unanswered was found so
  // The last Read went unanswered while the unit answered others: its registers' silence.
  bool LastSilenceRegisters_ = false;
  void MarkAnswering(uint8_t bySlaveAddr);
  void RunWriteBacks(uint8_t bySlaveAddr);
  void BeginPass();
  void EndPass();
  // Transactions (ModbusRegisters.cpp): the typed form of the two classic operations.
  // A read asks its registers in a shape whose reply no owed attempt of
  // another transaction could have (ReadShape), so that it takes its own
  // reply the moment it comes and never another's. `answered`: the unit has
  // answered this read already (it refused registers asked beside).
  Result Read(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues, bool direct, bool answered = false);
  // Which registers a read of those asks now (ChooseReadShape on what is
  // known of the unit): the same, or more around them, or none.
  ReadShapeChoice ReadShape(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues, const ReadTry& how = {});
  // `nowMs`: the time of the shape's choice, read once for all its registers.
  RegisterStanding Standing(uint8_t bySlaveAddr, int reg, qint64* nowMs = nullptr) const;
  // Whether a read of that many registers may be asked now in its own length.
  bool ReadShapeFree(uint8_t bySlaveAddr, int16_t iNumValues) const;
  // A register the unit has, none of whose neighbours may be asked beside
  // it: the one-register length is its only shape.
  bool LoneRegister(uint8_t bySlaveAddr, int reg) const;
  // The values a read asked beside those it wanted, after them (a register
  // asked for a shape of its own): they answer the very next read of that
  // unit when it asks for the first of them within kSpareMs and nothing went
  // on the line meanwhile, as a run read in order does. Each answers once.
  struct Spare {
    uint8_t slave = 0;
    RegisterRange range;
    std::vector<int32_t> values;
    qint64 ms = 0;
    uint32_t pass = 0;  // the background pass (or the time between two) it was read in
  };
  static constexpr qint64 kSpareMs = 1000;
  // Counts the starts and ends of background passes: a value asked beside
  // answers only a read of the same pass, or of the same stretch between two.
  uint32_t passEpoch_ = 0;
  Spare spare_;
  // A read that heard nothing or damaged bytes on some attempt: each
  // register it was for may be in trouble of its own, while that attempt's
  // reply is owed and until a read of it is answered with values.
  void NoteReadFaulted(uint8_t bySlaveAddr, RegisterRange wanted, std::span<const uint8_t> request, bool heardNothing);
  bool InTrouble(uint8_t bySlaveAddr, int reg, qint64* nowMs = nullptr) const;
  void KeepSpare(uint8_t bySlaveAddr, RegisterRange shape, int wantedEnd);
  bool TakeSpare(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues, std::vector<int32_t>& values);
  // A read of a patient operation, or one that waits (WaitingReads), of a
  // unit that gave values within the owed replies' time (PatientReads).
  bool Patient(uint8_t bySlaveAddr, qint64 nowMs) const;
  // A single register no shape is left for: once the owed replies of its
  // length a slow unit would still send have come, its own, if any; a
  // patient one once an owed read's time is over and frees a shape.
  ReadShapeChoice AwaitShape(uint8_t bySlaveAddr, int16_t iStartLoc, const ReadTry& how, bool patient);
  void AwaitLoneLength(uint8_t bySlaveAddr);
  // A read no shape is left for, or one split at `at`: two reads of its parts.
  Result ReadInTwo(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues, bool answered, int16_t at = 0);
  // Whether a frame could answer both read requests.
  bool RepliesAlike(std::span<const uint8_t> a, std::span<const uint8_t> b) const;
  // The registers a read request asks for.
  RegisterRange RequestRange(std::span<const uint8_t> request) const;
  // What the line taught of a unit's registers: those it answered with
  // values (exception 02, which depends on the registers alone, cannot
  // answer a read of them), and those not to be asked beside others (a read
  // asked with them was refused, or got no usable reply: they would take
  // the registers asked with them down too).
  struct KnownRegisters {
    std::vector<bool> answered;
    std::vector<bool> notBeside;
    std::vector<bool> refused;  // of those, asked beside others and refused: the unit lacks one
    // Asked by a read that heard nothing or damaged bytes on some attempt:
    // when last, and when values of them came since (-1: none).
    struct Fault {
      qint64 ms = 0;
      qint64 valuesMs = -1;
      int silent = 0;  // attempts in a row that heard nothing since its values last came
      bool alone = false;  // the read that faulted asked it alone: the fault is its own
    };
    std::map<int, Fault> faulted;
    // The registers of each read that went unanswered, less those answered
    // since: not asked beside each other while another shape is left. A
    // group of one that the read was for is the register singled out as not
    // answering (one only asked beside is left by a wanted register that
    // answered since, which may have failed that once).
    struct Unanswered {
      std::vector<int> regs;
      std::vector<int> wanted;
      std::vector<int> asked;  // every register the read asked
      qint64 ms = 0;     // when a read asking them last went unanswered
      int silences = 0;  // of those reads, ones asked while the unit answered others
      uint32_t transaction = 0;  // the last of them
      qint64 aloneMs = -1;  // when a read of its one register alone last went unanswered
      bool SinglesOut(int reg) const {
        return regs.size() == 1 && regs.front() == reg && std::ranges::binary_search(wanted, reg);
      }
    };
    std::vector<Unanswered> unanswered;
    qint64 valuesMs = -1;     // when the unit last answered a read with values
    qint64 heardNothingMs = -1;  // when an exchange with it last heard nothing
    qint64 answeredMs = -1;      // when it last answered anything (values, a refusal, a probe)
    // It gave values within a few seconds, or nothing went unanswered since
    // its last values, within the owed time (a read may have waited long for
    // a free shape meanwhile).
    bool AnsweredLately(qint64 nowMs) const;
    // Registers silent again after the unit answered (a probe, another read)
    // since their last silence: asked again while the unit answered within
    // the owed time, their silence stays theirs.
    RegisterRange provenSilent;
    qint64 provenMs = -1;
    std::map<int, qint64> valuesAt;  // when each register's values last came
    bool SilenceProven(qint64 nowMs) const {
      return provenMs >= 0 && answeredMs >= 0 && nowMs - answeredMs < OwedReplies::kOwedMs;
    }
    bool SilenceOfUnanswered() const;  // the last registers' silence asked one never answered
    qint64 registersSilentMs = -1;  // when a read's silence was last taken for its registers'
    RegisterRange silentRegisters;  // the registers that silence may be of, since then
  };
  static constexpr size_t kUnansweredGroups = 32;
  // `attempts`: how many went unanswered (a background pass makes one).
  void NoteUnanswered(uint8_t bySlaveAddr, RegisterRange shape, RegisterRange wanted, bool unitAnswering,
                      int attempts, uint32_t transaction);
  // The silence of every other unanswered read that asked a register singled
  // out is that register's: those reads' other registers are no suspects.
  static void ExplainBySingledOut(KnownRegisters& known);
  // An unanswered read that asked every register of a smaller one, unanswered
  // too, may be explained by that one's silence: its other registers' trouble
  // from it goes (they stay its suspects: both reads may have met two
  // silences).
  static void ExplainBySmaller(KnownRegisters& known);
  // Whether the range holds a register singled out as not answering whose
  // last read went unanswered while the unit answered others just before,
  // and has since, and still owes replies: it is asked once while that
  // read's replies are owed, so its silence holds one length, not one after
  // another.
  // `sinceMs`: only a silence from that time on (-1: any).
  bool SilentLately(uint8_t bySlaveAddr, RegisterRange range, qint64 nowMs, qint64 sinceMs = -1) const;
  std::map<uint8_t, KnownRegisters> known_;
  // The registers the connected unit type has by the database (empty: not known).
  std::vector<bool> UnitMap_;
  bool RegistersAnswered(std::span<const uint8_t> request) const;
  void NoteRegisters(uint8_t bySlaveAddr, RegisterRange range, bool answered, bool refused = false);
  // A write whose echo may be another's is confirmed by reading its registers back.
  bool ReadsBack(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues, const ValueArray& varValues);
  Result Write(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues, const ValueArray& varValues);

  // --- One transaction (ModbusTransaction.cpp) ---------------------------------------
  // A request and its attempts: what the transaction learns as it goes. It
  // lives as long as the transaction; only what the line still owes
  // (LineOwes) is left to the next one.
  struct Exchange {
    // Its own copy: what goes out between its attempts (a read-back, a
    // write kept for later) is built in TXBuffer, and every attempt sends
    // this request.
    std::vector<uint8_t> request;
    // Which transaction its attempts are of (OwedReplies::Sent), once the first has gone out.
    uint32_t transaction = OwedReplies::kNewTransaction;
    int attempts = 0;
    bool replied = false;  // the unit replied: to an attempt, or earlier in the caller's read
    bool heard = false;    // an attempt of its own heard a reply from the unit
    bool doubtful = false;  // the last attempt heard a frame of its unit that may be its reply or another's
    // A read's: the registers a caller wanted of it (not the probe's, nor
    // the byte order's). A fault of it puts those in trouble, not the ones
    // asked around them: one that never answers costs its neighbours nothing.
    std::optional<RegisterRange> wanted;
    // Asked once only to tell whose a silence is: its own silence names nothing.
    bool tellsApart = false;
  };
  // How one attempt ended: a reply of the function (or its exception), or
  // the Outcome that failed it; OutOfStep: the unit's frames that may be
  // earlier requests' replies, none taken (the line has been drained).
  enum class Heard : uint8_t { Reply, Failed, OutOfStep };
  Heard SendAttempt(Exchange& exchange);
  // The steps of an attempt.
  void PrepareLine(std::span<const uint8_t> request);
  // How many bytes of a reply were in when the program first saw any, and when.
  struct FirstBytes {
    int16_t count = 0;
    qint64 ms = 0;
  };
  // Waits until `limitMs` after `sentMs` (`waitedMs` of it are over) for a
  // whole frame at the head of the buffered bytes.
  int16_t AwaitReply(SerialLink* control, qint64 sentMs, qint64 waitedMs, bool& complete,
                     FirstBytes* first = nullptr, qint64 limitMs = kReplyWaitMs);
  bool StartedTooEarly(qint64 writeMs, size_t requestLength, FirstBytes first) const;
  // What a reply judged by its timing is spared: the clock counts whole
  // milliseconds (the time since the write may be up to one more than it
  // says), and a false alarm would throw a good reply away.
  static constexpr int kEarlyReplyMarginMs = 2;
  // Whether a frame (its first `length` bytes) could answer a request.
  OwedReplies::Fits FrameFits(std::span<const uint8_t> frame, int16_t length) const;
  // Whether a whole frame is a write's echo (which names what it answers).
  static bool IsEcho(std::span<const uint8_t> frame) { return frame.size() > 1 && frame[1] == 16; }
  static bool IsReadRefusal(std::span<const uint8_t> frame) {
    return frame.size() > 2 && frame[1] == 0x83 && frame[2] == 2;  // exception 02 to a read
  }
  // `ofUnit` counts the owed replies of `unit` among them.
  int16_t CountOffFrames(int16_t count, uint8_t unit = 0, int* ofUnit = nullptr);
  void TakeInOwedReplies();
  // A transaction of that request (its bytes copied).
  static Exchange ExchangeOf(std::span<const uint8_t> request) {
    Exchange exchange;
    exchange.request.assign(request.begin(), request.end());
    return exchange;
  }
  // One attempt of the exchange's request within a read or write: a reply of
  // the function to take, try again, or stop (the device gone).
  enum class AttemptNext { Reply, Retry, Stop };
  AttemptNext Attempt(Exchange& exchange, uint8_t function, Result& result);
  // The end of a read or write that got no reply it could take.
  // `unitAnswering`: a read begun while the unit answered with values lately.
  Result Unanswered(uint8_t bySlaveAddr, const Exchange& exchange, Result result, bool unitAnswering = false);
  // A reply that answers the request (ModbusFraming.cpp): address, function,
  // byte count and echo.
  bool ReplyAnswers(std::span<const uint8_t> request, int16_t length) const {
    return FrameAnswers(RXBuffer, length, request);
  }
  bool FrameAnswers(std::span<const uint8_t> frame, int16_t length, std::span<const uint8_t> request) const;
  // Whether the frame in RXBuffer is a read reply of the other register size
  // to that request (a unit of the other size swapped in at the address): one
  // that can also pass for another request's owed reply says nothing of
  // whether the unit answers.
  int16_t DamagedFrameOfAnother(std::span<const uint8_t> request, int16_t count) const;
  bool OtherSizeReply(std::span<const uint8_t> request, int16_t length) const;
  bool ReplyFromAddress(std::span<const uint8_t> request) const;
  Outcome Unfinished(int16_t count);
  // The frame length a reply's first three bytes give (0: no reply starts so).
  static int16_t AnnouncedLength(std::span<const uint8_t> buffer, int16_t count);
  static qint64 RestOfFrameMs(std::span<const uint8_t> buffer, int16_t count);
  void NoteValuesHeader(std::span<const uint8_t> request, int16_t count);
  void NoteSettledValues(std::span<const uint8_t> frame, OwedReplies::Verdict verdict);
  // Lets the line fall quiet and drops what came; whole frames among it
  // count off owed replies.
  // Returns how many owed replies of `unit` were among the frames.
  int AwaitQuietLine(qint64 firstWaitMs = kQuietMs, uint8_t unit = 0);
  static constexpr int kQuietChecks = 20;
  // Waits up to `ms` for `wanted` bytes, the windows painting between slices.
  void AwaitBytes(SerialLink* control, int16_t wanted, qint64 ms);
  void LetWindowsPaint();
  bool NoteDeviceError(SerialLink* control);
  void TellOfDeviceGone();
  // A port opened or closed: a new device, no reply owed on its line.
  void ForgetLine();
  // The blocks of the live ReadAhead scopes, innermost last.
  struct AheadBlock {
    const ReadAhead* scope = nullptr;
    uint8_t slave = 0;
    RegisterRange range;
    Result result;
    bool skipped = false;
  };
  std::vector<AheadBlock> readAhead_;
  const AheadBlock* ReadAheadFor(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues) const;
  // The last Read/Write sent nothing and logs nothing: a silent unit a
  // background pass skipped, or pooled registers whose refresh failed.
  bool Skipped_ = false;
  bool RefusedEveryAttempt_ = false;  // the last Read's every attempt said the register is missing
  // The last Read was not asked: a register alone between registers the unit
  // lacks while a reply of its only shape is owed.
  bool LeftUnasked_ = false;
  // How the last attempt ended (Done: a reply that answers the request, an
  // exception reply included; then `LastExceptionCode_` tells which).
  Outcome LastAttempt_ = Outcome::Done;
  qint64 LastTakenMs_ = 0;  // when the last reply taken had come (monotonic)
  uint8_t LastExceptionCode_ = 0;
  // A unit given a new slave address takes it at once and may answer that
  // write from it: during the write, the one other address a reply may come
  // from; 0 for none.
  uint8_t MovedAddress_ = 0;
  Result LastResult_;
  int DeviceGone_ = 0;  // the device's error number since it failed; 0 while it works
  bool DeviceGoneToldOf_ = false;
  // The requests whose replies may still come, and which request a frame answers.
  OwedReplies owed_;
  LineTrace trace_;
  // The request of the attempt whose frames are being judged (empty: none).
  std::span<const uint8_t> InFlightRequest_;
  void TraceHeard(qint64 startMs, qint64 endMs, std::span<const uint8_t> frame, OwedReplies::Verdict verdict);

  uint8_t SlaveAddress = 0;
  uint8_t ByteOrder = 0;
  uint8_t RegSize = 0;
  std::array<uint8_t, kBufferSize> RXBuffer{};
  int16_t RXLength = 0;
  std::array<uint8_t, kBufferSize> TXBuffer{};
  std::array<uint8_t, kBufferSize> LineBuffer{};  // what a quiet-line check saw
  std::array<uint8_t, 256> CRCHi{};
  std::array<uint8_t, 256> CRCLo{};
  Pool RegisterPool;

  ControlProvider provider_;
  uint32_t PortOpenings_ = 0;
  uint32_t RepliesReceived_ = 0;
  bool RefusalExpected_ = false;
  std::function<bool()> stopOn_;  // see StopOn
  bool StopRequested() const { return stopOn_ && stopOn_(); }
  bool StoppedUnanswered(const Exchange& exchange);
  int BackgroundDepth_ = 0;
  int PatientDepth_ = 0;
  qint64 PatientSinceMs_ = -1;  // when the outermost PatientReads began
  int WaitingDepth_ = 0;
  // The background pass under way (the outermost Background scope): the
  // units it asked, whether each answered, and the passes in a row each unit
  // left unanswered.
  int PassDepth_ = 0;
  std::array<uint8_t, 256> PassHeard_{};  // 0: not asked, 1: no reply yet, 2: answered, 3: a read's silence
  std::array<uint8_t, 256> PassSilences_{};  // reads of the pass that heard nothing of the unit, not its registers'
  std::array<uint8_t, 256> SilentPasses_{};
  bool RegSizeKnown_ = false;  // the byte-order probe found the register size
  // When the byte-order read found another register size than the one known
  // before it (-1: never, or long enough ago): replies owed from before may
  // have either size's byte count, so both count alike while they may still
  // come (until an attempt goes out after their time).
  qint64 sizeChangedMs_ = -1;
  std::optional<uint8_t> lastKnownSize_;  // the size the last byte-order read that succeeded found
  // The byte-order read's lengths judged in the size last found, where no
  // length is free in both sizes.
  bool sizeAsLastFound_ = false;
  bool findingSize_ = false;  // the byte-order read is under way
  bool sizeWritten_ = false;  // a write of the register size went out since it was last found
  bool SizesMixed() const;
  bool InReplyWait_ = false;
  std::array<bool, 256> Silent_{};
  std::array<qint64, 256> ProbeDue_{};
  uint8_t ProbeSlave_ = 0;  // 0: no probe awaits its reply
  bool ProbeDecides_ = false;  // the probe out tells whose a pass's silence is: unanswered, the unit's
  std::array<uint8_t, 8> ProbeRequest_{};
  qint64 ProbeSentMs_ = 0;
  qint64 ProbeSeenMs_ = -1;  // when a look first saw bytes after the probe (-1: none yet)
  std::vector<WriteBack> writeBacks_;
  bool writingBack_ = false;
  SilenceObserver silenceObserver_;
  std::function<void(uint8_t)> noReplyObserver_;
  std::function<void()> replyWaitHook_;
  std::function<void()> replyWaitEndHook_;
  std::function<void(int)> deviceGoneObserver_;
  std::unique_ptr<SerialLink> ownControl_;  // used while no provider is installed
};
