// The KSSideBar module: type library, classes, registration, exports.
#include "controls/sidebar/KSSideBarModule.h"

#include <QApplication>
#include <QStyle>

#include "controls/sidebar/KSSideBarCtrl.h"
#include "controls/sidebar/KSSideBarIds.h"
#include "platform/com/ModuleServer.h"
#include "platform/com/PropertyFrame.h"
#include "platform/com/VersionInfo.h"

namespace kssb {
namespace {

using com::MemberKind;
using com::ParamType;

const com::TypeLibInfo& typeLib() {
  static const com::TypeLibInfo lib = [] {
    com::TypeLibInfo t;
    t.libid = kLibId;
    t.name = "KSSIDEBARLib";
    t.helpString = "KSSideBar ActiveX Control module";
    t.helpFile = "KSSideBar.hlp";
    const unsigned stock = com::kBindable | com::kRequestEdit;
    t.dispatch = {kDispatchIid, "_DKSSideBar", "Dispatch interface for KSSideBar Control", true,
                  {
                      {com::DISPID_BACKCOLOR, "BackColor", MemberKind::Property, ParamType::Color, {}, stock},
                      {com::DISPID_FORECOLOR, "ForeColor", MemberKind::Property, ParamType::Color, {}, stock},
                      {com::DISPID_CAPTION, "Caption", MemberKind::Property, ParamType::Text, {}, stock},
                      {com::DISPID_ABOUTBOX, "AboutBox", MemberKind::Method, ParamType::Void, {}, 0},
                  }};
    t.events = {kEventsIid, "_DKSSideBarEvents", "Event interface for KSSideBar Control", false, {}};
    t.coclass = {kClsid, "KSSideBar", "KSSideBar Control", true, true};
    return t;
  }();
  return lib;
}

constexpr uint32_t kMiscStatus = com::OLEMISC_RECOMPOSEONRESIZE | com::OLEMISC_CANTLINKINSIDE | com::OLEMISC_INSIDEOUT |
                                 com::OLEMISC_ACTIVATEWHENVISIBLE | com::OLEMISC_SETCLIENTSITEFIRST;
static_assert(kMiscStatus == 0x20191);

com::ModuleServer& server() {
  static com::ModuleServer s(
      &typeLib(),
      {
          {com::ClassEntry::Kind::Control, kClsid, kProgId, "KSSideBar Control", kMiscStatus, 1,
           [] { return static_cast<com::IUnknown*>(static_cast<com::IControl*>(new CKSSideBarCtrl)); }},
          {com::ClassEntry::Kind::PropertyPage, kPropPageClsid, "KSSIDEBAR.KSSideBarPropPage.1", "KSSideBar Property Page",
           0, 0,
           [] {
             return static_cast<com::IUnknown*>(new com::PropertyPageBase(
                 "General", "TODO: Place controls to manipulate properties of KSSideBar Control on this dialog."));
           }},
      });
  return s;
}

const com::VersionInfo kVersion = {
    {1, 0, 0, 0}, {1, 0, 0, 0}, "1, 0, 0, 0", "1, 0, 0, 0", "Kestane Ltd", "KSSideBar ActiveX Control Module",
    "KSSideBar", "KSSideBar.OCX", "KSSideBar", "", true, "shared library",
};

}  // namespace

const com::ControlClassData& SideBarClassData() {
  static const com::ControlClassData data{&typeLib(), "KSSideBar Control", kMiscStatus, {kPropPageClsid}};
  server();
  return data;
}

void ShowSideBarAbout() {
  const QIcon icon = qApp ? qApp->style()->standardIcon(QStyle::SP_DesktopIcon) : QIcon();
  com::RunModal(com::MakeAboutDialog("About KSSideBar Control", icon, "KSSideBar Control, Version 1.0",
                                     "Coloured caption bar for device windows"));
}

}  // namespace kssb

namespace {
com::ModuleServer& Server() { return kssb::server(); }
}  // namespace

VARNEL_COM_MODULE_EXPORTS(Server)
VARNEL_COM_VERSION_EXPORT(kssb::kVersion)
