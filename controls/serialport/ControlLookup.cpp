/*
 * Reads and writes one registry string per control handle under a fixed key. Clearing writes an
 * empty string rather than removing the value.
 */
#include "controls/serialport/ControlLookup.h"

#include "platform/com/Registry.h"

namespace kssc {

const char kControlLookupKey[] = "HKEY_CURRENT_USER\\Software\\KestaneLtd\\KSControls\\ControlLookup";

// The handle as eight upper-case hex digits: 255 gives "000000FF" and -1 gives "FFFFFFFF".
QString ControlLookupName(int32_t handle) { return QString::asprintf("%08X", static_cast<uint32_t>(handle)); }

void WriteControlLookup(int32_t handle, const QString& text) {
  com::Registry().SetString(kControlLookupKey, ControlLookupName(handle), text);
}

void ClearControlLookup(int32_t handle) { WriteControlLookup(handle, QString()); }

bool IsControlOfClass(int32_t handle, const QString& text) {
  return com::Registry().GetString(kControlLookupKey, ControlLookupName(handle)).value_or(QString()) == text;
}

}  // namespace kssc
