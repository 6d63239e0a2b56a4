#pragma once
// The object model shared by the program and its control modules: reference-
// counted objects reached through abstract interfaces, so that an object made
// inside a dynamically loaded module is used without knowing its class.
//
// Rules, as in COM: an interface pointer handed out (QueryInterface, a class
// factory, an out parameter) carries one reference that the receiver releases;
// a pointer passed in as an argument is borrowed for the call.
#include <QList>
#include <QPair>
#include <QRect>
#include <QUuid>
#include <atomic>
#include <span>
#include <utility>

#include "platform/com/ComTypes.h"
#include "platform/com/Variant.h"

class QPainter;
class QWidget;

namespace com {

class IUnknown {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual HRESULT QueryInterface(const QUuid& iid, void** out) = 0;

 protected:
  virtual ~IUnknown() = default;
};

// Late binding. `args` are in parameter order (args[0] is the first
// parameter). A property put passes the new value as its only argument.
// `result` may be null when the caller wants none.
class IDispatch : public IUnknown {
 public:
  virtual HRESULT Invoke(DISPID id, InvokeKind kind, std::span<Variant> args, Variant* result) = 0;
  virtual HRESULT GetIDOfName(const QString& name, DISPID* id) = 0;
};

class IClassFactory : public IUnknown {
 public:
  // `outer` is for aggregation, which no class here supports: non-null gives
  // CLASS_E_NOAGGREGATION.
  virtual HRESULT CreateInstance(IUnknown* outer, const QUuid& iid, void** out) = 0;
  virtual HRESULT LockServer(bool lock) = 0;
};

// What a control asks of the window that holds it.
class IControlSite {
 public:
  virtual ~IControlSite() = default;
  // The control's look changed: repaint it.
  virtual void InvalidateControl() = 0;
  // May property `id` change? A request-edit property asks before each put.
  virtual bool RequestEdit(DISPID id) = 0;
  // Property `id` changed (bindable properties say so after each put).
  virtual void OnChanged(DISPID id) = 0;
  // The window that holds the control; null when none.
  virtual QWidget* ContainerWindow() = 0;
};

// Stored properties of a control: names to values.
using PropertyBag = QList<QPair<QString, Variant>>;

// A control: a dispatch object that also paints, raises events to sinks and
// answers the container's questions.
class IControl : public IDispatch {
 public:
  // Events reach `sink` through sink->Invoke(event DISPID, Method, parameters).
  // The control keeps a reference to the sink until Unadvise.
  virtual HRESULT Advise(IDispatch* sink, uint32_t* cookie) = 0;
  virtual HRESULT Unadvise(uint32_t cookie) = 0;
  // The site is borrowed: the container clears it (null) before it goes.
  virtual void SetClientSite(IControlSite* site) = 0;
  virtual uint32_t MiscStatus() = 0;
  // Paints the whole control into `bounds`.
  virtual void Draw(QPainter& painter, const QRect& bounds) = 0;
  // OLEIVERB_PROPERTIES shows the property pages, OLEIVERB_PRIMARY is Edit.
  virtual HRESULT DoVerb(int verb) = 0;
  // The class identifiers of the control's property pages.
  virtual QList<QUuid> PropertyPages() = 0;
  // Property exchange.
  virtual HRESULT Save(PropertyBag* bag) = 0;
  virtual HRESULT Load(const PropertyBag& bag) = 0;
  virtual HRESULT ResetState() = 0;
};

// A property page: a caption and a page widget made on request.
class IPropertyPage : public IUnknown {
 public:
  virtual QString Caption() = 0;
  // A new page widget owned by `parent`.
  virtual QWidget* CreatePage(QWidget* parent) = 0;
};

// Holds one reference to an interface.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Adds a reference of its own.
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~ComPtr() { Reset(); }
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  // Takes over a reference that was already counted.
  static ComPtr Attach(T* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }
  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out parameters: releases the current pointer first.
  void** OutArg() {
    Reset();
    return reinterpret_cast<void**>(&p_);
  }

  template <class U>
  ComPtr<U> As(const QUuid& iid) const {
    ComPtr<U> out;
    if (p_) p_->QueryInterface(iid, out.OutArg());
    return out;
  }

 private:
  T* p_ = nullptr;
};

// Reference counting for a class implementing `Interface`. Objects start
// with no reference; the creator takes the first through ComPtr or QueryInterface.
template <class Interface>
class RefCounted : public Interface {
 public:
  uint32_t AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t Release() override {
    const uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<uint32_t> refs_{0};
};

}  // namespace com
