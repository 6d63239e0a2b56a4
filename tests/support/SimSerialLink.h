#pragma once
// A serial line without a line: the serial-port control's calls served
// in-process by an InstrumentSim, with the reply chunks' delays spent on a
// FakeClock instead of real time. Waiting follows the control's rules: a wait
// ends when enough bytes are buffered after a wake-up, or when one whole
// time-out passes without a byte.
//
// Paced (SetPacing), it is a real line on the fake clock: a request takes its
// characters' time, the unit answers one request at a time, 3.5 characters
// after the request (or after its previous reply) ends, and hands its reply
// over a character at a time.
#include <QByteArray>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "device/SerialLink.h"

class FakeClock;
class InstrumentSim;

class SimSerialLink : public SerialLink {
 public:
  SimSerialLink(InstrumentSim& sim, FakeClock& clock) : sim_(sim), clock_(clock) {}

  bool OpenPort(const QString& portName, int32_t baudRate, int16_t dataBits, const QString& parity,
                int16_t stopBits) override;
  void ClosePort() override;
  bool FlushRXBuffer() override;
  bool SendMessage(std::span<uint8_t> buffer, int16_t& length) override;
  int16_t GetCurrentRXBufferContents(std::span<uint8_t> buffer, int16_t bufferLength) override;
  int16_t ExtractRXResponse(std::span<uint8_t> buffer, int16_t bufferLength, int16_t& bytesToExtract) override;
  void WaitForResponseBytes(int16_t minNumBytes, int32_t timeoutMs) override;
  int DeviceError() const override { return lastCallFailed_ ? deviceError : 0; }
  // Only paced: unpaced, a reply is there at the instant of its request.
  // Paced as a pseudo-terminal (a serial-over-network gateway), the line
  // keeps its time but the program cannot count on it.
  bool KeepsLineTime() const override { return characterUs_ > 0 && !pseudoTerminal; }

  // 11 bits a character at `baud` (0: every chunk at once, as before).
  void SetPacing(int baud) { characterUs_ = baud > 0 ? 11LL * 1000000 / baud : 0; }
  // The same by a character's time in ms (0: at once).
  void SetCharacterTime(double ms) { characterUs_ = static_cast<qint64>(ms * 1000); }
  static constexpr double kCharacterMs9600 = 11.0 * 1000 / 9600;  // 8 data bits, 2 stop bits
  // Paced: the unit's own characters take `characterUs` each, and its reply
  // starts `startUs` after the request's last character has crossed the
  // line (negative: before that character's stop bits end). The default is
  // the line's characters and 3.5 of them of silence.
  void SetUnitTiming(qint64 characterUs, qint64 startUs) {
    unitCharacterUs_ = characterUs;
    unitStartUs_ = startUs;
  }
  // 8 data bits and one stop bit at 9600 baud from a clock 3 % fast, a unit
  // that answers as soon as it has the request's last character (on its
  // first stop bit).
  static constexpr qint64 kFastUnitCharacterUs = 10LL * 1000000 * 100 / (9600 * 103);
  static constexpr qint64 kFastUnitStartUs = -15LL * 1000000 / (10 * 9600);

  // What the calls were.
  struct OpenCall {
    QString portName;
    int32_t baudRate;
    int16_t dataBits;
    QString parity;
    int16_t stopBits;
  };
  std::vector<OpenCall> opens;
  int closeCalls = 0;
  int flushCalls = 0;
  int waitCalls = 0;
  bool open = false;
  bool openResult = true;
  bool failSend = false;  // SendMessage raises an error
  // The device has gone with this error number (EIO: an adapter pulled):
  // sends and waits fail with it.
  int deviceError = 0;
  // Runs after each request has been answered (a test's stop request, for one).
  std::function<void()> afterSend;
  // Paced: KeepsLineTime() says false, as a pseudo-terminal's link does.
  bool pseudoTerminal = false;
  // Paced: a reply that a fault makes late holds nobody up: the unit answers
  // the next requests at once, and the late reply comes in its own time,
  // once the line is free of the frames before it (a unit that answers a
  // retry first, a gateway's queue).
  bool lateRepliesAside = false;

  QByteArray Buffered() const { return buffer_; }

 private:
  struct Pending {
    qint64 dueUs;
    QByteArray bytes;
  };
  void Deliver(qint64 uptoUs);
  void MoveOn(qint64 us);
  void FollowClock();
  qint64 LineFreeFor(qint64 startUs, qint64 lengthUs) const;

  InstrumentSim& sim_;
  FakeClock& clock_;
  qint64 nowUs_ = 0;    // this link's own time line, moved on with the clock
  qint64 clockUs_ = 0;  // how far the clock was moved on by it
  qint64 seenClockMs_ = -1;  // the clock when the link last looked
  qint64 characterUs_ = 0;
  qint64 unitFreeUs_ = 0;  // paced: when the unit may start its next reply
  qint64 unitCharacterUs_ = 0;  // 0: the line's character time
  qint64 unitStartUs_ = -1;     // -1: 3.5 characters of silence
  // Paced, with late replies aside: the frames on their way, as from and to.
  std::vector<std::pair<qint64, qint64>> frames_;
  bool lastCallFailed_ = false;
  std::deque<Pending> pending_;
  QByteArray buffer_;
  bool eventSet_ = false;
};
