#include "controls/serialport/HiddenFrame.h"

#include <QCoreApplication>

namespace kssc {
namespace {

const QEvent::Type kBytesReceived = static_cast<QEvent::Type>(QEvent::User + 1);

class BytesReceivedEvent : public QEvent {
 public:
  BytesReceivedEvent(int start, int total) : QEvent(kBytesReceived), start(start), total(total) {}
  const int start;
  const int total;
};

}  // namespace

void HiddenFrame::PostBytesReceived(int start, int total) {
  QCoreApplication::postEvent(this, new BytesReceivedEvent(start, total));
}

void HiddenFrame::Detach() {
  handler_ = nullptr;
  QCoreApplication::removePostedEvents(this, kBytesReceived);
}

bool HiddenFrame::event(QEvent* e) {
  if (e->type() != kBytesReceived) return QObject::event(e);
  if (handler_) {
    auto* notice = static_cast<BytesReceivedEvent*>(e);
    inHandler_ = true;
    Handler handler = handler_;  // the handler may detach the frame
    handler(notice->start, notice->total);
    inHandler_ = false;
  }
  return true;
}

}  // namespace kssc
