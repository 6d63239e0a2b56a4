/*
 * Implements the behaviour shared by controls. The constructor binds each type-library member.
 * Invoke checks calls against those bindings, converts arguments with CoerceArgument, serves the
 * stock BackColor, ForeColor and Caption through invokeStock, and passes other members to the
 * derived class's InvokeMember. Event sinks live under a mutex, keyed by cookie. Save and Load
 * exchange only the stock properties the type library declares. ModuleServer counts each control
 * from construction to destruction.
 */
#include "platform/com/ControlBase.h"

#include <array>

#include "platform/com/ModuleServer.h"
#include "platform/com/PropertyFrame.h"

namespace com {
namespace {
constexpr int32_t kPersistVersion = 0x00010000;  // 1.0
// The members invokeStock serves; the About box is dispatched separately in Invoke.
const DISPID kStock[] = {DISPID_BACKCOLOR, DISPID_FORECOLOR, DISPID_CAPTION};
}  // namespace

// On failure *out is left untouched and the converter's code is returned. Color is read as
// unsigned and stored with the same bits as int32, so a value above INT32_MAX reads back negative.
HRESULT CoerceArgument(const Variant& in, ParamType type, Variant* out) {
  HRESULT hr = S_OK;
  switch (type) {
    case ParamType::Void: return DISP_E_TYPEMISMATCH;
    case ParamType::Variant: *out = in; return S_OK;
    case ParamType::Bytes:
      if (!in.IsBytes()) return DISP_E_TYPEMISMATCH;
      *out = in;
      return S_OK;
    case ParamType::Bool: {
      bool v = false;
      if (Succeeded(hr = in.ToBool(&v))) *out = Variant(v);
      return hr;
    }
    case ParamType::I2: {
      int16_t v = 0;
      if (Succeeded(hr = in.ToI2(&v))) *out = Variant(v);
      return hr;
    }
    case ParamType::I4: {
      int32_t v = 0;
      if (Succeeded(hr = in.ToI4(&v))) *out = Variant(v);
      return hr;
    }
    case ParamType::Color: {
      uint32_t v = 0;
      if (Succeeded(hr = in.ToUI4(&v))) *out = Variant(static_cast<int32_t>(v));
      return hr;
    }
    case ParamType::Text: {
      QString v;
      if (Succeeded(hr = in.ToText(&v))) *out = Variant(v);
      return hr;
    }
  }
  // Reached only for a ParamType outside the listed cases.
  return DISP_E_TYPEMISMATCH;
}

ControlBase::ControlBase(ControlClassData data)
    : data_(std::move(data)),
      backColor_(OleSystemColor(COLOR_BTNFACE)),
      foreColor_(OleSystemColor(COLOR_BTNTEXT)) {
  // Every member is bound once, here: a call finds its description and
  // whether it is a stock property in one short scan.
  if (data_.typeLib)
    for (const MemberInfo& m : data_.typeLib->dispatch.members)
      bindings_.push_back({m.id, &m, std::find(std::begin(kStock), std::end(kStock), m.id) != std::end(kStock)});
  ModuleServer::ObjectCreated();
}

ControlBase::~ControlBase() { ModuleServer::ObjectDestroyed(); }

// *out is nulled first so a caller sees null on failure. The type library's own dispatch IID is
// also accepted, and the returned pointer is AddRef'd.
HRESULT ControlBase::QueryInterface(const QUuid& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IControl ||
      (data_.typeLib && iid == data_.typeLib->dispatch.iid)) {
    *out = static_cast<IControl*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT ControlBase::GetIDOfName(const QString& name, DISPID* id) {
  if (!id) return E_POINTER;
  const MemberInfo* m = data_.typeLib ? data_.typeLib->dispatch.Find(name) : nullptr;
  if (!m) return DISP_E_UNKNOWNNAME;
  *id = m->id;
  return S_OK;
}

// Only members of the type library are bound, so a stock DISPID the library does not declare is
// not found.
const ControlBase::Binding* ControlBase::bound(DISPID id) const {
  for (const Binding& b : bindings_)
    if (b.id == id) return &b;
  return nullptr;
}

bool ControlBase::hasStock(DISPID id) const {
  const Binding* b = bound(id);
  return b && b->stock;
}

// Methods need exactly their declared argument count, and never more than kMaxArgs, because the
// converted arguments fill a fixed array. A property put takes one argument converted to the
// property's type. A get takes none.
HRESULT ControlBase::Invoke(DISPID id, InvokeKind kind, std::span<Variant> args, Variant* result) {
  const Binding* b = bound(id);
  if (!b) return DISP_E_MEMBERNOTFOUND;
  const MemberInfo* m = b->member;
  // The converted arguments live on the stack: a call allocates nothing.
  std::array<Variant, kMaxArgs> storage;
  std::span<Variant> converted;
  if (m->kind == MemberKind::Method) {
    if (kind == InvokeKind::PropertyPut) return DISP_E_MEMBERNOTFOUND;
    if (args.size() != m->params.size() || args.size() > kMaxArgs) return DISP_E_BADPARAMCOUNT;
    converted = std::span<Variant>(storage.data(), args.size());
    for (size_t i = 0; i < args.size(); ++i) {
      HRESULT hr = CoerceArgument(args[i], m->params[i].type, &converted[i]);
      if (Failed(hr)) return hr;
    }
  } else if (kind == InvokeKind::PropertyPut) {
    if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
    converted = std::span<Variant>(storage.data(), 1);
    HRESULT hr = CoerceArgument(args[0], m->result, &converted[0]);
    if (Failed(hr)) return hr;
  } else {
    if (!args.empty()) return DISP_E_BADPARAMCOUNT;
  }
  // Cleared before dispatch so a member that returns nothing leaves an empty Variant.
  if (result) *result = Variant();
  // Checked before the stock test, but only for an About member the type library declares.
  if (id == DISPID_ABOUTBOX) {
    AboutBox();
    return S_OK;
  }
  if (b->stock) return invokeStock(*m, kind, converted, result);
  return InvokeMember(*m, kind, converted, result);
}

// A get returns Caption as text and any other stock id as a colour. A put of the current value
// returns S_OK without asking the site or notifying it.
HRESULT ControlBase::invokeStock(const MemberInfo& member, InvokeKind kind, std::span<Variant> args, Variant* result) {
  const DISPID id = member.id;
  if (kind != InvokeKind::PropertyPut) {
    if (result) {
      if (id == DISPID_CAPTION)
        *result = Variant(caption_);
      else
        *result = Variant(static_cast<int32_t>(id == DISPID_BACKCOLOR ? backColor_ : foreColor_));
    }
    return S_OK;
  }
  if (id == DISPID_CAPTION) {
    const QString text = args[0].AsText();
    if (text == caption_) return S_OK;
    if ((member.flags & kRequestEdit) && site_ && !site_->RequestEdit(id)) return CTL_E_INVALIDPROPERTYVALUE;
    caption_ = text;
  } else {
    const auto color = static_cast<OLE_COLOR>(args[0].AsI4());
    OLE_COLOR& slot = id == DISPID_BACKCOLOR ? backColor_ : foreColor_;
    if (color == slot) return S_OK;
    QColor translated;
    // Translation runs before RequestEdit, so the site is asked only about a colour that can be
    // used.
    if (Failed(TranslateColor(color, &translated))) return CTL_E_INVALIDPROPERTYVALUE;
    if ((member.flags & kRequestEdit) && site_ && !site_->RequestEdit(id)) return CTL_E_INVALIDPROPERTYVALUE;
    slot = color;
  }
  // OnChanged goes only to bindable members; a repaint follows every change.
  if ((member.flags & kBindable) && site_) site_->OnChanged(id);
  InvalidateControl();
  return S_OK;
}

// Without an override a control has no members of its own.
HRESULT ControlBase::InvokeMember(const MemberInfo&, InvokeKind, std::span<Variant>, Variant*) {
  return DISP_E_MEMBERNOTFOUND;
}

// Cookies start at 1 and rise for each Advise.
HRESULT ControlBase::Advise(IDispatch* sink, uint32_t* cookie) {
  if (!sink || !cookie) return E_POINTER;
  std::lock_guard<std::mutex> hold(sinksLock_);
  *cookie = nextCookie_++;
  sinks_.emplace_back(*cookie, ComPtr<IDispatch>(sink));
  return S_OK;
}

HRESULT ControlBase::Unadvise(uint32_t cookie) {
  // Declared before the lock, so this reference is dropped after sinksLock_ is released; an
  // unknown cookie returns E_INVALIDARG.
  ComPtr<IDispatch> released;  // let go outside the lock
  std::lock_guard<std::mutex> hold(sinksLock_);
  for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
    if (it->first == cookie) {
      released = std::move(it->second);
      sinks_.erase(it);
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

bool ControlBase::HasEventSinks() const {
  std::lock_guard<std::mutex> hold(sinksLock_);
  return !sinks_.empty();
}

// Sinks are copied under the lock and called outside it, so a handler may Advise or Unadvise
// without blocking on the mutex. Sink results are ignored.
void ControlBase::FireEvent(DISPID id, std::span<Variant> args) {
  std::vector<ComPtr<IDispatch>> targets;
  {
    std::lock_guard<std::mutex> hold(sinksLock_);
    for (auto& s : sinks_) targets.push_back(s.second);
  }
  // A sink may unadvise itself or others from its handler: each keeps its
  // own reference for the call.
  for (auto& t : targets) t->Invoke(id, InvokeKind::Method, args, nullptr);
}

void ControlBase::InvalidateControl() {
  if (site_) site_->InvalidateControl();
}

// Pages that fail to create are skipped; only when none is created does the verb fail.
HRESULT ControlBase::DoVerb(int verb) {
  if (verb == OLEIVERB_PRIMARY) return S_OK;  // nothing to edit in place
  if (verb != OLEIVERB_PROPERTIES) return E_NOTIMPL;
  ModuleServer* server = ModuleServer::Current();
  if (!server) return E_FAIL;
  QList<ComPtr<IPropertyPage>> pages;
  for (const QUuid& clsid : data_.propertyPages) {
    ComPtr<IPropertyPage> page;
    if (Succeeded(server->CreateLocal(clsid, IID_IPropertyPage, page.OutArg()))) pages << page;
  }
  if (pages.isEmpty()) return E_FAIL;
  ShowPropertyFrame(data_.userTypeName, pages, site_ ? site_->ContainerWindow() : nullptr);
  return S_OK;
}

// The bag is cleared, then "_Version" is written first, then each stock property the type library
// declares, in a fixed order.
HRESULT ControlBase::Save(PropertyBag* bag) {
  if (!bag) return E_POINTER;
  bag->clear();
  bag->append({"_Version", Variant(kPersistVersion)});
  if (hasStock(DISPID_BACKCOLOR)) bag->append({"BackColor", Variant(static_cast<int32_t>(backColor_))});
  if (hasStock(DISPID_FORECOLOR)) bag->append({"ForeColor", Variant(static_cast<int32_t>(foreColor_))});
  if (hasStock(DISPID_CAPTION)) bag->append({"Caption", Variant(caption_)});
  return S_OK;
}

// Unknown names are ignored and a repeated name takes its last value. A colour is read with its
// current value as the fallback.
HRESULT ControlBase::Load(const PropertyBag& bag) {
  for (const auto& [name, value] : bag) {
    if (name == "BackColor" && hasStock(DISPID_BACKCOLOR)) backColor_ = static_cast<OLE_COLOR>(value.AsI4(static_cast<int32_t>(backColor_)));
    if (name == "ForeColor" && hasStock(DISPID_FORECOLOR)) foreColor_ = static_cast<OLE_COLOR>(value.AsI4(static_cast<int32_t>(foreColor_)));
    if (name == "Caption" && hasStock(DISPID_CAPTION)) caption_ = value.AsText();
  }
  InvalidateControl();
  return S_OK;
}

// Restores the constructor's defaults and repaints.
HRESULT ControlBase::ResetState() {
  backColor_ = OleSystemColor(COLOR_BTNFACE);
  foreColor_ = OleSystemColor(COLOR_BTNTEXT);
  caption_.clear();
  InvalidateControl();
  return S_OK;
}

}  // namespace com
