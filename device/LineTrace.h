#pragma once
// A record of the line for finding out why a value was taken: every frame
// sent and heard with its times, and each decision about a frame (taken,
// counted as an owed reply, refused, dropped) with its reason. Off unless
// VARNEL_LINE_TRACE names a file (a regular file, never through a link, added
// to), or a test gives it a sink; when off it costs a test of one flag.
//
// One line an event: "<ms> <event> <bytes in hex> <details>", times in
// milliseconds of the monotonic clock.
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <span>

class LineTrace {
 public:
  // Opens the file VARNEL_LINE_TRACE names, if any.
  LineTrace();
  ~LineTrace();
  LineTrace(const LineTrace&) = delete;
  LineTrace& operator=(const LineTrace&) = delete;
  LineTrace(LineTrace&& other) noexcept;
  LineTrace& operator=(LineTrace&& other) noexcept;

  bool On() const { return fd_ >= 0 || static_cast<bool>(sink_); }
  // Every line goes to `sink` as well (a simulation's failure report); empty: none.
  void SetSink(std::function<void(const QString& line)> sink) { sink_ = std::move(sink); }

  // An attempt of a transaction (OwedReplies numbers them) went out.
  void Sent(qint64 ms, std::span<const uint8_t> request, int attempt, uint32_t transaction);
  // A whole frame, its first bytes seen at `startMs`; `decision` and `why` as the rule said.
  void Heard(qint64 startMs, qint64 endMs, std::span<const uint8_t> frame, const char* decision, const char* why);
  // Anything else the transaction decided: an attempt ended, bytes dropped.
  void Note(qint64 ms, const QString& text, std::span<const uint8_t> bytes = {});

 private:
  void Write(const QString& line);
  int fd_ = -1;
  std::function<void(const QString&)> sink_;
};
