#pragma once
// The hidden object on the window thread that receives the reader's
// notifications: one exists while the port is open. At most one notification
// is pending at a time: receipts that come while one waits are folded into it
// (from the first receipt's start to the latest total). A pending notification
// is discarded when the frame is detached.
#include <QObject>
#include <functional>
#include <mutex>

class QSocketNotifier;

namespace kssc {

class HiddenFrame : public QObject {
 public:
  // Handler of "bytes received": buffered count before and after the append.
  using Handler = std::function<void(int start, int total)>;

  explicit HiddenFrame(Handler handler);
  ~HiddenFrame() override;

  // Any thread: makes a notification pending for the frame's thread. Allocates nothing.
  void PostBytesReceived(int start, int total);
  // Stops handling and drops what is pending.
  void Detach();
  // True while the handler runs (the frame must then not be deleted directly).
  bool InHandler() const { return inHandler_; }

 private:
  void Deliver();

  Handler handler_;
  bool inHandler_ = false;
  int wakeFd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  std::mutex lock_;  // guards the pending notification
  bool pending_ = false;
  int start_ = 0;
  int total_ = 0;
};

}  // namespace kssc
