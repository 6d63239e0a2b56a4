#pragma once
// What a container needs to create the side-bar control: host it in a
// com::ControlHost created with kClsid and kModuleFile, then set
// com::DISPID_BACKCOLOR and com::DISPID_FORECOLOR (OLE colours as 32-bit
// integers, e.g. com::OleRgb(r, g, b)) and com::DISPID_CAPTION (text).
#include <QUuid>

namespace kssb {

inline const QUuid kClsid{"{D5F6E24C-A021-4738-B532-CDC36D1F08EC}"};
inline const QUuid kPropPageClsid{"{E0F340BC-E397-415F-831D-8B3763E7D4B8}"};
inline const QUuid kLibId{"{16C453DD-A92F-4F3A-B12B-8D1E58A80949}"};
inline const QUuid kDispatchIid{"{9124DEA6-D23A-4212-9AA3-8951A1DA3A91}"};
inline const QUuid kEventsIid{"{D8E9CEBE-E6F6-41B3-BBF2-B29C26489EA8}"};
inline constexpr char kModuleFile[] = "libKSSideBar.so";
inline constexpr char kProgId[] = "KSSIDEBAR.KSSideBarCtrl.1";

}  // namespace kssb
