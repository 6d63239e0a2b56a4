#pragma once
// The module side of a control module: its class factories, self-registration
// and the four exported entry points.
//
// A module defines one ModuleServer (a function-local static) and expands
// VARNEL_COM_MODULE_EXPORTS with the function that returns it:
//
//   com::ModuleServer& Server() { static com::ModuleServer s(&kTypeLib, {...}); return s; }
//   VARNEL_COM_MODULE_EXPORTS(Server)
//
// which defines, with C linkage and default visibility:
//   HRESULT DllRegisterServer();     S_OK, SELFREG_E_TYPELIB or SELFREG_E_CLASS
//   HRESULT DllUnregisterServer();   the same
//   HRESULT DllGetClassObject(const QUuid* clsid, const QUuid* iid, void** out);
//   HRESULT DllCanUnloadNow();       S_OK when no object lives and no factory is locked
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/com/Registry.h"
#include "platform/com/TypeLib.h"
#include "platform/com/Unknown.h"

namespace com {

struct ClassEntry {
  enum class Kind { Control, PropertyPage };
  Kind kind = Kind::Control;
  QUuid clsid;
  QString progId;
  QString typeName;         // user type name of a control, type name of a page
  uint32_t miscStatus = 0;  // controls only
  int toolboxBitmap = 1;    // controls only
  // A new object with no reference yet.
  std::function<IUnknown*()> create;
};

class ModuleServer {
 public:
  // `typeLib` null: the module carries no type library, so registration fails
  // with SELFREG_E_TYPELIB before any class is registered.
  ModuleServer(const TypeLibInfo* typeLib, std::vector<ClassEntry> classes);
  ~ModuleServer();
  ModuleServer(const ModuleServer&) = delete;
  ModuleServer& operator=(const ModuleServer&) = delete;

  HRESULT RegisterServer();
  HRESULT UnregisterServer();
  HRESULT GetClassObject(const QUuid& clsid, const QUuid& iid, void** out);
  HRESULT CanUnloadNow() const;
  // An object of one of this module's classes, without the registry.
  HRESULT CreateLocal(const QUuid& clsid, const QUuid& iid, void** out);

  // The file the module was loaded from, absolute.
  QString ModulePath() const;
  void SetModulePathForTesting(const QString& path) { modulePath_ = path; }

  // The server of the module this code is linked into (each module carries
  // its own copy of this layer); null before one is made.
  static ModuleServer* Current();
  // Live objects of the module, counted by the object classes.
  static void ObjectCreated();
  static void ObjectDestroyed();
  static int LiveObjects();

 private:
  class Factory;
  bool registerTypeLib(Registry& reg) const;
  bool unregisterTypeLib(Registry& reg) const;
  bool registerClass(Registry& reg, const ClassEntry& c) const;
  bool unregisterClass(Registry& reg, const ClassEntry& c) const;

  const TypeLibInfo* typeLib_;
  std::vector<ClassEntry> classes_;
  std::vector<std::unique_ptr<Factory>> factories_;
  QString modulePath_;
};

}  // namespace com

#define VARNEL_COM_EXPORT extern "C" __attribute__((visibility("default")))

#define VARNEL_COM_MODULE_EXPORTS(serverFunction)                                                     \
  VARNEL_COM_EXPORT com::HRESULT DllRegisterServer() { return serverFunction().RegisterServer(); }     \
  VARNEL_COM_EXPORT com::HRESULT DllUnregisterServer() { return serverFunction().UnregisterServer(); } \
  VARNEL_COM_EXPORT com::HRESULT DllGetClassObject(const QUuid* clsid, const QUuid* iid, void** out) { \
    if (!clsid || !iid) return com::E_POINTER;                                                         \
    return serverFunction().GetClassObject(*clsid, *iid, out);                                         \
  }                                                                                                    \
  VARNEL_COM_EXPORT com::HRESULT DllCanUnloadNow() { return serverFunction().CanUnloadNow(); }

// The signatures the loader looks up.
namespace com {
using DllGetClassObjectFn = HRESULT (*)(const QUuid*, const QUuid*, void**);
using DllSelfRegisterFn = HRESULT (*)();
}  // namespace com
