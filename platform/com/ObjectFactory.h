#pragma once
// Creation of objects by class identifier, the way a container creates a
// control: the registry names the module file
// (HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32), the module is loaded and
// its DllGetClassObject hands out the class factory. When the class is not
// registered, or its registered file cannot be loaded, `fallbackModule` (a
// file name such as "libKSSideBar.so") is loaded from the directory of the
// executable, so that a fresh build runs before anything is registered.
//
// Loaded modules stay loaded until the process ends: objects and Qt data of
// a module may outlive the last reference the program knows about.
#include <QString>
#include <QUuid>

#include "platform/com/Unknown.h"

namespace com {

HRESULT CreateInstance(const QUuid& clsid, const QUuid& iid, void** out, const QString& fallbackModule = {});

template <class T>
ComPtr<T> CreateObject(const QUuid& clsid, const QUuid& iid, const QString& fallbackModule = {}, HRESULT* hr = nullptr) {
  ComPtr<T> object;
  HRESULT result = CreateInstance(clsid, iid, object.OutArg(), fallbackModule);
  if (hr) *hr = result;
  return object;
}

// The directory of the running executable.
QString ExecutableDirectory();

// Loads a module file once per process; null (and `error` set) on failure.
void* LoadModule(const QString& path, QString* error = nullptr);

// The module file registered for `clsid`; empty when not registered, when
// the registry file is not trusted or when the path is not absolute (both
// noted as registry problems).
QString RegisteredModule(const QUuid& clsid);

}  // namespace com
