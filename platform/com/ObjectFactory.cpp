/*
 * Finds and loads the module that serves a class, then asks the module's exported
 * DllGetClassObject for a factory and the factory for the object. LoadModule keeps one handle per
 * absolute path in a locked map and never unloads it. RegisteredModule decides whether the
 * registry's path may be used. CreateInstance tries that path first and then the fallback file
 * beside the executable.
 */
#include "platform/com/ObjectFactory.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <mutex>

#include "platform/com/ModuleServer.h"
#include "platform/com/Registry.h"

namespace com {
namespace {

std::mutex gModulesLock;

QHash<QString, void*>& modules() {
  static QHash<QString, void*> loaded;
  return loaded;
}

HRESULT createFrom(const QString& path, const QUuid& clsid, const QUuid& iid, void** out) {
  void* handle = LoadModule(path);
  // CO_E_DLLNOTFOUND here is the only failure that lets CreateInstance go on to the fallback
  // module.
  if (!handle) return CO_E_DLLNOTFOUND;
  auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
  if (!getClassObject) return CO_E_ERRORINDLL;
  ComPtr<IClassFactory> factory;
  HRESULT hr = getClassObject(&clsid, &IID_IClassFactory, factory.OutArg());
  if (Failed(hr)) return hr;
  return factory->CreateInstance(nullptr, iid, out);
}

}  // namespace

QString ExecutableDirectory() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  // Without a Qt application object, the directory comes from the /proc/self/exe link.
  return QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath();
}

void* LoadModule(const QString& path, QString* error) {
  // Normalising the path first makes "./a.so" and its absolute form share one handle.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  std::lock_guard<std::mutex> hold(gModulesLock);
  if (void* h = modules().value(absolute)) return h;
  // RTLD_NOW fails on unresolved symbols at load time instead of at the first call. RTLD_LOCAL
  // keeps this module's symbols from resolving those of modules loaded later.
  void* h = dlopen(QFile::encodeName(absolute).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    if (error) *error = QString::fromLocal8Bit(dlerror());
    return nullptr;
  }
  modules().insert(absolute, h);
  return h;
}

QString RegisteredModule(const QUuid& clsid) {
  const Registry registry;
  // A registration that another user could have written must not choose
  // the code that runs in this process.
  if (const QString why = registry.WhyUntrusted(); !why.isEmpty()) {
    Registry::NoteProblem(why);
    return QString();
  }
  const QString path =
      registry.GetString("HKEY_CLASSES_ROOT\\CLSID\\" + GuidText(clsid) + "\\InprocServer32", "").value_or(QString());
  // A relative path would be found from whatever the current folder is.
  if (!path.isEmpty() && !QFileInfo(path).isAbsolute()) {
    Registry::NoteProblem(QStringLiteral("The module path %1 in %2 is not absolute and is not loaded.")
                              .arg(path, QDir::toNativeSeparators(registry.FilePath())));
    return QString();
  }
  // An unregistered class, with no key or an empty value, gives the empty path without the module
  // check.
  if (path.isEmpty()) return path;
  // Nor may a module file that another user could have replaced.
  if (const QString why = registry.WhyModuleUntrusted(path); !why.isEmpty()) {
    Registry::NoteProblem(why);
    return QString();
  }
  return path;
}

HRESULT CreateInstance(const QUuid& clsid, const QUuid& iid, void** out, const QString& fallbackModule) {
  if (!out) return E_POINTER;
  *out = nullptr;
  HRESULT hr = REGDB_E_CLASSNOTREG;
  const QString registered = RegisteredModule(clsid);
  if (!registered.isEmpty()) {
    hr = createFrom(registered, clsid, iid, out);
    // Any other result, such as a missing DllGetClassObject or an unknown CLSID, is final.
    if (hr != CO_E_DLLNOTFOUND) return hr;
  }
  if (fallbackModule.isEmpty()) return hr;
  return createFrom(QDir(ExecutableDirectory()).filePath(fallbackModule), clsid, iid, out);
}

}  // namespace com
