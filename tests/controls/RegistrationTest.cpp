// Self-registration of both control modules into a temporary registry file,
// creation through the registered path, and the modules' version blocks.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QDir>

#include "controls/serialport/KSSerialCommsIds.h"
#include "controls/sidebar/KSSideBarIds.h"
#include "platform/com/ModuleServer.h"
#include "platform/com/ObjectFactory.h"
#include "platform/com/Registry.h"
#include "platform/com/VersionInfo.h"
#include "support/TestEnvironment.h"

namespace {

// One row per control module: the file to load, the identifiers and texts its self-registration
// must write, and the strings its version block must carry.
struct ModuleCase {
  const char* file;
  QUuid clsid, pageClsid, libid;
  const char* progId;
  const char* userType;
  const char* pageType;
  const char* miscStatus;  // decimal
  const char* libHelp;
  const char* fileDescription;
  const char* version;
};

// Lets gtest name a parameter by its module file when it prints one, instead of dumping the
// struct's bytes.
void PrintTo(const ModuleCase& m, std::ostream* os) { *os << m.file; }

// Each row runs through all three tests below, through the instantiation at the end of the file.
const ModuleCase kModules[] = {
    {kssc::kModuleFile, kssc::kClsid, kssc::kPropPageClsid, kssc::kLibId, kssc::kProgId, "KSSerialComms Control",
     "KSSerialComms Property Page", "132241", "KSSerialComms ActiveX Control module", "KSSerialComms Comms Control",
     "1, 5, 0, 1"},
    {kssb::kModuleFile, kssb::kClsid, kssb::kPropPageClsid, kssb::kLibId, kssb::kProgId, "KSSideBar Control",
     "KSSideBar Property Page", "131473", "KSSideBar ActiveX Control module", "KSSideBar ActiveX Control Module",
     "1, 0, 0, 0"},
};

class RegistrationTest : public IsolatedTest, public ::testing::WithParamInterface<ModuleCase> {
 protected:
  // The base SetUp runs before the registry is built, so the registry opens in the test's own
  // folder; test 120 checks this. The module is loaded from the executable's directory, and the
  // assertion ends the test before any symbol lookup on a null handle.
  void SetUp() override {
    IsolatedTest::SetUp();
    reg = com::Registry();  // the test's own configuration folder
    path = QDir(com::ExecutableDirectory()).filePath(GetParam().file);
    handle = com::LoadModule(path);
    ASSERT_NE(handle, nullptr);
  }
  // Looks a symbol up in the loaded module and casts it to the caller's function type. A missing
  // export comes back null, and every test asserts against that before calling it.
  template <class Fn>
  Fn Entry(const char* name) {
    return reinterpret_cast<Fn>(dlsym(handle, name));
  }
  // Key path of a class under HKEY_CLASSES_ROOT\CLSID, in the GUID text form that com::GuidText
  // produces.
  static QString Clsid(const QUuid& id) { return "HKEY_CLASSES_ROOT\\CLSID\\" + com::GuidText(id); }

  QString path;
  void* handle = nullptr;
  com::Registry reg;
};

// Registration is called twice and must succeed both times with one set of values. Unregistration
// then removes the control's class key, the property page's class key, the ProgID key and the type
// library key. A third call finds no type library and fails with SELFREG_E_TYPELIB.
TEST_P(RegistrationTest, WritesAndRemovesTheSpecifiedEntries) {
  const ModuleCase& m = GetParam();
  auto registerServer = Entry<com::DllSelfRegisterFn>("DllRegisterServer");
  auto unregisterServer = Entry<com::DllSelfRegisterFn>("DllUnregisterServer");
  ASSERT_TRUE(registerServer && unregisterServer);
  // Checked before anything is written, so the registration below lands in the test's own file.
  EXPECT_TRUE(reg.FilePath().startsWith(ConfigDir()));

  ASSERT_EQ(registerServer(), com::S_OK);
  ASSERT_EQ(registerServer(), com::S_OK);  // again: the same entries
  const QString cls = Clsid(m.clsid);
  EXPECT_EQ(reg.GetString(cls, ""), m.userType);
  // The server path must equal the absolute form of the path the module was loaded from.
  EXPECT_EQ(reg.GetString(cls + "\\InprocServer32", ""), QFileInfo(path).absoluteFilePath());
  EXPECT_EQ(reg.GetString(cls + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(reg.GetString(cls + "\\ProgID", ""), m.progId);
  EXPECT_TRUE(reg.KeyExists(cls + "\\Control"));
  EXPECT_TRUE(reg.KeyExists(cls + "\\Insertable"));
  EXPECT_EQ(reg.GetString(cls + "\\MiscStatus\\1", ""), m.miscStatus);
  EXPECT_EQ(reg.GetString(cls + "\\TypeLib", ""), com::GuidText(m.libid));
  EXPECT_EQ(reg.GetString(cls + "\\Version", ""), "1.0");
  EXPECT_TRUE(reg.GetString(cls + "\\ToolboxBitmap32", "").value_or("").endsWith(", 1"));
  EXPECT_EQ(reg.GetString(QString("HKEY_CLASSES_ROOT\\") + m.progId + "\\CLSID", ""), com::GuidText(m.clsid));
  EXPECT_EQ(reg.GetString(Clsid(m.pageClsid), ""), m.pageType);
  EXPECT_TRUE(reg.GetString(Clsid(m.pageClsid) + "\\InprocServer32", "").has_value());
  // The property page gets a server key but no ThreadingModel value, unlike the control at 132.
  EXPECT_FALSE(reg.GetString(Clsid(m.pageClsid) + "\\InprocServer32", "ThreadingModel").has_value());
  const QString lib = "HKEY_CLASSES_ROOT\\TypeLib\\" + com::GuidText(m.libid) + "\\1.0";
  EXPECT_EQ(reg.GetString(lib, ""), m.libHelp);
  EXPECT_EQ(reg.GetString(lib + "\\FLAGS", ""), "2");

  // Created through the registered path now.
  EXPECT_EQ(com::RegisteredModule(m.clsid), QFileInfo(path).absoluteFilePath());
  // Creation by class identifier alone works only through the registered path checked on the line
  // above.
  EXPECT_TRUE(com::CreateObject<com::IControl>(m.clsid, com::IID_IControl));

  ASSERT_EQ(unregisterServer(), com::S_OK);
  EXPECT_FALSE(reg.KeyExists(cls));
  EXPECT_FALSE(reg.KeyExists(Clsid(m.pageClsid)));
  EXPECT_FALSE(reg.KeyExists(QString("HKEY_CLASSES_ROOT\\") + m.progId));
  EXPECT_FALSE(reg.KeyExists("HKEY_CLASSES_ROOT\\TypeLib\\" + com::GuidText(m.libid)));
  EXPECT_EQ(unregisterServer(), com::SELFREG_E_TYPELIB);  // nothing left to unregister
  // Unregistered, the module beside the executable serves.
  EXPECT_FALSE(com::CreateObject<com::IControl>(m.clsid, com::IID_IControl));
  EXPECT_TRUE(com::CreateObject<com::IControl>(m.clsid, com::IID_IControl, m.file));
}

// DllCanUnloadNow has the same no-argument, HRESULT-returning shape as the self-registration
// entries, so it is typed as DllSelfRegisterFn. It answers S_OK only while no factory and no
// object of the module is alive.
TEST_P(RegistrationTest, HandsOutFactoriesAndSaysWhenItCanUnload) {
  const ModuleCase& m = GetParam();
  auto getClassObject = Entry<com::DllGetClassObjectFn>("DllGetClassObject");
  auto canUnload = Entry<com::DllSelfRegisterFn>("DllCanUnloadNow");
  ASSERT_TRUE(getClassObject && canUnload);
  EXPECT_EQ(canUnload(), com::S_OK);
  com::ComPtr<com::IClassFactory> factory;
  ASSERT_EQ(getClassObject(&m.clsid, &com::IID_IClassFactory, factory.OutArg()), com::S_OK);
  EXPECT_EQ(canUnload(), com::S_FALSE);  // a factory is held
  com::ComPtr<com::IControl> control;
  EXPECT_EQ(factory->CreateInstance(nullptr, com::IID_IControl, control.OutArg()), com::S_OK);
  // The control itself serves as a non-null outer object, which is enough to make the factory
  // refuse aggregation.
  com::ComPtr<com::IUnknown> outer(control.Get());
  com::ComPtr<com::IControl> refused;
  EXPECT_EQ(factory->CreateInstance(outer.Get(), com::IID_IControl, refused.OutArg()), com::CLASS_E_NOAGGREGATION);
  // Releasing the factory and the outer reference still leaves the control alive through
  // `control`, so unloading stays refused.
  factory.Reset();
  outer.Reset();
  EXPECT_EQ(canUnload(), com::S_FALSE);  // an object lives
  EXPECT_EQ(control->PropertyPages(), QList<QUuid>{m.pageClsid});
  control.Reset();
  EXPECT_EQ(canUnload(), com::S_OK);

  com::ComPtr<com::IPropertyPage> page;
  ASSERT_EQ(getClassObject(&m.pageClsid, &com::IID_IClassFactory, factory.OutArg()), com::S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, com::IID_IPropertyPage, page.OutArg()), com::S_OK);
  EXPECT_EQ(page->Caption(), "General");
  // A fresh random identifier belongs to no class in either module.
  const QUuid unknown = QUuid::createUuid();
  EXPECT_EQ(getClassObject(&unknown, &com::IID_IClassFactory, factory.OutArg()), com::CLASS_E_CLASSNOTAVAILABLE);
}

// The file and product version texts are the same string. The original file name is the internal
// name with ".OCX" appended.
TEST_P(RegistrationTest, CarriesItsVersionBlock) {
  const ModuleCase& m = GetParam();
  auto versionInfo = Entry<com::ModuleVersionInfoFn>("ModuleVersionInfo");
  ASSERT_TRUE(versionInfo);
  const com::VersionInfo* v = versionInfo();
  EXPECT_STREQ(v->fileVersionText, m.version);
  EXPECT_STREQ(v->productVersionText, m.version);
  EXPECT_STREQ(v->fileDescription, m.fileDescription);
  EXPECT_TRUE(v->oleSelfRegister);
  EXPECT_EQ(QString(v->originalFilename), QString(v->internalName) + ".OCX");
}

// The test name is taken from the module file from its fourth character on: 8 characters for the
// first row, 9 for the second.
INSTANTIATE_TEST_SUITE_P(BothModules, RegistrationTest, ::testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param.file).substr(3, 8 + info.index); });

}  // namespace
