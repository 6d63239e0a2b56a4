#pragma once
// The base of every control class: late-bound dispatch checked against the
// control's type-library description, connection to event sinks, the stock
// properties BackColor, ForeColor and Caption, property exchange, verbs and
// the link to the container's site.
#include <QColor>
#include <QList>
#include <mutex>
#include <vector>

#include "platform/com/OleColor.h"
#include "platform/com/TypeLib.h"
#include "platform/com/Unknown.h"

namespace com {

// Everything a control class declares about itself.
struct ControlClassData {
  const TypeLibInfo* typeLib = nullptr;  // dispatch and event interfaces
  QString userTypeName;
  uint32_t miscStatus = 0;
  QList<QUuid> propertyPages;
};

class ControlBase : public RefCounted<IControl> {
 public:
  HRESULT QueryInterface(const QUuid& iid, void** out) override;

  // Checks the member, the kind of call and the argument count, converts
  // each argument to its declared type (a byte-array parameter accepts only a
  // byte array: DISP_E_TYPEMISMATCH otherwise), serves the stock members and
  // hands the rest to InvokeMember.
  HRESULT Invoke(DISPID id, InvokeKind kind, std::span<Variant> args, Variant* result) override;
  HRESULT GetIDOfName(const QString& name, DISPID* id) override;

  HRESULT Advise(IDispatch* sink, uint32_t* cookie) override;
  HRESULT Unadvise(uint32_t cookie) override;
  void SetClientSite(IControlSite* site) override { site_ = site; }
  uint32_t MiscStatus() override { return data_.miscStatus; }
  void Draw(QPainter&, const QRect&) override {}
  HRESULT DoVerb(int verb) override;
  QList<QUuid> PropertyPages() override { return data_.propertyPages; }
  HRESULT Save(PropertyBag* bag) override;
  HRESULT Load(const PropertyBag& bag) override;
  HRESULT ResetState() override;

  // The stock properties' values.
  OLE_COLOR BackColor() const { return backColor_; }
  OLE_COLOR ForeColor() const { return foreColor_; }
  QString Caption() const { return caption_; }

 protected:
  explicit ControlBase(ControlClassData data);
  ~ControlBase() override;

  // A member of the control's own, with arguments converted to their
  // declared types (bytes and variants as passed).
  virtual HRESULT InvokeMember(const MemberInfo& member, InvokeKind kind, std::span<Variant> args, Variant* result);
  // Shows the About dialog (DISPID_ABOUTBOX).
  virtual void AboutBox() {}

  // Raises event `id` to every advised sink, on the calling thread.
  void FireEvent(DISPID id, std::span<Variant> args);
  bool HasEventSinks() const;
  // Asks the container to repaint the control.
  void InvalidateControl();
  IControlSite* Site() const { return site_; }
  const ControlClassData& ClassData() const { return data_; }

 private:
  HRESULT invokeStock(const MemberInfo& member, InvokeKind kind, std::span<Variant> args, Variant* result);
  bool hasStock(DISPID id) const;

  // The most parameters a member may declare.
  static constexpr size_t kMaxArgs = 8;
  struct Binding {
    DISPID id;
    const MemberInfo* member;
    bool stock;
  };
  const Binding* bound(DISPID id) const;

  ControlClassData data_;
  std::vector<Binding> bindings_;
  IControlSite* site_ = nullptr;
  mutable std::mutex sinksLock_;
  std::vector<std::pair<uint32_t, ComPtr<IDispatch>>> sinks_;
  uint32_t nextCookie_ = 1;
  OLE_COLOR backColor_;
  OLE_COLOR foreColor_;
  QString caption_;
};

// Converts `in` to `type` as a dispatch parameter.
HRESULT CoerceArgument(const Variant& in, ParamType type, Variant* out);

}  // namespace com
