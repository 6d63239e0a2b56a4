#pragma once
// A simulated instrument: a Modbus RTU slave that answers one or more slave
// addresses, each with 512 32-bit registers, in 32-bit or 16-bit register
// mode and in either byte order, with a script of faults for the replies.
//
// Two ways to reach it:
//  - Respond(): the reply to one request as timed chunks (in-process links
//    and unit tests drive time themselves);
//  - Start(): serves the far end of a pseudo-terminal pair on a thread of its
//    own; PortPath() is the device path that the program opens.
// Every request is recorded, so tests assert exact bytes and attempt counts.
// All members are thread-safe.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "base/Codes.h"

class InstrumentSim {
 public:
  static constexpr int kRegisters = 512;
  static constexpr int kByteOrderRegister = 47;

  // Bytes that reach the line `delayMs` after the previous chunk (or after
  // the request, for the first).
  struct Chunk {
    int delayMs = 0;
    QByteArray bytes;
    // Served on a pseudo-terminal, a reply whose chunks say `aside` does not
    // hold the unit: it goes on the line when its delay is up, between the
    // replies to the requests heard meanwhile. An in-process link spends the
    // delay as any other.
    bool aside = false;
  };

  enum class FaultKind {
    None,             // the ordinary reply (queued ahead of faults that come later)
    Silence,          // no reply
    BadCrc,           // last CRC byte inverted
    Exception,        // exception reply, code `param` (default 4)
    Truncated,        // reply without its last `param` bytes (default 3)
    SplitWithGaps,    // reply in pieces of `param` bytes (default 2), 50 ms apart
    TrailingGarbage,  // three extra bytes after the reply
    OtherAddress,     // slave address + 1, CRC corrected
    WrongFunction,    // function code 4, CRC corrected
    ShortByteCount,   // function-3 reply `param` data bytes short (default 4), CRC corrected
    LateReply,        // whole reply after `param` ms (default 1500)
    NoiseBefore,      // one noise byte before the reply
    LostRequest,      // the request lost on its way: the unit hears nothing, so writes nothing
  };
  struct Fault {
    FaultKind kind = FaultKind::Silence;
    int param = 0;  // 0: the kind's default
  };

  InstrumentSim() = default;
  ~InstrumentSim();
  InstrumentSim(const InstrumentSim&) = delete;
  InstrumentSim& operator=(const InstrumentSim&) = delete;

  // --- Devices -------------------------------------------------------------
  // A slave with every register 0 and supported. Register 47 says the byte order.
  void AddSlave(uint8_t address, bool registers32 = true, bool littleEndian = false);
  void SetRegisters32(uint8_t address, bool registers32);
  void SetLittleEndian(uint8_t address, bool littleEndian);  // also sets register 47 (-1 or 0)
  void SetRegister(uint8_t address, int reg, int32_t value);
  int32_t Register(uint8_t address, int reg) const;
  // A unit that hears nothing: it answers no request until it is back.
  void SetSilent(uint8_t address, bool silent);
  // Every unit hears nothing for `ms` from now, on the system's monotonic
  // clock (0: hears again at once). Requests in the silence are recorded but
  // leave the queued faults for the requests after it.
  void SetSilentFor(int ms);
  // An unsupported register makes any request that touches it an exception (code 2).
  void SetSupported(uint8_t address, int reg, bool supported);

  // --- Unit identity ------------------------------------------------------------
  // What a unit of each type answers in the registers that the connection
  // reads to identify it: hardware type (61), unit type code (62, absent on
  // legacy units), fallback marker (321), serial number (203), basic unit
  // type (204), status word (256, bit 0x20 = HART board), software version
  // text (267 and 268, four characters each, first character in the lowest
  // byte), slave address (30) and the second output's PWM settings (68, 69).
  struct Identity {
    int32_t unitType = kUnitVS31Quellmont;  // kUnitLegacy or kUnitTR21Standard to kUnitFQ11
    QString softwareVersion = QStringLiteral("V1.08");
    int32_t serialNumber = 123456;
    bool hartBoard = false;
    bool secondOutput = false;  // PWM settings in the range that marks a second analogue output
    // An older firmware without register 62: the fallback marker 321 tells a
    // standard densitometer (2) from the rest (0).
    bool withoutUnitTypeRegister = false;
  };
  static constexpr int kHardwareTypeRegister = 61;
  static constexpr int kUnitTypeRegister = 62;
  static constexpr int kFallbackMarkerRegister = 321;
  static constexpr int kSerialNumberRegister = 203;
  static constexpr int kBasicUnitTypeRegister = 204;
  static constexpr int kStatusRegister = 256;
  static constexpr int kSoftwareVersionRegister = 267;
  static constexpr int kSlaveAddressRegister = 30;
  static constexpr int32_t kHartBoardBit = 0x20;
  // The registers the connection reads before it knows the unit's type and
  // version, which every unit answers (besides 62 and 321, which a legacy
  // unit lacks): the byte order and the one after it (47 and 48, read
  // together), and those above.
  static constexpr std::array<int, 11> kIdentityRegisters{
      kByteOrderRegister, kByteOrderRegister + 1, kSlaveAddressRegister, kHardwareTypeRegister, 68, 69,
      kSerialNumberRegister, kBasicUnitTypeRegister, kStatusRegister, kSoftwareVersionRegister,
      kSoftwareVersionRegister + 1};
  void SetIdentity(uint8_t address, const Identity& identity);
  // Four characters as one register value, first character in the lowest byte.
  static int32_t TextRegister(const QByteArray& fourChars);

  // --- Fault script ----------------------------------------------------------
  // Every reply to a request that asks for `reg` comes `ms` late (0: on
  // time again), until changed; on top of the queued faults.
  void SetReplyDelay(int reg, int ms);
  // Every reply to a request that asks for `reg` gets the fault
  // (FaultKind::None: none again), until changed or cleared; a queued fault goes first.
  void SetRegisterFault(int reg, Fault fault);
  // Each queued fault is used up by the next request received, whatever it is.
  void QueueFault(Fault fault, int times = 1);
  // The next read request whose registers include `reg` and that gets a
  // reply gets it `ms` late, while the unit answers the requests after it at
  // once (Chunk::aside). Each call queues one such reply; those for the same
  // register go to its next requests in turn.
  void QueueLateReply(int reg, int ms);
  // Called on the serving thread once a reply queued by QueueLateReply has
  // gone on the line: its register and lateness.
  void SetLateReplyObserver(std::function<void(int reg, int ms)> observer);
  // The next read request whose registers include `reg` and that would get a
  // reply gets none, as when the request or its reply is lost on the line;
  // the unit answers the others. Each call queues one such loss.
  void QueueLostRequest(int reg);
  // Called as a request queued by QueueLostRequest goes unanswered: its register.
  void SetLostRequestObserver(std::function<void(int reg)> observer);
  // The reply to the next read request whose registers include `reg` and
  // that would get a reply comes with a byte in its middle damaged (its CRC
  // then fails; its length stays). Each call queues one such reply.
  void QueueDamagedReply(int reg);
  // Called as a reply queued by QueueDamagedReply is made: its register.
  void SetDamagedReplyObserver(std::function<void(int reg)> observer);
  void ClearFaults();  // the queued ones and the registers', but not SetSlow's
  // A slow unit: every reply comes `ms` late (0: on time again), on top of
  // the faults. It works out each reply as it hears the request but answers
  // one at a time in the order heard: served on a pseudo-terminal, a reply
  // goes on the line `ms` after its request, or after the reply to the
  // request before it, whichever is later; the unit keeps hearing meanwhile.
  // A late reply for a register (QueueLateReply) stays out of that order.
  void SetSlow(int ms) { slowMs_ = std::max(0, ms); }

  // --- Gateway -------------------------------------------------------------------
  // Served on a pseudo-terminal, the unit as reached through a network
  // gateway, each way: each request reaches the unit, and each frame the unit
  // sends (each chunk of a reply sent in pieces) reaches the program whole, a
  // random `minMs` to `maxMs` after it set out and never before the frame
  // ahead of it, as a relay that forwards what it reads keeps the bytes'
  // order. A round trip so takes twice the latency. `seed` makes the delays
  // the same from run to run. 0 to 0: no gateway (the frames still on their
  // way go first).
  void SetGateway(int minMs, int maxMs, uint32_t seed);

  // --- Values ----------------------------------------------------------------
  // Every register but the byte order (47) a value no other register holds:
  // the image of a float from 1.0 to 9.9 times a power of ten, so that even a
  // cell of two significant digits tells any two apart, and the register's
  // integer image too. SetIdentity and SetRegister afterwards take their
  // registers back.
  void FillDistinct(uint8_t address);
  static int32_t DistinctValue(int reg);

  // --- Requests ----------------------------------------------------------------
  std::vector<QByteArray> Requests() const;
  int RequestCount() const;
  void ClearRequests();

  // The reply to one complete request frame (recorded, faults applied).
  std::vector<Chunk> Respond(const QByteArray& request) { return Respond(request, nullptr); }

  // --- Pseudo-terminal ----------------------------------------------------------
  // Paces the line like a real one at `baud` (8 data bits, 2 stop bits: 11
  // bits a character, 1.146 ms at 9600 baud). A pseudo-terminal hands over a
  // request at once, so it is taken as crossing the line from its first byte's
  // arrival, or from the end of the silence after the last reply if the
  // master spoke sooner; the reply starts once the request's characters and
  // 3.5 characters of silence have passed, and each of its characters is
  // handed over only when its full time on the line has passed. The line is
  // then silent for 3.5 characters more. 0 (the default): at once.
  void SetPacing(int baud) { pacingBaud_ = baud; }
  // Paced: for each request after a reply, the microseconds from handing
  // over the reply's last character to the request's first byte arriving:
  // the time the master left the line idle.
  std::vector<double> TurnaroundsUs() const;
  void ClearTurnarounds();
  bool Start();
  void Stop();
  QString PortPath() const { return portPath_; }

  // The Modbus CRC-16 of the bytes, low-order byte first, as the wire carries it.
  static QByteArray Crc(const QByteArray& bytes);
  static QByteArray WithCrc(QByteArray frame) { return frame + Crc(frame); }

 private:
  struct Slave {
    bool registers32 = true;
    bool littleEndian = false;
    bool silent = false;
    std::array<int32_t, kRegisters> values{};
    std::array<bool, kRegisters> supported{};
  };

  struct LateReply {
    int reg;
    int ms;
  };
  // A reply put aside, due on the line at `dueNs`: by QueueLateReply (`late`)
  // or by a slow unit.
  struct AsideReply {
    int64_t dueNs;
    std::optional<LateReply> late;
    std::vector<Chunk> chunks;
  };
  // What a reply is besides its chunks.
  struct ReplyKind {
    std::optional<LateReply> late;  // which queued late reply it is
    bool slow = false;              // made late by SetSlow
  };

  std::vector<Chunk> Respond(const QByteArray& request, ReplyKind* kind);
  std::vector<Chunk> RespondOnTime(const QByteArray& request);  // but for SetReplyDelay
  // The queued late reply for a read request of the registers it includes.
  std::optional<LateReply> TakeLateReply(const QByteArray& request);
  // The first and the last register a read request includes (mutex_ held); nothing for other requests.
  std::optional<std::pair<int, int>> RegistersRead(const QByteArray& request) const;
  std::map<int, Fault>::const_iterator FaultOfRegisters(const QByteArray& request) const;
  // The first register queued in `queue` that a read request includes, taken
  // and given to `observer`: a queued loss or damage.
  std::optional<int> TakeQueuedRead(std::deque<int>& queue, const std::function<void(int)>& observer,
                                    const QByteArray& request);
  QByteArray Answer(const QByteArray& request);  // the fault-free reply; empty: none
  QByteArray ReadReply(const Slave& slave, const QByteArray& request) const;
  QByteArray WriteReply(Slave& slave, const QByteArray& request);
  static QByteArray ExceptionReply(uint8_t address, uint8_t function, uint8_t code);
  static QByteArray RegisterBytes(const Slave& slave, int reg);
  static int FrameLength(const QByteArray& pending);
  void Serve();
  // `arrivedNs`: when the request's first byte came (CLOCK_MONOTONIC).
  bool SendReply(const std::vector<Chunk>& chunks, int requestBytes, int64_t arrivedNs, const ReplyKind& kind);
  // Paced, the first character goes no sooner than `startNs`, and after the
  // replies put aside that fall due before it when `afterDueAside`.
  bool SendChunks(const std::vector<Chunk>& chunks, int64_t startNs, bool afterDueAside);
  // The first reply put aside; those whose time has come; when the next is due (0: none).
  bool SendAside();
  bool SendDueAside();
  int64_t NextAsideDueNs() const;
  // The unit's bytes to the program: straight onto the line, or through the gateway.
  bool Relaying() const;
  bool Hand(const QByteArray& bytes);
  // When a frame that sets out now comes out at the gateway's other end,
  // never before `lastDueNs` (moved on to it); 0: no gateway.
  int64_t ThroughGateway(int64_t& lastDueNs);
  int64_t ThroughGatewayLocked(int64_t& lastDueNs);
  void Relay();  // the gateway's thread

  mutable std::mutex mutex_;
  std::map<uint8_t, Slave> slaves_;
  std::deque<Fault> faults_;
  std::map<int, int> replyDelayMs_;
  std::map<int, Fault> registerFaults_;
  std::deque<LateReply> lateReplies_;
  std::function<void(int, int)> lateReplyObserver_;
  std::deque<int> lostRequests_;
  std::function<void(int)> lostRequestObserver_;
  std::deque<int> damagedReplies_;
  std::function<void(int)> damagedReplyObserver_;
  std::vector<AsideReply> aside_;  // serving thread only
  std::atomic<int> slowMs_{0};
  int64_t slowDueNs_ = 0;  // when the last slow reply is due (serving thread)
  std::vector<QByteArray> requests_;
  int64_t silentUntilNs_ = 0;  // CLOCK_MONOTONIC

  int masterFd_ = -1;
  std::atomic<int> pacingBaud_{0};
  int64_t lineFreeNs_ = 0;  // paced: when the silence after the last reply ends (serving thread)
  int64_t replyHandedOverNs_ = 0;  // paced: when the last reply's last character was handed over
  std::vector<double> turnaroundsUs_;
  int slaveFd_ = -1;  // held open so that the line stays up and raw between clients
  int stopPipe_[2] = {-1, -1};
  QString portPath_;
  std::thread thread_;

  // The gateway: frames on their way and when each is handed over.
  mutable std::mutex gatewayMutex_;
  std::condition_variable gatewayWake_;
  int gatewayMinUs_ = 0;
  int gatewayMaxUs_ = 0;
  std::mt19937 gatewayRandom_;
  std::deque<std::pair<int64_t, QByteArray>> relayed_;
  int64_t relayedDueNs_ = 0;
  bool relayStop_ = false;
  std::thread relayThread_;
};
