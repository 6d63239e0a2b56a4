// Arbitrary text typed into a value box or the direct message window: the
// parsers of every display type and the message parser must never read or
// write outside their buffers, whatever is typed.
#include <QFileInfo>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/VbNumber.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Auxlib.h"
#include "platform/Profile.h"

namespace {
// Registers 0 to 8 show display types 0 to 8; 10 to 13 are packed texts over
// 2, 3, 4 and 6 registers. Every register applies to every unit.
void BuildMap() {
  CDatabase& db = gDatabase();
  db.Init();
  for (int t = 0; t <= 8; ++t)
    db.AddLocation(static_cast<int16_t>(t), QStringLiteral("r"), 0xFF, t >= 3 && t <= 4 ? 2 : 1,
                   static_cast<uint8_t>(t), 255, 0, false, false, 0.0, QStringLiteral("0"));
  const uint8_t texts[] = {2, 3, 4, 6};
  for (int i = 0; i < 4; ++i)
    db.AddLocation(static_cast<int16_t>(10 + i), QStringLiteral("t"), 0xFF, texts[i], 4, 255, 0, false, false,
                   QStringLiteral(""), QStringLiteral("0"));
  for (int32_t v : {0, 1, 92, -1, 0x7FFFFFFF})
    db.AddOption(7, v, QStringLiteral("opt %1").arg(v), 0xFF);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    QuietDialogs();
    gErrorLogPath.clear();
    // The support library sits beside the target, as beside the program.
    Auxlib::SetLibraryPath(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + "/libauxlib32.so");
    BuildMap();
    gCommsManager().Init();
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  // First byte: the register, the decimal symbol and the message base.
  const uint8_t control = data[0];
  const auto reg = static_cast<int16_t>(control % 14);
  static bool comma = false;
  if (((control & 0x40) != 0) != comma) {
    comma = !comma;
    Profile::WriteWinIni(QStringLiteral("intl"), QStringLiteral("sDecimal"), comma ? QStringLiteral(",") : QStringLiteral("."));
  }
  const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  gPortOpen = false;
  gConnectedUnit().SetUnitType(kUnitVS31Quellmont);

  CTextManager& tm = gTextManager();
  if (tm.IsValidDataFormat(reg, text)) {
    const QVariant value = tm.InterpretValue(reg, text);
    tm.FormatValue(reg, value, QString());
  } else {
    tm.InterpretValue(reg, text);
  }
  NumberTextValue(text);
  IsLocalNumeric(text);
  QString hex = text;
  HexTextToDecimalText(hex);
  UnpackASCII(PackASCII(text));
  CTextManager::TextIsValidDate(text);

  QVariant reply;
  uint8_t txHi = 0, txLo = 0, rxHi = 0, rxLo = 0;
  gCommsManager().SendModbusMessageFromText(text, (control & 0x80) != 0, reply, txHi, txLo, rxHi, rxLo);
  return 0;
}
