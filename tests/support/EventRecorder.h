#pragma once
// An event sink for tests: records every event a control raises, with the
// byte-array parameters copied (the control's arrays live only for the call).
#include <QByteArray>
#include <QList>
#include <functional>

#include "platform/com/Unknown.h"

struct RecordedEvent {
  com::DISPID id = 0;
  QList<com::Variant> args;  // byte arrays replaced by Empty; see bytes
  QByteArray bytes;          // the first byte-array parameter's content
  com::ByteArrayRef ref;     // and where it was
};

class EventRecorder : public com::RefCounted<com::IDispatch> {
 public:
  com::HRESULT QueryInterface(const QUuid& iid, void** out) override {
    if (iid != com::IID_IUnknown && iid != com::IID_IDispatch) return com::E_NOINTERFACE;
    *out = static_cast<com::IDispatch*>(this);
    AddRef();
    return com::S_OK;
  }
  com::HRESULT GetIDOfName(const QString&, com::DISPID*) override { return com::DISP_E_UNKNOWNNAME; }
  com::HRESULT Invoke(com::DISPID id, com::InvokeKind, std::span<com::Variant> args, com::Variant*) override {
    RecordedEvent e;
    e.id = id;
    for (const com::Variant& a : args) {
      if (const com::ByteArrayRef* b = a.BytesRef()) {
        if (!e.ref.data) {
          e.bytes = QByteArray(reinterpret_cast<const char*>(b->data), b->size);
          e.ref = *b;
        }
        e.args << com::Variant();
      } else {
        e.args << a;
      }
    }
    events << e;
    if (onEvent) onEvent(e);
    return com::S_OK;
  }
  int Count(com::DISPID id) const {
    int n = 0;
    for (const auto& e : events) n += e.id == id;
    return n;
  }

  QList<RecordedEvent> events;
  std::function<void(const RecordedEvent&)> onEvent;
};
