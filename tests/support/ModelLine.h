#pragma once
// A model of the line for the line-history simulation: units that answer
// read and write requests one at a time, in the order they hear them, on a
// 9600-baud line or behind a network gateway, on a FakeClock.
//
// Units take a frame as a real unit does: one whose check fails over its
// whole length, or that is no whole request of its function, is ignored
// whole. Every such frame the program sends is a misdeed (Misdeeds()).
//
// Each unit keeps its registers: a write changes what it holds, a read gives
// what it holds. A register never written gives a value never given before
// at every read, so every value the program takes can be traced to the
// reply that carried it; a written one is checked against the replies to
// the transaction's own requests. A unit refuses a request that touches a
// register it lacks with exception 02.
//
// A unit may keep its byte order and register size in registers 47 and 48
// (Unit::settings): a write of them changes how it frames what it hears
// after it, as a real unit does.
//
// Faults are drawn per request from a seeded generator: a request or reply
// lost, a reply damaged (its check's last byte, or any byte), cut short,
// refused with exception 04 or 06, noise bytes, another unit's frame (from
// an address the program polls or one it never asks), the reply sent from
// another address, frames colliding on the half-duplex line, a reply held
// seconds while the unit answers the later requests (out of order); the
// program's reader held up; a gateway that splits a frame into pieces. A
// directed history scripts the faults of the next requests instead.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "device/SerialLink.h"

class FakeClock;

class ModelLine : public SerialLink {
 public:
  struct Unit {
    uint8_t address = 1;
    bool words16 = false;  // counts 16-bit words
    bool lsbFirst = false;  // sends a value's least significant byte first
    // Registers 47 and 48 hold the byte order (0, or -1: least significant
    // byte first) and the register size (-1: 32-bit registers, 0: 16-bit
    // words); a write of them turns the unit. It refuses a write framed in
    // the other size (exception 03). Off: they read as any register.
    bool settings = false;
    qint64 replyUs = 20000;   // from the request's end to its reply's start
    qint64 jitterUs = 2000;   // drawn on top of it
    // From slowFromUs (-1: never) until slowToUs (-1: for good) each reply
    // comes slowUs late, up to slowJitterUs more.
    qint64 slowFromUs = -1;
    qint64 slowToUs = -1;
    qint64 slowUs = 0;
    qint64 slowJitterUs = 0;
    // The registers it has (empty: every one); a request touching another is refused (02).
    std::vector<bool> registers;
  };
  struct Gateway {
    bool on = false;  // a pseudo-terminal through a network: the line's time is not the program's
    qint64 minUs = 0;
    qint64 maxUs = 0;  // each way, order kept
    int splitPercent = 0;  // of replies handed over in pieces
    qint64 maxGapUs = 0;   // between pieces
    // The gap comes after the frame has crossed the line (else it is counted
    // from the first piece, and the rest never comes before the frame has crossed).
    bool gapAfterFrame = true;
  };
  enum class Fault : uint8_t {
    None,
    DropRequest,
    DropReply,
    BadCrc,
    Truncate,
    Noise,
    OtherUnit,
    Hold,
    Damage,        // one byte of the reply, any
    Exception04,   // the unit fails the request: nothing written
    Exception06,   // the unit is busy: nothing written
    Collide,       // another frame goes on the line during the reply
    OtherAddress,  // the reply comes from another address
  };
  static const char* FaultName(Fault fault);
  struct Faults {
    int percent = 0;           // of requests that meet a fault
    std::vector<Fault> kinds;  // drawn from these
    qint64 holdMaxUs = 0;      // a held reply comes up to this late
    qint64 echoHoldMaxUs = 0;  // a write's held echo (0: as any reply; a refusal is held as any reply)
    int bargePercent = 0;      // of held replies that go on the line whatever is on it
    int stallPercent = 0;      // of waits after which the program's reader is held up
    qint64 stallMaxUs = 0;
    // Another unit's frame comes from one of these other than the request's (none: 99).
    std::vector<uint8_t> otherAddresses;
    // Faults strike only the requests that ask for this register (-1: any).
    int onlyRegister = -1;
  };
  // What happens to one request in a directed history.
  struct Scripted {
    Fault fault = Fault::None;
    qint64 lateUs = 0;  // Hold
    int byte = -1;      // Damage: this byte of the reply (-1: one drawn)
    uint8_t mask = 0;   // Damage: xored into it (0: drawn)
    qsizetype cut = 0;  // through a gateway, the reply in two pieces cut here, the rest once it has crossed
    uint8_t exception = 0;  // the unit refuses the request with this code (with any fault: a refusal held)
  };
  // A request as the units heard it and what its reply carried.
  struct Request {
    QByteArray bytes;
    qint64 sentUs = 0;
    Fault fault = Fault::None;
    qint64 lateUs = 0;  // Hold: this late
    uint8_t unit = 0;
    uint8_t function = 0;
    int first = 0;   // register
    int count = 0;   // registers
    uint8_t exception = 0;        // the unit refused it with this code
    std::vector<int32_t> values;  // a read's reply: one value a register from `first` (empty: none sent)
    bool wellFormed = true;       // a whole request of its function, its check good over all of it
    bool executed = false;        // a write the unit carried out
    int replyFrame = 0;           // the frame of its reply on the line (0: none)
    bool words16 = false;         // the unit counted 16-bit words when it heard it
  };

  ModelLine(FakeClock& clock, uint64_t seed) : clock_(clock), rng_(seed) {}

  void AddUnit(const Unit& unit);
  void SetGateway(const Gateway& gateway) { gateway_ = gateway; }
  void SetFaults(const Faults& faults) { faults_ = faults; }
  // Faults apply from now on (off while connecting).
  void FaultsOn(bool on) { faultsOn_ = on; }
  // Off: a write is echoed but every read gives fresh values, as before units kept their registers.
  void KeepWrites(bool keep) { keepWrites_ = keep; }
  // The next requests meet these, in turn, whether faults are on or not.
  void Script(const Scripted& scripted) { script_.push_back(scripted); }

  const std::vector<Request>& Requests() const { return requests_; }
  // Whether a reply to one of requests [from, to) carried `value` for register `reg` of `unit`.
  bool Carried(size_t from, size_t to, uint8_t unit, int reg, int32_t value) const;
  // The request whose reply first carried `value`, or -1 (values given fresh are never repeated).
  int Origin(int32_t value) const;
  // What a unit holds in a register written since it started; nullopt: never written.
  std::optional<int32_t> Holds(uint8_t unit, int reg) const;
  // The unit as it is now (its size and byte order may have been written); a default one where none is.
  const Unit& UnitNow(uint8_t address) const;
  // Whether the unit lacks one of `count` registers from `first`.
  bool Lacks(uint8_t unit, int first, int count) const;
  // A value no reply has carried nor will, for a write.
  int32_t FreshValue();
  // What the model did, one line an event, in the trace's time format.
  std::function<void(const QString&)> note;
  qint64 NowUs() const { return nowUs_; }
  // Whether any fault or piece gap struck so far.
  bool Struck() const { return struck_; }
  // How many requests met a fault.
  int Strikes() const { return strikes_; }
  // Whether the reply to that request reached the program whole and
  // undamaged within the attempt's reply wait, with no other byte between
  // the request and the reply's end: the program could not but hear it.
  bool HeardClean(size_t request) const;
  // What the program did that no master may (a frame that is no whole
  // request), each once, since the last call.
  std::vector<QString> TakeMisdeeds() { return std::exchange(misdeeds_, {}); }
  // The request frame a master sends.
  static bool WellFormed(const QByteArray& request, bool words16);

  bool OpenPort(const QString&, int32_t, int16_t, const QString&, int16_t) override { return open_ = true; }
  void ClosePort() override { open_ = false; }
  bool FlushRXBuffer() override;
  bool SendMessage(std::span<uint8_t> buffer, int16_t& length) override;
  int16_t GetCurrentRXBufferContents(std::span<uint8_t> buffer, int16_t bufferLength) override;
  int16_t ExtractRXResponse(std::span<uint8_t> buffer, int16_t bufferLength, int16_t& bytesToExtract) override;
  void WaitForResponseBytes(int16_t minNumBytes, int32_t timeoutMs) override;
  int DeviceError() const override { return 0; }
  bool KeepsLineTime() const override { return !gateway_.on; }

  static constexpr qint64 kCharacterUs = 11LL * 1000000 / 9600;

 private:
  struct UnitState {
    Unit unit;
    qint64 freeUs = 0;  // when it may start its next reply
    std::map<int, int32_t> held;  // registers written
  };
  struct Pending {
    qint64 dueUs;
    QByteArray bytes;
    qint64 lineUs = 0;  // when it left the line: a gateway hands bytes over in that order
    int frame = 0;      // which frame, and where in it these bytes begin
    qsizetype offset = 0;
  };
  // A frame put on the line: its length, how much of it reached the
  // program and when its last byte did, whether another frame garbled it.
  struct FrameRecord {
    qsizetype size = 0;
    qsizetype handed = 0;
    qint64 lastUs = 0;
    qint64 longestGapUs = 0;  // between two of its pieces reaching the program
    bool garbled = false;
  };
  // A frame's time on the line.
  struct Airtime {
    qint64 fromUs;
    qint64 endUs;  // its last byte's end
    qint64 toUs;   // and the silence after it
    int frame;
    bool barges;  // went on the line whatever was on it
  };
  qint64 Draw(qint64 lo, qint64 hi);
  bool Chance(int percent);
  int32_t Fresh();
  QByteArray Answer(UnitState& unit, const QByteArray& request, Request& heard);
  QByteArray ExceptionFrame(uint8_t address, uint8_t function, uint8_t code) const;
  // Another unit's frame heard during this request's time.
  QByteArray OtherFrame(const UnitState& state, const QByteArray& request);
  uint8_t OtherAddressThan(uint8_t address);
  // A unit with settings takes a write of its byte order or register size.
  static void FollowSettings(UnitState& state);
  // Puts a frame on the line from `startUs` (later while the line is busy,
  // unless it barges in: then frames that overlap garble each other) and
  // hands it to the program: returns when its last byte went out.
  qint64 Emit(QByteArray frame, qint64 startUs, bool barges = false, qsizetype cut = 0);
  // Whether a whole frame that passes its check, of `shortest` bytes or
  // more, begins these bytes.
  static bool PassesAsFrame(const QByteArray& bytes, qsizetype shortest = 5);
  void Garble(int frame, qsizetype from, qsizetype to);
  void Deliver(Pending pending);
  void MoveOn(qint64 us);
  void FollowClock();
  void Hand(qint64 uptoUs);
  void Note(qint64 us, const QString& text);

  FakeClock& clock_;
  std::mt19937_64 rng_;
  std::map<uint8_t, UnitState> units_;
  Gateway gateway_;
  Faults faults_;
  bool faultsOn_ = false;
  bool keepWrites_ = true;
  bool struck_ = false;
  int strikes_ = 0;
  bool open_ = false;
  std::deque<Scripted> script_;
  std::vector<Request> requests_;
  std::unordered_set<int32_t> given_;           // every value drawn so far
  std::unordered_map<int32_t, int> origin_;      // a fresh value and the request whose reply carried it
  std::vector<Airtime> busy_;  // frames on the line
  int frames_ = 0;
  qint64 lastRequestInUs_ = 0;  // gateway: requests keep their order
  qint64 nowUs_ = 0;
  qint64 clockUs_ = 0;
  qint64 seenClockMs_ = -1;
  std::deque<Pending> pending_;
  QByteArray buffer_;
  bool event_ = false;
  std::vector<FrameRecord> frameRecords_;           // frame k at k - 1
  std::vector<std::pair<qint64, int>> handedOver_;  // when bytes reached the program, and their frame
  std::vector<QString> misdeeds_;
};
