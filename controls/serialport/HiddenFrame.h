#pragma once
// The hidden object on the window thread that receives the reader's
// notifications: one exists while the port is open. Notifications still
// queued when it is destroyed are discarded with it.
#include <QEvent>
#include <QObject>
#include <functional>

namespace kssc {

class HiddenFrame : public QObject {
 public:
  // Handler of "bytes received": buffered count before and after the append.
  using Handler = std::function<void(int start, int total)>;

  explicit HiddenFrame(Handler handler) : handler_(std::move(handler)) {}

  // Any thread: queues a notification for the frame's thread.
  void PostBytesReceived(int start, int total);
  // Stops handling and drops what is queued.
  void Detach();
  // True while the handler runs (the frame must then not be deleted directly).
  bool InHandler() const { return inHandler_; }

 protected:
  bool event(QEvent* e) override;

 private:
  Handler handler_;
  bool inHandler_ = false;
};

}  // namespace kssc
