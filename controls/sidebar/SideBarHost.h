#pragma once
// For windows that carry a side bar: creates the side-bar control by class
// identifier in a host widget and sets its look through the stock properties.
//
//   com::ControlHost* bar = kssb::CreateSideBar(window);   // objectName "barUnitType"
//   bar->setGeometry(Twips::Rect(0, 0, 375, 6720));
//   kssb::SetSideBarLook(*bar, back, fore, caption);
#include <QColor>
#include <QString>

#include "controls/sidebar/KSSideBarIds.h"
#include "platform/com/ControlHost.h"
#include "platform/com/OleColor.h"

namespace kssb {

// A host named `name` holding a new side bar; when the control cannot be
// created the host stays empty (it paints nothing) and `hr` says why.
inline com::ControlHost* CreateSideBar(QWidget* parent, const QString& name = "barUnitType", com::HRESULT* hr = nullptr) {
  auto* host = new com::ControlHost(parent);
  host->setObjectName(name);
  const com::HRESULT result = host->Create(kClsid, kModuleFile);
  if (hr) *hr = result;
  return host;
}

// Bar colour, caption colour and caption, in that order.
inline void SetSideBarLook(com::ControlHost& bar, const QColor& back, const QColor& fore, const QString& caption) {
  bar.SetProperty(com::DISPID_BACKCOLOR, static_cast<int32_t>(com::ToOleColor(back)));
  bar.SetProperty(com::DISPID_FORECOLOR, static_cast<int32_t>(com::ToOleColor(fore)));
  bar.SetProperty(com::DISPID_CAPTION, caption);
}

}  // namespace kssb
