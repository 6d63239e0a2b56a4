#pragma once
// A widget that holds one control on a window, as a form holds an ActiveX
// control: it creates the control by class identifier, is the control's site
// (repaints when asked, grants property edits), paints the control into its
// own rectangle and stays hidden for a control that is invisible at run time.
// Give the host the control's name as its objectName.
//
//   auto* bar = new com::ControlHost(window);
//   bar->setObjectName("barUnitType");
//   bar->Create(kSideBarClsid, kSideBarModule);
//   bar->SetProperty(com::DISPID_BACKCOLOR, int32_t(com::OleRgb(0, 128, 0)));
#include <QWidget>
#include <initializer_list>

#include "platform/com/Unknown.h"

namespace com {

class ControlHost : public QWidget, private IControlSite {
 public:
  explicit ControlHost(QWidget* parent = nullptr);
  ~ControlHost() override;

  // Creates the control (see CreateInstance for where its module comes from)
  // and makes this its site. A second call replaces the control.
  HRESULT Create(const QUuid& clsid, const QString& fallbackModule = {});
  // Takes over an existing control.
  void Attach(IControl* control);
  // Releases the control.
  void Destroy();

  IControl* Control() const { return control_.Get(); }

  HRESULT Invoke(DISPID id, InvokeKind kind, std::span<Variant> args, Variant* result = nullptr);
  HRESULT Call(DISPID id, std::initializer_list<Variant> args, Variant* result = nullptr);
  HRESULT SetProperty(DISPID id, const Variant& value);
  Variant Property(DISPID id, HRESULT* hr = nullptr);

  // Whether the host grants request-edit property changes (it does by default).
  void SetEditsAllowed(bool allowed) { editsAllowed_ = allowed; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void InvalidateControl() override { update(); }
  bool RequestEdit(DISPID) override { return editsAllowed_; }
  void OnChanged(DISPID) override {}
  QWidget* ContainerWindow() override { return window(); }

  ComPtr<IControl> control_;
  bool editsAllowed_ = true;
};

}  // namespace com
