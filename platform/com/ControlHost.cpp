/*
 * Implements the host widget. Create builds the control through CreateObject and hands it to
 * Attach, which drops any previous control, becomes the new one's site and hides for controls
 * invisible at run time. Invoke, Call, SetProperty and Property all go to the control's Invoke.
 * paintEvent lets the control draw into the widget's rectangle.
 */
#include "platform/com/ControlHost.h"

#include <QPainter>
#include <vector>

#include "platform/com/ObjectFactory.h"

namespace com {

// Qt does not clear the background first, so the control paints the whole rectangle.
ControlHost::ControlHost(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

ControlHost::~ControlHost() { Destroy(); }

HRESULT ControlHost::Create(const QUuid& clsid, const QString& fallbackModule) {
  HRESULT hr = S_OK;
  ComPtr<IControl> control = CreateObject<IControl>(clsid, IID_IControl, fallbackModule, &hr);
  // A failed creation leaves the current control in place.
  if (Failed(hr)) return hr;
  Attach(control.Get());
  return S_OK;
}

void ControlHost::Attach(IControl* control) {
  Destroy();
  control_ = ComPtr<IControl>(control);
  if (!control_) return;
  control_->SetClientSite(this);
  if (control_->MiscStatus() & OLEMISC_INVISIBLEATRUNTIME) hide();
  update();
}

void ControlHost::Destroy() {
  // The site is cleared before release so the control never calls back into the host afterwards.
  if (control_) control_->SetClientSite(nullptr);
  control_.Reset();
}

HRESULT ControlHost::Invoke(DISPID id, InvokeKind kind, std::span<Variant> args, Variant* result) {
  // Without a control every call returns E_POINTER.
  if (!control_) return E_POINTER;
  return control_->Invoke(id, kind, args, result);
}

HRESULT ControlHost::Call(DISPID id, std::initializer_list<Variant> args, Variant* result) {
  // Copied because Invoke takes a mutable span and an initializer_list is read-only.
  std::vector<Variant> list(args);
  return Invoke(id, InvokeKind::Method, list, result);
}

HRESULT ControlHost::SetProperty(DISPID id, const Variant& value) {
  Variant arg = value;
  return Invoke(id, InvokeKind::PropertyPut, std::span<Variant>(&arg, 1), nullptr);
}

Variant ControlHost::Property(DISPID id, HRESULT* hr) {
  Variant result;
  HRESULT r = Invoke(id, InvokeKind::PropertyGet, {}, &result);
  // The Variant is returned whatever the outcome; only `hr` tells failure apart.
  if (hr) *hr = r;
  return result;
}

void ControlHost::paintEvent(QPaintEvent*) {
  if (!control_) return;
  QPainter painter(this);
  control_->Draw(painter, rect());
}

}  // namespace com
