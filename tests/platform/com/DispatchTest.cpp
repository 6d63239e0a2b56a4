// Dispatch through the control base and module registration, with a control
// class defined here.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/com/ControlBase.h"
#include "platform/com/ModuleServer.h"
#include "platform/com/Registry.h"
#include "support/TestEnvironment.h"

namespace {

// The type library is built once, on first use. Its dispatch interface has member 1, Add, taking
// two I2 values and returning I4, and member 2, Length, taking Bytes and returning I4. The event
// interface has no members.
const com::TypeLibInfo& testLib() {
  static const com::TypeLibInfo lib = [] {
    com::TypeLibInfo t;
    t.libid = QUuid("{11111111-2222-3333-4444-555555555555}");
    t.name = "TESTLib";
    t.dispatch = {QUuid("{11111111-2222-3333-4444-555555555556}"), "_DTest", "", true,
                  {{1, "Add", com::MemberKind::Method, com::ParamType::I4, {{"a", com::ParamType::I2}, {"b", com::ParamType::I2}}},
                   {2, "Length", com::MemberKind::Method, com::ParamType::I4, {{"bytes", com::ParamType::Bytes}}}}};
    t.events = {QUuid("{11111111-2222-3333-4444-555555555557}"), "_DTestEvents", "", false, {}};
    t.coclass = {QUuid("{11111111-2222-3333-4444-555555555558}"), "Test", "", true, true};
    return t;
  }();
  return lib;
}

class TestControl : public com::ControlBase {
 public:
  TestControl() : ControlBase({&testLib(), "Test Control", 0, {}}) {}

 protected:
  // ControlBase calls this only after it has found the member and converted every argument to its
  // declared type. That is why the code reads a[0] and a[1] as I2, or a[0] as bytes, without
  // checks.
  com::HRESULT InvokeMember(const com::MemberInfo& m, com::InvokeKind, std::span<com::Variant> a,
                            com::Variant* result) override {
    // Member 1 returns the sum of its arguments. Any other member returns the size of its byte
    // argument.
    if (result) *result = m.id == 1 ? com::Variant(int32_t(a[0].AsI2() + a[1].AsI2())) : com::Variant(a[0].BytesRef()->size);
    return com::S_OK;
  }
};

// The arguments are taken by value and passed to Invoke as a span, so a test can write them as a
// braced list.
com::HRESULT call(com::IDispatch* d, com::DISPID id, std::vector<com::Variant> args, com::Variant* result = nullptr) {
  return d->Invoke(id, com::InvokeKind::Method, args, result);
}

TEST(DispatchTest, ChecksAndConvertsArgumentsByTheTypeLibrary) {
  com::ComPtr<com::IControl> c(new TestControl);
  com::Variant r;
  int16_t byRef = 40;
  // The string "2" is converted to I2, and the by-reference short 40 is read through its pointer,
  // giving 2 + 40 = 42.
  EXPECT_EQ(call(c.Get(), 1, {QString("2"), com::Variant::ByRef(&byRef)}, &r), com::S_OK);
  EXPECT_EQ(r.AsI4(), 42);
  // 70000 is outside the I2 range of -32768 to 32767, so the conversion reports overflow.
  EXPECT_EQ(call(c.Get(), 1, {int32_t(70000), int16_t(1)}), com::DISP_E_OVERFLOW);
  EXPECT_EQ(call(c.Get(), 1, {int16_t(1)}), com::DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(call(c.Get(), 3, {}), com::DISP_E_MEMBERNOTFOUND);
  std::vector<uint8_t> bytes(7);
  EXPECT_EQ(call(c.Get(), 2, {com::Variant::Bytes(bytes)}, &r), com::S_OK);
  EXPECT_EQ(r.AsI4(), 7);
  // An int16 cannot become Bytes, so the call is refused as a type mismatch.
  EXPECT_EQ(call(c.Get(), 2, {int16_t(7)}), com::DISP_E_TYPEMISMATCH);
  com::Variant put(int16_t(1));
  // Add is declared as a method, so a property put on it is refused as member not found.
  EXPECT_EQ(c->Invoke(1, com::InvokeKind::PropertyPut, std::span(&put, 1), nullptr), com::DISP_E_MEMBERNOTFOUND);
  com::DISPID id = 0;
  // The lookup ignores case: "length" finds Length with id 2.
  EXPECT_EQ(c->GetIDOfName("length", &id), com::S_OK);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(c->GetIDOfName("Width", &id), com::DISP_E_UNKNOWNNAME);
  // The interface is asked for by the dispatch IID from the type library, and the result is
  // non-null.
  com::ComPtr<com::IDispatch> asDispatch = c.As<com::IDispatch>(testLib().dispatch.iid);
  EXPECT_TRUE(asDispatch);
}

class ModuleRegistrationTest : public IsolatedTest {};

TEST_F(ModuleRegistrationTest, AModuleWithoutTypeLibraryRegistersNoClass) {
  const QUuid clsid = testLib().coclass.clsid;
  // With no type library, RegisterServer returns SELFREG_E_TYPELIB and writes no CLSID key.
  // UnregisterServer returns the same code.
  com::ModuleServer server(nullptr, {{com::ClassEntry::Kind::Control, clsid, "TEST.TestCtrl.1", "Test Control", 0, 1,
                                      [] { return static_cast<com::IUnknown*>(static_cast<com::IControl*>(new TestControl)); }}});
  server.SetModulePathForTesting("/opt/test/libTest.so");
  EXPECT_EQ(server.RegisterServer(), com::SELFREG_E_TYPELIB);
  EXPECT_FALSE(com::Registry().KeyExists("HKEY_CLASSES_ROOT\\CLSID\\" + com::GuidText(clsid)));
  EXPECT_EQ(server.UnregisterServer(), com::SELFREG_E_TYPELIB);
}

TEST_F(ModuleRegistrationTest, WritesTheClassAndReportsAStoreThatCannotBeWritten) {
  // The class entry has no factory. Registration uses only the class data and the module path.
  com::ModuleServer server(&testLib(), {{com::ClassEntry::Kind::Control, testLib().coclass.clsid, "TEST.TestCtrl.1",
                                         "Test Control", 0, 1, nullptr}});
  server.SetModulePathForTesting("/opt/test/libTest.so");
  ASSERT_EQ(server.RegisterServer(), com::S_OK);
  // The InprocServer32 value under the CLSID key is the module path set for testing.
  EXPECT_EQ(com::Registry().GetString("HKEY_CLASSES_ROOT\\CLSID\\" + com::GuidText(testLib().coclass.clsid) + "\\InprocServer32", ""),
            "/opt/test/libTest.so");
  // A store below a plain file cannot be written, whatever the rights.
  QFile plain(ConfigDir() + "/plain");
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  com::Registry::SetFilePath(ConfigDir() + "/plain/registry.ini");
  const com::HRESULT hr = server.RegisterServer();
  // The store path is reset before the result is checked, so a failing check cannot leave the
  // unwritable path in place.
  com::Registry::SetFilePath({});
  EXPECT_EQ(hr, com::SELFREG_E_TYPELIB);
}

}  // namespace
