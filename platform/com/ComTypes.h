#pragma once
// Result codes, dispatch identifiers and interface identifiers of the small
// COM-like layer through which the program talks to its control modules.
#include <QUuid>
#include <cstdint>

namespace com {

using HRESULT = int32_t;
using DISPID = int32_t;

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9);
constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000A);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);
constexpr HRESULT CTL_E_INVALIDPROPERTYVALUE = static_cast<HRESULT>(0x800A017C);
constexpr HRESULT CTL_E_SETNOTPERMITTED = static_cast<HRESULT>(0x800A017F);

// Stock dispatch identifiers.
constexpr DISPID DISPID_BACKCOLOR = -501;
constexpr DISPID DISPID_FORECOLOR = -513;
constexpr DISPID DISPID_CAPTION = -518;
constexpr DISPID DISPID_ABOUTBOX = -552;

// Verbs a container may ask a control to perform.
constexpr int OLEIVERB_PROPERTIES = -7;
constexpr int OLEIVERB_PRIMARY = 0;  // the control's Edit verb

// Miscellaneous status bits of a control class.
constexpr uint32_t OLEMISC_RECOMPOSEONRESIZE = 0x1;
constexpr uint32_t OLEMISC_CANTLINKINSIDE = 0x10;
constexpr uint32_t OLEMISC_INSIDEOUT = 0x80;
constexpr uint32_t OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
constexpr uint32_t OLEMISC_INVISIBLEATRUNTIME = 0x400;
constexpr uint32_t OLEMISC_SETCLIENTSITEFIRST = 0x20000;

// How Invoke is asked to treat a member.
enum class InvokeKind { Method, PropertyGet, PropertyPut };

// Interface identifiers of the layer itself.
inline const QUuid IID_IUnknown{"{00000000-0000-0000-C000-000000000046}"};
inline const QUuid IID_IDispatch{"{00020400-0000-0000-C000-000000000046}"};
inline const QUuid IID_IClassFactory{"{00000001-0000-0000-C000-000000000046}"};
inline const QUuid IID_IControl{"{6A1F3E10-5C2B-4D7E-9A41-2B7C0D9E4F01}"};
inline const QUuid IID_IPropertyPage{"{6A1F3E11-5C2B-4D7E-9A41-2B7C0D9E4F01}"};

// Registry text form of an identifier: upper case, with braces.
inline QString GuidText(const QUuid& id) { return id.toString(QUuid::WithBraces).toUpper(); }

}  // namespace com
