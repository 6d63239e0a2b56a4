/*
 * Opens and closes the device port, or only marks it open in simulation mode. On every open or
 * close it resets what was learnt of the line, and it converts between register images and floats
 * or text. The serial link comes from the control provider when one is set; otherwise one is
 * created on first use and kept.
 */
#include <QStringConverter>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/ConnectedUnit.h"
#include "device/DispatchSerialLink.h"
#include "platform/Auxlib.h"
#include "platform/SerialPorts.h"

CCommsManager::CCommsManager() = default;
CCommsManager::~CCommsManager() = default;
CCommsManager::CCommsManager(CCommsManager&&) noexcept = default;
CCommsManager& CCommsManager::operator=(CCommsManager&&) noexcept = default;

void CCommsManager::SetControlProvider(ControlProvider provider) { provider_ = std::move(provider); }

bool CCommsManager::IsOnline() const { return gPortOpen; }

bool CCommsManager::IsPortOpen() const { return gPortOpen; }

bool CCommsManager::OpenPort(int16_t iPort) {
  // A new opening starts from units that answer, with nothing kept to write.
  ForgetSilence();
  ForgetLine();
  // Port number 3 gives the name "COM3", used both to open the link and to look up the unit's
  // device path.
  const QString name = QStringLiteral("COM%1").arg(iPort);
  if (SimulationMode()) {
    gPortOpen = true;
  } else {
    SerialLink* control = Control();
    // A missing link counts as a failed opening; the settings are kBaudRate, 8 data bits, no
    // parity and 2 stop bits.
    gPortOpen = control && control->OpenPort(name, kBaudRate, 8, QStringLiteral("N"), 2);
  }
  // The unit is reached through this port now, or through none.
  gConnectedUnit().SetPort(gPortOpen ? iPort : int16_t{0}, gPortOpen ? SerialPorts::DevicePath(name) : QString());
  // Only successful openings are counted.
  if (gPortOpen) ++PortOpenings_;
  return gPortOpen;
}

void CCommsManager::ClosePort() {
  // Closing a port that is not open changes nothing, so silence and line state survive a redundant
  // call.
  if (!IsPortOpen()) return;
  ForgetSilence();
  ForgetLine();
  if (!SimulationMode()) {
    if (SerialLink* control = Control()) control->ClosePort();
  }
  gPortOpen = false;
}

// Clears everything learnt of the line and its units: the device-gone state, owed replies, known
// registers, the unit map and the register size.
void CCommsManager::ForgetLine() {
  DeviceGone_ = 0;
  DeviceGoneToldOf_ = false;
  owed_.Forget();
  known_.clear();
  UnitMap_.clear();
  RegSizeKnown_ = false;
  sizeChangedMs_ = -1;
  lastKnownSize_.reset();
  sizeWritten_ = false;
  spare_ = {};
}

void CCommsManager::ConvertFloatToBufferValue(float fValue, ValueArray& varValues, int16_t iIndex) const {
  int32_t image = 0;
  Auxlib::FloatToInternal(fValue, image);
  varValues[iIndex] = image;
}

void CCommsManager::ConvertBufferValueToFloat(const ValueArray& varValues, int16_t iIndex, float& rfValue) const {
  Auxlib::InternalToFloat(AsInt32(varValues[iIndex]), rfValue);
}

void CCommsManager::SplitStringToBufferValues(QString& strText, ValueArray& varValues, int16_t iStartIndex,
                                              int16_t iNumValues) const {
  const int chars = 4 * static_cast<int>(iNumValues);
  // Pads with blanks to four characters per register: two registers and "AB" give "AB" followed by
  // six blanks.
  if (strText.size() < chars) strText += QString(chars - strText.size(), QLatin1Char(' '));
  // One byte per character, whatever the character: a register always holds
  // exactly four (characters outside Latin-1 become "?").
  const QByteArray bytes = strText.left(chars).toLatin1();
  for (int i = 0; i < iNumValues; ++i) {
    uint32_t v = 0;
    // The first character goes into the lowest byte, so "ABCD" gives 0x44434241.
    for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<uint8_t>(bytes[4 * i + b]);
    varValues[iStartIndex + i] = static_cast<int32_t>(v);
  }
}

void CCommsManager::BuildBufferValuesToString(const ValueArray& varValues, int16_t iStartIndex,
                                              int16_t iNumValues, QString& rstrText) const {
  QByteArray bytes;
  for (int i = 0; i < iNumValues; ++i) {
    const auto v = static_cast<uint32_t>(AsInt32(varValues[iStartIndex + i]));
    // Bytes are taken lowest first, the reverse of SplitStringToBufferValues, so each register
    // yields four characters.
    for (int b = 0; b < 4; ++b) bytes.append(static_cast<char>((v >> (8 * b)) & 0xFF));
  }
  rstrText = QString::fromLatin1(bytes);
}

SerialLink* CCommsManager::Control() {
  // A provider may return nullptr, which every caller checks.
  if (provider_) return provider_();
  if (!ownControl_) ownControl_ = std::make_unique<DispatchSerialLink>(DispatchSerialLink::CreateControl().Get());
  return ownControl_.get();
}
