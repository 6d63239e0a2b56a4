#pragma once
// A model of the line for the line-history simulation: units that answer
// read and write requests one at a time, in the order they hear them, on a
// 9600-baud line or behind a network gateway, on a FakeClock. Each reply
// carries values drawn for that very request, so every value the program
// takes can be traced back to the request whose reply held it.
//
// Faults are drawn per request from a seeded generator: a request or reply
// lost, a reply damaged (its check, or cut short), noise bytes, another
// unit's frame, a reply held seconds while the unit answers the later
// requests (out of order); the program's reader held up; a gateway that
// splits a frame into pieces.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "device/SerialLink.h"

class FakeClock;

class ModelLine : public SerialLink {
 public:
  struct Unit {
    uint8_t address = 1;
    bool words16 = false;  // counts 16-bit words
    qint64 replyUs = 20000;   // from the request's end to its reply's start
    qint64 jitterUs = 2000;   // drawn on top of it
    qint64 slowFromUs = -1;   // from then on (-1: never) each reply comes slowUs late
    qint64 slowUs = 0;
  };
  struct Gateway {
    bool on = false;  // a pseudo-terminal through a network: the line's time is not the program's
    qint64 minUs = 0;
    qint64 maxUs = 0;  // each way, order kept
    int splitPercent = 0;  // of replies handed over in pieces
    qint64 maxGapUs = 0;   // between pieces
  };
  enum class Fault : uint8_t { None, DropRequest, DropReply, BadCrc, Truncate, Noise, OtherUnit, Hold };
  struct Faults {
    int percent = 0;           // of requests that meet a fault
    std::vector<Fault> kinds;  // drawn from these
    qint64 holdMaxUs = 0;      // a held reply comes up to this late
    int stallPercent = 0;      // of waits after which the program's reader is held up
    qint64 stallMaxUs = 0;
  };
  // A request as the units heard it and the values its reply carried.
  struct Request {
    QByteArray bytes;
    qint64 sentUs = 0;
    Fault fault = Fault::None;
    qint64 lateUs = 0;  // Hold: this late
    std::vector<int32_t> values;  // a read's reply values (empty: none sent)
  };

  ModelLine(FakeClock& clock, uint64_t seed) : clock_(clock), rng_(seed) {}

  void AddUnit(const Unit& unit) { units_[unit.address] = {unit, 0}; }
  void SetGateway(const Gateway& gateway) { gateway_ = gateway; }
  void SetFaults(const Faults& faults) { faults_ = faults; }
  // Faults apply from now on (off while connecting).
  void FaultsOn(bool on) { faultsOn_ = on; }

  const std::vector<Request>& Requests() const { return requests_; }
  // The request whose reply carried these values, or -1.
  int RequestOf(const std::vector<int32_t>& values) const;
  // What the model did, one line an event, in the trace's time format.
  std::function<void(const QString&)> note;
  qint64 NowUs() const { return nowUs_; }
  // Whether any fault or piece gap struck so far.
  bool Struck() const { return struck_; }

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
  };
  struct Pending {
    qint64 dueUs;
    QByteArray bytes;
    qint64 lineUs = 0;  // when it left the line: a gateway hands bytes over in that order
  };
  qint64 Draw(qint64 lo, qint64 hi);
  bool Chance(int percent);
  QByteArray Answer(const UnitState& unit, const QByteArray& request, std::vector<int32_t>& values);
  // Puts a frame on the line from `startUs` (later while the line is busy)
  // and hands it to the program: returns when its last byte went out.
  qint64 Emit(QByteArray frame, qint64 startUs);
  void Deliver(qint64 dueUs, QByteArray bytes, qint64 lineUs);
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
  bool struck_ = false;
  bool open_ = false;
  std::vector<Request> requests_;
  std::map<std::vector<int32_t>, int> replies_;
  std::vector<std::pair<qint64, qint64>> busy_;  // frames on the line, from and to
  qint64 lastRequestInUs_ = 0;  // gateway: requests keep their order
  qint64 nowUs_ = 0;
  qint64 clockUs_ = 0;
  qint64 seenClockMs_ = -1;
  std::deque<Pending> pending_;
  QByteArray buffer_;
  bool event_ = false;
};
