#pragma once
// What a container needs to create and call the serial-port control. The
// control is called late-bound: ControlHost::Invoke / IDispatch::Invoke with
// these dispatch identifiers and arguments in parameter order.
//
// Byte arrays travel as com::Variant::Bytes(data, size) over the caller's own
// storage: the control reads from it (SendMessage) or writes into it
// (GetCurrentRXBufferContents, ExtractRXResponse) in place, never beyond its
// size, and keeps no reference after the call. Any other value where a byte
// array belongs fails with DISP_E_TYPEMISMATCH. 16- and 32-bit arguments may
// be plain values or by-reference integers (Variant::ByRef).
//
//   Id  Member                       Parameters                                Result
//    1  OpenPort                     name (text), baud (I4), data bits (I2),   Bool
//                                    parity "N"/"O"/"E" (text), stop bits (I2)
//    2  ClosePort                    -                                         -
//    3  SetRXBufferSize              size (I2), 128..16000, only while closed  -
//    4  FlushRXBuffer                -                                         -
//    5  SendMessage                  bytes, length (I2)                        -
//    6  GetCurrentRXBufferContents   bytes, buffer length (I2)                 I2 count copied
//    7  ExtractRXResponse            bytes, buffer length (I2), count (I2)     I2 count moved out
//    8  GetControlHandle             -                                         I4
//    9  SetAutoFlushRXBuffer         flag (I4)                                 -
//   10  OpenPort2                    as OpenPort, then RTS enable (I4)         Bool
//   11  WaitForResponseBytes         minimum (I2), time-out ms (I4)            -
// -552  AboutBox                     -                                         -
//
// When the port's device fails (an adapter pulled: EIO, ENXIO, ENODEV; a
// hang-up counts as EIO), SendMessage and WaitForResponseBytes fail at once, until the port
// is closed, with DeviceErrorHResult(the error number) (FACILITY_WIN32 with
// the error number as its code, as a Win32 error would travel).
//
// Port names "COM1".."COM8" (any "COMn") map to $VARNEL_COMn, else win.ini
// [ports] COMn=/dev/..., else /dev/ttyS(n-1); other names are device paths.
// Events (sinks advised through IControl::Advise): 1 OnTransmit (bytes,
// count), 2 OnReceive (bytes, new-data offset, total).
#include <QUuid>
#include <cerrno>

#include "platform/com/ComTypes.h"

namespace kssc {

inline const QUuid kClsid{"{86E49437-7E36-420C-AE73-87387E2B46A7}"};
inline const QUuid kPropPageClsid{"{5BB53772-8FD7-4AAD-8201-652B2378AA5B}"};
inline const QUuid kLibId{"{48736C13-B375-4CBE-A0A5-6D1FB2EFE9B3}"};
inline const QUuid kDispatchIid{"{B4386E40-16BB-4DA5-8927-957DEE6C7276}"};
inline const QUuid kEventsIid{"{4433E96B-6BF5-44DC-9B45-301BCE843B29}"};
inline constexpr char kModuleFile[] = "libKSSerialComms.so";
inline constexpr char kProgId[] = "KSSERIALCOMMS.KSSerialCommsCtrl.1";

enum DispId : com::DISPID {
  OpenPort = 1,
  ClosePort = 2,
  SetRXBufferSize = 3,
  FlushRXBuffer = 4,
  SendMessage = 5,
  GetCurrentRXBufferContents = 6,
  ExtractRXResponse = 7,
  GetControlHandle = 8,
  SetAutoFlushRXBuffer = 9,
  OpenPort2 = 10,
  WaitForResponseBytes = 11,
};

enum EventId : com::DISPID { OnTransmit = 1, OnReceive = 2 };

inline constexpr com::HRESULT DeviceErrorHResult(int error) {
  return static_cast<com::HRESULT>(0x80070000u | (static_cast<uint32_t>(error) & 0xFFFFu));
}
// The error number a call failed with when its device failed; 0 otherwise.
inline constexpr int DeviceErrorOf(com::HRESULT hr) {
  for (const int error : {EIO, ENXIO, ENODEV})
    if (hr == DeviceErrorHResult(error)) return error;
  return 0;
}

}  // namespace kssc
