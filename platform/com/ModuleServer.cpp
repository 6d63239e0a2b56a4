/*
 * Serves a module's classes to the loader: the constructor makes one Factory per class entry and
 * becomes the current server, GetClassObject hands out the matching factory, and a factory's
 * CreateInstance calls its entry's create function. Object and lock counts are process-wide
 * atomics shared by every server in the module, and CanUnloadNow needs both to be zero.
 * RegisterServer writes the type library keys before the class keys, and UnregisterServer removes
 * them in the same order.
 */
#include "platform/com/ModuleServer.h"

#include <dlfcn.h>

#include <QFileInfo>
#include <atomic>

namespace com {
namespace {

std::atomic<int> gObjects{0};
// Counts factory references and LockServer calls together; gObjects counts objects through
// ObjectCreated and ObjectDestroyed.
std::atomic<int> gLocks{0};
// Set by the latest constructor and cleared only by that same server's destructor.
ModuleServer* gCurrent = nullptr;

// An address inside this module, to find its file.
void anchor() {}

const QString kClasses = "HKEY_CLASSES_ROOT\\";
const QString kProxyStub = "{00020420-0000-0000-C000-000000000046}";  // the dispatch marshaller

QString clsidKey(const QUuid& clsid) { return kClasses + "CLSID\\" + GuidText(clsid); }

}  // namespace

class ModuleServer::Factory : public IClassFactory {
 public:
  // entry_ refers into classes_, which is filled before any factory is made and not changed
  // afterwards, so the reference stays valid while the server lives.
  explicit Factory(const ClassEntry& entry) : entry_(entry) {}
  // Factories live as long as the module; references only keep it loaded.
  uint32_t AddRef() override { return ++gLocks; }
  uint32_t Release() override { return --gLocks; }
  HRESULT QueryInterface(const QUuid& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT CreateInstance(IUnknown* outer, const QUuid& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // An entry without a create function is reported the same way as a creator that returns null.
    IUnknown* object = entry_.create ? entry_.create() : nullptr;
    if (!object) return E_OUTOFMEMORY;
    // The new object arrives with no reference. This AddRef keeps it alive through QueryInterface,
    // and the Release leaves the caller only the reference the query added, or none if the query
    // failed.
    object->AddRef();
    HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  HRESULT LockServer(bool lock) override {
    lock ? ++gLocks : --gLocks;
    return S_OK;
  }
  const ClassEntry& Entry() const { return entry_; }

 private:
  const ClassEntry& entry_;
};

ModuleServer::ModuleServer(const TypeLibInfo* typeLib, std::vector<ClassEntry> classes)
    : typeLib_(typeLib), classes_(std::move(classes)) {
  for (const ClassEntry& c : classes_) factories_.push_back(std::make_unique<Factory>(c));
  gCurrent = this;
}

ModuleServer::~ModuleServer() {
  if (gCurrent == this) gCurrent = nullptr;
}

ModuleServer* ModuleServer::Current() { return gCurrent; }
void ModuleServer::ObjectCreated() { ++gObjects; }
void ModuleServer::ObjectDestroyed() { --gObjects; }
int ModuleServer::LiveObjects() { return gObjects; }

QString ModuleServer::ModulePath() const {
  if (!modulePath_.isEmpty()) return modulePath_;
  // Without a test override, dladdr on a function in this file names the shared object that holds
  // this code rather than the executable. The result is empty when the lookup fails.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&anchor), &info) && info.dli_fname)
    return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
  return {};
}

HRESULT ModuleServer::GetClassObject(const QUuid& clsid, const QUuid& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The first entry with that CLSID is used; an unsupported iid then gives E_NOINTERFACE, not
  // CLASS_E_CLASSNOTAVAILABLE.
  for (auto& f : factories_)
    if (f->Entry().clsid == clsid) return f->QueryInterface(iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ModuleServer::CreateLocal(const QUuid& clsid, const QUuid& iid, void** out) {
  ComPtr<IClassFactory> factory;
  HRESULT hr = GetClassObject(clsid, IID_IClassFactory, factory.OutArg());
  if (Failed(hr)) return hr;
  return factory->CreateInstance(nullptr, iid, out);
}

HRESULT ModuleServer::CanUnloadNow() const { return gObjects == 0 && gLocks == 0 ? S_OK : S_FALSE; }

bool ModuleServer::registerTypeLib(Registry& reg) const {
  if (!typeLib_) return false;
  const QString path = ModulePath();
  const QString lib = GuidText(typeLib_->libid);
  // The locale subkey is written in hex, so lcid 0x409 gives "409\win32", while FLAGS is written
  // in decimal. Each && stops at the first write that fails.
  const QString version = kClasses + "TypeLib\\" + lib + "\\" + typeLib_->VersionText();
  bool ok = reg.SetString(version, "", typeLib_->helpString) &&
            reg.SetString(version + "\\" + QString::number(typeLib_->lcid, 16) + "\\win32", "", path) &&
            reg.SetString(version + "\\FLAGS", "", QString::number(typeLib_->flags)) &&
            reg.SetString(version + "\\HELPDIR", "", QFileInfo(path).absolutePath());
  for (const InterfaceInfo* itf : {&typeLib_->dispatch, &typeLib_->events}) {
    const QString key = kClasses + "Interface\\" + GuidText(itf->iid);
    ok = ok && reg.SetString(key, "", itf->name) && reg.SetString(key + "\\ProxyStubClsid32", "", kProxyStub) &&
         reg.SetString(key + "\\TypeLib", "", lib) && reg.SetString(key + "\\TypeLib", "Version", typeLib_->VersionText());
  }
  return ok;
}

bool ModuleServer::unregisterTypeLib(Registry& reg) const {
  if (!typeLib_) return false;
  const QString libKey = kClasses + "TypeLib\\" + GuidText(typeLib_->libid);
  const QString version = libKey + "\\" + typeLib_->VersionText();
  // With no version key, UnregisterServer returns SELFREG_E_TYPELIB and leaves the class keys
  // alone.
  if (!reg.KeyExists(version)) return false;  // not registered
  bool ok = reg.DeleteTree(version);
  // The library key is removed only when no other version is left under it.
  if (ok && reg.SubKeys(libKey).isEmpty()) ok = reg.DeleteTree(libKey);
  for (const InterfaceInfo* itf : {&typeLib_->dispatch, &typeLib_->events})
    ok = ok && reg.DeleteTree(kClasses + "Interface\\" + GuidText(itf->iid));
  return ok;
}

bool ModuleServer::registerClass(Registry& reg, const ClassEntry& c) const {
  const QString path = ModulePath();
  const QString key = clsidKey(c.clsid);
  if (c.kind == ClassEntry::Kind::PropertyPage) {
    return reg.SetString(key, "", c.typeName) && reg.SetString(key + "\\InprocServer32", "", path);
  }
  const QString id = GuidText(c.clsid);
  // A control's toolbox bitmap value reads "<module path>, <index>", such as "/opt/m/libA.so, 1".
  // MiscStatus is "0" with the bits under subkey 1, and the ProgID gets its own root key that
  // points back to the CLSID.
  return reg.SetString(key, "", c.typeName) && reg.SetString(key + "\\InprocServer32", "", path) &&
         reg.SetString(key + "\\InprocServer32", "ThreadingModel", "Apartment") &&
         reg.SetString(key + "\\ProgID", "", c.progId) && reg.CreateKey(key + "\\Control") &&
         reg.CreateKey(key + "\\Insertable") &&
         reg.SetString(key + "\\ToolboxBitmap32", "", QString("%1, %2").arg(path).arg(c.toolboxBitmap)) &&
         reg.SetString(key + "\\MiscStatus", "", "0") &&
         reg.SetString(key + "\\MiscStatus\\1", "", QString::number(c.miscStatus)) &&
         (!typeLib_ || reg.SetString(key + "\\TypeLib", "", GuidText(typeLib_->libid))) &&
         reg.SetString(key + "\\Version", "", typeLib_ ? typeLib_->VersionText() : QString("1.0")) &&
         reg.SetString(kClasses + c.progId, "", c.typeName) && reg.SetString(kClasses + c.progId + "\\CLSID", "", id) &&
         reg.CreateKey(kClasses + c.progId + "\\Insertable");
}

bool ModuleServer::unregisterClass(Registry& reg, const ClassEntry& c) const {
  bool ok = reg.DeleteTree(clsidKey(c.clsid));
  // DeleteTree runs before && ok, so the ProgID key is removed even if the CLSID key was not.
  if (c.kind == ClassEntry::Kind::Control && !c.progId.isEmpty()) ok = reg.DeleteTree(kClasses + c.progId) && ok;
  return ok;
}

HRESULT ModuleServer::RegisterServer() {
  Registry reg;
  if (!registerTypeLib(reg)) return SELFREG_E_TYPELIB;
  // Registration stops at the first class that fails; classes already written stay registered.
  for (const ClassEntry& c : classes_)
    if (!registerClass(reg, c)) return SELFREG_E_CLASS;
  return S_OK;
}

HRESULT ModuleServer::UnregisterServer() {
  Registry reg;
  if (!unregisterTypeLib(reg)) return SELFREG_E_TYPELIB;
  bool ok = true;
  for (const ClassEntry& c : classes_) ok = unregisterClass(reg, c) && ok;
  return ok ? S_OK : SELFREG_E_CLASS;
}

}  // namespace com
