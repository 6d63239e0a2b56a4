// The KSSerialComms module: type library, classes, registration, exports.
#include "controls/serialport/KSSerialCommsModule.h"

#include <QApplication>
#include <QStyle>

#include "controls/serialport/KSSerialCommsCtrl.h"
#include "controls/serialport/KSSerialCommsIds.h"
#include "platform/com/ControlModule.h"
#include "platform/com/PropertyFrame.h"
#include "platform/com/VersionInfo.h"

namespace kssc {
namespace {

using com::MemberKind;
using com::ParamType;

// The flag set the module registers with the control class.
constexpr uint32_t kMiscStatus = com::OLEMISC_RECOMPOSEONRESIZE | com::OLEMISC_CANTLINKINSIDE | com::OLEMISC_INSIDEOUT |
                                 com::OLEMISC_INVISIBLEATRUNTIME | com::OLEMISC_SETCLIENTSITEFIRST;
// Pins the combined value, so a change to any of these flag constants fails the build.
static_assert(kMiscStatus == 0x20491);

// Short aliases keep the member table below readable; I2 and I4 also serve as result types there.
const ParamType I2 = ParamType::I2, I4 = ParamType::I4, Text = ParamType::Text, Bytes = ParamType::Bytes;

// Parameters are listed in call order, and InvokeMember reads its arguments by that position
// (a[0], a[1] and so on), so reordering a list here breaks the argument mapping there.
std::vector<com::MemberInfo> dispatchMembers() {
  const std::vector<com::ParamInfo> openParams = {
      {"lpszPortName", Text}, {"lBaudRate", I4}, {"shNumDataBits", I2}, {"lpszParityChar", Text}, {"shNumStopBits", I2}};
  // OpenPort2 takes OpenPort's five parameters plus an RTS flag as its sixth, which InvokeMember
  // reads as a[5] and treats as enabled when nonzero.
  std::vector<com::ParamInfo> open2Params = openParams;
  open2Params.push_back({"lEnableRTS", I4});
  return {
      {OpenPort, "OpenPort", MemberKind::Method, ParamType::Bool, openParams},
      {ClosePort, "ClosePort", MemberKind::Method, ParamType::Void, {}},
      {SetRXBufferSize, "SetRXBufferSize", MemberKind::Method, ParamType::Void, {{"shSize", I2}}},
      {FlushRXBuffer, "FlushRXBuffer", MemberKind::Method, ParamType::Void, {}},
      {SendMessage, "SendMessage", MemberKind::Method, ParamType::Void, {{"varBuffer", Bytes}, {"shLength", I2}}},
      {GetCurrentRXBufferContents, "GetCurrentRXBufferContents", MemberKind::Method, I2,
       {{"varBuffer", Bytes}, {"shBufferLength", I2}}},
      {ExtractRXResponse, "ExtractRXResponse", MemberKind::Method, I2,
       {{"varBuffer", Bytes}, {"shBufferLength", I2}, {"shBytesToExtract", I2}}},
      {GetControlHandle, "GetControlHandle", MemberKind::Method, I4, {}},
      {SetAutoFlushRXBuffer, "SetAutoFlushRXBuffer", MemberKind::Method, ParamType::Void, {{"AutoFlush", I4}}},
      {OpenPort2, "OpenPort2", MemberKind::Method, ParamType::Bool, open2Params},
      {WaitForResponseBytes, "WaitForResponseBytes", MemberKind::Method, ParamType::Void,
       {{"shMinNumBytes", I2}, {"lTimeoutInMillis", I4}}},
      {com::DISPID_ABOUTBOX, "AboutBox", MemberKind::Method, ParamType::Void, {}},
  };
}

com::ControlModule& module() {
  // A function-local static is built on first use, so the control's class data, the server and the
  // factory all share one module; the event list mirrors the arguments FireEvent passes:
  // OnTransmit gets the bytes and a count, OnReceive gets the bytes, the new-data offset and the
  // total.
  static com::ControlModule m(
      "KSSerialComms", {kLibId, kDispatchIid, kEventsIid, kClsid, kPropPageClsid, kProgId}, kMiscStatus,
      dispatchMembers(),
      {
          {OnTransmit, "OnTransmit", MemberKind::Method, ParamType::Void,
           {{"TXBuffer", ParamType::Variant}, {"NumBytes", I2}}},
          {OnReceive, "OnReceive", MemberKind::Method, ParamType::Void,
           {{"RXBuffer", ParamType::Variant}, {"NewDataStartOffset", I2}, {"TotalNumBytes", I2}}},
      },
      [] { return static_cast<com::IControl*>(new CKSSerialCommsCtrl); });
  return m;
}

const com::VersionInfo kVersion = {
    {1, 5, 0, 1}, {1, 5, 0, 1}, "1, 5, 0, 1", "1, 5, 0, 1", "Kestane Ltd", "KSSerialComms Comms Control",
    "KSSerialComms", "KSSerialComms.OCX", "KSSerialComms", "", true, "shared library",
};

}  // namespace

// The control's constructor passes this to ControlBase, which is the first thing that builds the
// module when a control is created.
const com::ControlClassData& SerialCommsClassData() { return module().ClassData(); }

QImage SerialCommsToolboxBitmap() {
  // A plug with two pins over a grey face, 16 colours' worth.
  static const char* const kRows[15] = {
      "................", "................", "....##....##....", "....##....##....", "..############..",
      "..#..........#..", "..#.oooooooo.#..", "..#.oooooooo.#..", "..#..........#..", "...#........#...",
      "....########....", "......####......", "......####......", ".......##.......", "................",
  };
  // The size must match kRows: 15 strings of 16 characters each, read as kRows[y][x].
  QImage image(16, 15, QImage::Format_RGB32);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 16; ++x) {
      const char c = kRows[y][x];
      // For example, row 2 "....##....##...." gives black pixels at x 4, 5, 10 and 11 and grey
      // everywhere else.
      image.setPixel(x, y, c == '#' ? qRgb(0, 0, 0) : c == 'o' ? qRgb(0, 128, 128) : qRgb(192, 192, 192));
    }
  return image;
}

void ShowSerialCommsAbout() {
  // Without a QApplication, qApp is null and the dialog gets an empty icon.
  const QIcon icon = qApp ? qApp->style()->standardIcon(QStyle::SP_DriveNetIcon) : QIcon();
  com::RunModal(com::MakeAboutDialog("About KSSerialComms Control", icon, "KSSerialComms Control, Version 1.6 Beta 01",
                                     "Serial-port control for Modbus RTU devices"));
}

}  // namespace kssc

namespace {
// The export macro reaches the module through this function, which builds the module on its first
// call.
com::ModuleServer& Server() { return kssc::module().Server(); }
}  // namespace

VARNEL_COM_MODULE_EXPORTS(Server)
VARNEL_COM_VERSION_EXPORT(kssc::kVersion)
