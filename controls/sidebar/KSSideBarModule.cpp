// The KSSideBar module: type library, classes, registration, exports.
#include "controls/sidebar/KSSideBarModule.h"

#include <QApplication>
#include <QStyle>

#include "controls/sidebar/KSSideBarCtrl.h"
#include "controls/sidebar/KSSideBarIds.h"
#include "platform/com/ControlModule.h"
#include "platform/com/PropertyFrame.h"
#include "platform/com/VersionInfo.h"

namespace kssb {
namespace {

using com::MemberKind;
using com::ParamType;

// The status flags handed to the module with the class; the static_assert fails the build if the
// named flags stop combining to this value.
constexpr uint32_t kMiscStatus = com::OLEMISC_RECOMPOSEONRESIZE | com::OLEMISC_CANTLINKINSIDE | com::OLEMISC_INSIDEOUT |
                                 com::OLEMISC_ACTIVATEWHENVISIBLE | com::OLEMISC_SETCLIENTSITEFIRST;
static_assert(kMiscStatus == 0x20191);

// Built on the first call and then shared, so the class data, the exported server and every
// control created through it use one registration.
com::ControlModule& module() {
  // Each of the three stock properties carries these two flags; AboutBox, a method, carries none.
  const unsigned stock = com::kBindable | com::kRequestEdit;
  // The factory's result is a new CKSSideBarCtrl, handed back as an IControl, on each call.
  static com::ControlModule m(
      "KSSideBar", {kLibId, kDispatchIid, kEventsIid, kClsid, kPropPageClsid, kProgId}, kMiscStatus,
      {
          {com::DISPID_BACKCOLOR, "BackColor", MemberKind::Property, ParamType::Color, {}, stock},
          {com::DISPID_FORECOLOR, "ForeColor", MemberKind::Property, ParamType::Color, {}, stock},
          {com::DISPID_CAPTION, "Caption", MemberKind::Property, ParamType::Text, {}, stock},
          {com::DISPID_ABOUTBOX, "AboutBox", MemberKind::Method, ParamType::Void, {}, 0},
      },
      {}, [] { return static_cast<com::IControl*>(new CKSSideBarCtrl); });
  return m;
}

const com::VersionInfo kVersion = {
    {1, 0, 0, 0}, {1, 0, 0, 0}, "1, 0, 0, 0", "1, 0, 0, 0", "Kestane Ltd", "KSSideBar ActiveX Control Module",
    "KSSideBar", "KSSideBar.OCX", "KSSideBar", "", true, "shared library",
};

}  // namespace

const com::ControlClassData& SideBarClassData() { return module().ClassData(); }

void ShowSideBarAbout() {
  // Without a QApplication there is no style to ask, so the about dialog goes without an icon.
  const QIcon icon = qApp ? qApp->style()->standardIcon(QStyle::SP_DesktopIcon) : QIcon();
  com::RunModal(com::MakeAboutDialog("About KSSideBar Control", icon, "KSSideBar Control, Version 1.0",
                                     "Coloured caption bar for device windows"));
}

}  // namespace kssb

namespace {
// The exports below reach the module's server through this, which builds the module on first use.
com::ModuleServer& Server() { return kssb::module().Server(); }
}  // namespace

VARNEL_COM_MODULE_EXPORTS(Server)
VARNEL_COM_VERSION_EXPORT(kssb::kVersion)
