#pragma once
// The reader thread of an open port: waits on the port and on a stop
// descriptor, reads whatever the driver has received and hands it on.
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace kssc {

class RXReader {
 public:
  // Called on the reader thread with each read's bytes.
  using Sink = std::function<void(const uint8_t* data, size_t length)>;

  // Called on the reader thread once, when the device has gone (adapter
  // pulled, far end hung up), with the error number (a hang-up counts as EIO).
  using GoneSink = std::function<void(int error)>;

  // Starts the thread at once.
  RXReader(int fd, Sink sink, GoneSink gone = {});
  // Stops the thread and waits for it.
  ~RXReader();
  RXReader(const RXReader&) = delete;
  RXReader& operator=(const RXReader&) = delete;

  // Wakes the thread at once and waits until it has ended.
  void Stop();

 private:
  void run();
  enum class ReadResult { Data, Nothing, Gone };
  ReadResult readOnce();
  void reportGone(int error);

  int fd_;
  int stopFd_;
  std::atomic<bool> stopRequested_{false};
  Sink sink_;
  GoneSink gone_;
  bool goneReported_ = false;
  std::vector<uint8_t> block_;
  std::thread thread_;
};

}  // namespace kssc
