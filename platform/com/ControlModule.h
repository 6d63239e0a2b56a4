#pragma once
// A module that serves one control and the control's one property page, laid
// out from the control's name `Name` as the control wizard lays it out:
//   type library   "NAMELib", "Name ActiveX Control module", "Name.hlp"
//   interfaces     "_DName" (dispatch) and "_DNameEvents" (events),
//                  "Dispatch/Event interface for Name Control"
//   coclass        "Name", "Name Control"
//   classes        the control, user type name "Name Control", under its
//                  ProgID; a "General" property page "NAME.NamePropPage.1"
//                  ("Name Property Page") that holds only the wizard's note.
#include <QString>
#include <QUuid>
#include <functional>
#include <vector>

#include "platform/com/ControlBase.h"
#include "platform/com/ModuleServer.h"
#include "platform/com/TypeLib.h"

namespace com {

struct ControlModuleIds {
  QUuid libId;
  QUuid dispatchIid;
  QUuid eventsIid;
  QUuid clsid;
  QUuid propPageClsid;
  QString progId;
};

// A module keeps one as a function-local static and reaches its class data
// through it, so the module's server is current once a control exists.
class ControlModule {
 public:
  // `create` makes a new control with no reference yet.
  ControlModule(const QString& name, const ControlModuleIds& ids, uint32_t miscStatus,
                std::vector<MemberInfo> dispatchMembers, std::vector<MemberInfo> eventMembers,
                std::function<IControl*()> create);
  ControlModule(const ControlModule&) = delete;
  ControlModule& operator=(const ControlModule&) = delete;

  const TypeLibInfo& TypeLib() const { return typeLib_; }
  ModuleServer& Server() { return server_; }
  const ControlClassData& ClassData() const { return classData_; }

 private:
  TypeLibInfo typeLib_;
  ControlClassData classData_;
  ModuleServer server_;
};

}  // namespace com
