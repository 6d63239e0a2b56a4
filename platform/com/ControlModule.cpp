/*
 * Builds everything a single-control module needs from one name and a set of identifiers:
 * controlTypeLib fills the type library description, controlClasses builds the two class entries,
 * and the ControlModule constructor hands both to a ModuleServer. The server and the class data
 * both keep pointers to the module's own typeLib_, so a module must stay where it was built.
 */
#include "platform/com/ControlModule.h"

#include <utility>

#include "platform/com/PropertyFrame.h"

namespace com {
namespace {

TypeLibInfo controlTypeLib(const QString& name, const ControlModuleIds& ids, std::vector<MemberInfo> dispatchMembers,
                           std::vector<MemberInfo> eventMembers) {
  TypeLibInfo t;
  t.libid = ids.libId;
  // For the name "Foo" this gives the library "FOOLib", the interfaces "_DFoo" and "_DFooEvents"
  // and the coclass "Foo".
  t.name = name.toUpper() + "Lib";
  t.helpString = name + " ActiveX Control module";
  t.helpFile = name + ".hlp";
  t.dispatch = {ids.dispatchIid, "_D" + name, "Dispatch interface for " + name + " Control", true,
                std::move(dispatchMembers)};
  t.events = {ids.eventsIid, "_D" + name + "Events", "Event interface for " + name + " Control", false,
              std::move(eventMembers)};
  t.coclass = {ids.clsid, name, name + " Control", true, true};
  return t;
}

std::vector<ClassEntry> controlClasses(const QString& name, const ControlModuleIds& ids, uint32_t miscStatus,
                                       std::function<IControl*()> create) {
  const QString note = "TODO: Place controls to manipulate properties of " + name + " Control on this dialog.";
  // The control entry wraps `create` and turns its IControl* into an IUnknown*. Each page request
  // makes a new page with the caption "General" that shows the note; for "Foo" its ProgID is
  // "FOO.FooPropPage.1".
  return {
      {ClassEntry::Kind::Control, ids.clsid, ids.progId, name + " Control", miscStatus, 1,
       [create = std::move(create)] { return static_cast<IUnknown*>(create()); }},
      {ClassEntry::Kind::PropertyPage, ids.propPageClsid, name.toUpper() + "." + name + "PropPage.1",
       name + " Property Page", 0, 0, [note] { return static_cast<IUnknown*>(new PropertyPageBase("General", note)); }},
  };
}

}  // namespace

// typeLib_ is declared first, so it is complete before classData_ and server_ take its address.
ControlModule::ControlModule(const QString& name, const ControlModuleIds& ids, uint32_t miscStatus,
                             std::vector<MemberInfo> dispatchMembers, std::vector<MemberInfo> eventMembers,
                             std::function<IControl*()> create)
    : typeLib_(controlTypeLib(name, ids, std::move(dispatchMembers), std::move(eventMembers))),
      classData_{&typeLib_, name + " Control", miscStatus, {ids.propPageClsid}},
      server_(&typeLib_, controlClasses(name, ids, miscStatus, std::move(create))) {}

}  // namespace com
